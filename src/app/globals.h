// The program's global state: the public variables every routine reads and
// writes by name, with their start values.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/core/value.h"

namespace plavik {

constexpr int AMAX = 50;

// Criterion arrays are indexed from 1 as the routines count; element 0 is unused.
template <class T>
using CritArray = std::array<T, AMAX + 1>;

struct Globals {
    std::string M_FILT;
    std::string M_SENTENCE;
    std::string M_BOOLEAN;
    int M_PARENS = 0;
    int M_CURRENT = 0;
    int M_HIGHEST = 0;
    bool M_INS = false;
    int M_AMAX = AMAX;
    std::optional<long> M_SELECTED;      // not yet assigned until a criterion is applied
    long M_MAXREC = 0;
    long M_MARKED = 0;
    rt::Date M_RDATE;                    // blank: false (no registry loaded)
    rt::Date M_CDATE;
    int M_HELP = 1;
    std::string help_damage;             // why the help table could not be opened ("" when it could)
    bool M_INPOP = false;
    bool M_PARM = false;
    double M_DEBUG = 0;

    // Line reader of the registry file.
    bool M_EOF = false;
    long M_LINE = 0;
    long M_BUFSIZE = 32256;
    std::string M_BUF0;
    std::string M_BUF1;
    size_t M_BUF1POS = 0;                // bytes at the front of M_BUF1 already returned as lines
    long long_line = 0;                  // the number of a line too long for the block (reading ended there)
    std::string M_TEMPDAT;

    long M_BAUD = 0;
    std::string M_DOWNLOAD;
    std::string M_HEX = "0123456789ABCDEF";
    std::string CR = "\r";
    std::string LF = "\n";
    std::string SOFTCR = "\x8d ";
    std::string M_INV = "N/W,W/N";
    std::string M_NORM = "W/N,N/W";
    std::string M_FLASH = "W/N*,N*/W";
    std::string M_FLASH2 = "N/W*,W*/N";
    std::string FNAME = "wao.txt";

    std::array<std::string, 5> OP1{"", "AND", "OR", "AND NOT", "OR NOT"};
    std::array<std::string, 5> OP2{"", ".AND.", ".OR.", ".AND..NOT.", ".OR..NOT."};
    std::array<std::string, 6> A_PARITY{"", "None", "Odd", "Even", "Stick", "Mstick"};
    std::array<long, 8> A_BAUD{0, 300, 1200, 2400, 9600, 19200, 38400, 56000};

    // The criterion and its saved copy.
    CritArray<int> WORD1{}, WORD2{}, WORD4{};
    CritArray<rt::Value> WORD3{};
    CritArray<int> POS1{}, POS2{};
    CritArray<int> ZORD1{}, ZORD2{}, ZORD4{};
    CritArray<rt::Value> ZORD3{};
    CritArray<int> ZOS1{}, ZOS2{};
    std::string Z_SENTENCE, Z_FILT;
    int Z_CURRENT = 0, Z_HIGHEST = 0;
    // Layout of the criterion editor.
    CritArray<int> ROW1{}, COL1{}, ROW2{}, COL2{};
    CritArray<bool> LOGIC{};
    // Per wrapped line of the sentence, from 1; as many as the sentence has.
    std::vector<int> SIZE;
    std::vector<std::string> FRAGMENT;
};

// The one instance, shared by every routine.
Globals& G();
// Back to the start values (a new run; tests use it between cases).
void reset_globals();

}  // namespace plavik
