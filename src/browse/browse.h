// The job browser: one job per screen within the current selection, with
// marking of one job or of the whole selection, and a print of the job.
#pragma once
#include "platform/table/table.h"

namespace plavik {

void VIEW();        // the browser loop
void VIEW_ONE();    // the detail screen of the current job
void MARK();        // F3: every job of the selection marked
void UNMARK();      // F2: every job of the selection unmarked
// MARKED of the current job as Y or N at row 0, column 34, in M_INV.
void show_marked(rt::Table& jobs);
// F4: the current job printed in full format. The name is in parentheses so
// that a function-like macro of the same name (GoogleTest has one) leaves it be.
void (TEST)();

}  // namespace plavik
