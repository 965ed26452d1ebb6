// The current selection on the jobs table: the criterion's filter put back
// after a routine cleared or replaced it, and the count of marked jobs.
#pragma once
#include "platform/platform.h"

namespace plavik {

// No filter when M_FILT is empty; otherwise M_FILT again, on its first job.
void restore_filter(rt::Table& jobs);

// M_MARKED counted again over the whole table; leaves the table unfiltered.
void recount_marked(rt::Table& jobs);

// MARKED of the current job as Y or N at row 0, column 34, in M_INV.
void show_marked(rt::Table& jobs);

}  // namespace plavik
