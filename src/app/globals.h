// The program's global state: the public variables every routine reads and
// writes by name, with their start values.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/constants.h"
#include "platform/core/date.h"
#include "platform/core/value.h"

namespace plavik {

// Criterion arrays are indexed from 1 as the routines count; element 0 is unused.
template <class T>
using CritArray = std::array<T, M_AMAX + 1>;

// The selection criterion: its items in parallel arrays, the counters, and
// its two renderings. A copy of it is the whole criterion.
struct Criterion {
    CritArray<int> WORD1{}, WORD2{}, WORD4{};
    CritArray<rt::Value> WORD3{};
    CritArray<int> POS1{}, POS2{};
    int M_HIGHEST = 0;
    int M_CURRENT = 0;
    int M_PARENS = 0;
    std::string M_SENTENCE;
    std::string M_FILT;
    bool operator==(const Criterion&) const = default;
};

struct Globals : Criterion {
    std::string M_BOOLEAN;
    bool M_INS = false;
    std::optional<long> M_SELECTED;      // not yet assigned until a criterion is applied
    long M_MAXREC = 0;
    long M_MARKED = 0;
    rt::Date M_RDATE;                    // blank: false (no registry loaded)
    rt::Date M_CDATE;
    int M_HELP = 1;
    std::string help_damage;             // why the help table could not be opened ("" when it could): "PLVHLP.DBF is damaged"
    bool M_PARM = false;
    double M_DEBUG = 0;

    long M_BAUD = 0;
    std::string M_DOWNLOAD;
    std::string FNAME = "wao.txt";

    // The import and its benchmark still read this constant as G().SOFTCR.
    static constexpr const char* SOFTCR = plavik::SOFTCR;

    // The copy of the criterion kept while an edit runs (ZORD1..ZORD4, ZOS1,
    // ZOS2, Z_SENTENCE, Z_FILT, Z_CURRENT, Z_HIGHEST).
    Criterion saved_criterion;
};

// The one instance, shared by every routine.
Globals& G();
// Back to the start values (a new run; tests use it between cases).
void reset_globals();

// The criterion within the global state.
inline Criterion& criterion() { return G(); }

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
