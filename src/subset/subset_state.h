// The subset routines' own state: what the criterion's routines keep between
// calls and no other part of the program reads. It lasts one run, like the
// global state, and starts afresh with the next.
#pragma once
#include <string>

#include "base/globals.h"

namespace plavik {

struct SubsetState {
    // The comparison symbol OPTS chose last, for DOIT to put in the piece.
    std::string M_BOOLEAN;
    // An insertion begun in the criterion editor waits for its item.
    bool M_INS = false;
    // The copy of the criterion kept while an edit runs (ZORD1..ZORD4, ZOS1,
    // ZOS2, Z_SENTENCE, Z_FILT, Z_CURRENT, Z_HIGHEST).
    Criterion saved_criterion;
};

inline SubsetState& subset_state() { return run_local<SubsetState>(); }

}  // namespace plavik
