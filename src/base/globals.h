// The program's global state: the public variables every routine reads and
// writes by name, with their start values.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/constants.h"
#include "platform/core/date.h"
#include "platform/core/value.h"

namespace plavik {

// Criterion arrays are indexed from 1 as the routines count; element 0 is unused.
template <class T>
using CritArray = std::array<T, M_AMAX + 1>;

// One item of the criterion, as the list holds it and as the entry screen,
// the editor and the subset files hand it over. The kind codes are the
// subset routines' (subset/criterion.h).
struct CritItem {
    int kind = 0;          // WORD1: kind code 0..17
    int op = 0;            // WORD2: operator choice 1..3, 0 for parentheses and empty slots
    rt::Value value{0};    // WORD3: "" (M, S), number (L H J), date (O C), 17-character text
    int connector = 0;     // WORD4: 0 none, 1..4 AND, OR, AND NOT, OR NOT
    bool operator==(const CritItem&) const = default;
};

// The selection criterion: its items, the counters, and its two renderings
// with where each item's phrase lies in the sentence (POS1, POS2, which a
// rebuild makes afresh). A copy of it is the whole criterion.
struct Criterion {
    CritArray<CritItem> items{};
    CritArray<int> POS1{}, POS2{};
    int M_HIGHEST = 0;
    int M_CURRENT = 0;
    int M_PARENS = 0;
    std::string M_SENTENCE;
    std::string M_FILT;
    bool operator==(const Criterion&) const = default;

    // Item i (from 1), and its parts by the names the routines use.
    CritItem& item(int i) { return items[size_t(i)]; }
    const CritItem& item(int i) const { return items[size_t(i)]; }
    int& WORD1(int i) { return item(i).kind; }
    int WORD1(int i) const { return item(i).kind; }
    int& WORD2(int i) { return item(i).op; }
    int WORD2(int i) const { return item(i).op; }
    rt::Value& WORD3(int i) { return item(i).value; }
    const rt::Value& WORD3(int i) const { return item(i).value; }
    int& WORD4(int i) { return item(i).connector; }
    int WORD4(int i) const { return item(i).connector; }
};

// What only one part of the program reads lives with it: the subset
// routines' scratch and saved copy in subset/subset_state.h, the help
// viewer's state in help/help.cpp.
struct Globals : Criterion {
    std::optional<long> M_SELECTED;      // not yet assigned until a criterion is applied
    long M_MAXREC = 0;
    long M_MARKED = 0;
    rt::Date M_RDATE;                    // blank: false (no registry loaded)
    rt::Date M_CDATE;
    int M_HELP = 1;
    bool M_PARM = false;
    double M_DEBUG = 0;

    std::string FNAME = "wao.txt";

    // The import and its benchmark still read this constant as globals().SOFTCR.
    static constexpr const char* SOFTCR = plavik::SOFTCR;
};

// The one instance, shared by every routine.
Globals& globals();
// Back to the start values (a new run; tests use it between cases).
void reset_globals();

// The criterion within the global state.
inline Criterion& criterion() { return globals(); }

// Counts the runs: reset_globals() starts a new one.
unsigned run_number();

// State that one screen keeps from one call to the next, private to it,
// made afresh (T{}) when a new run has begun since it was last used.
template <class T>
T& run_local() {
    static T value{};
    static unsigned run = run_number();
    if (run != run_number()) {
        value = T{};
        run = run_number();
    }
    return value;
}

}  // namespace plavik
