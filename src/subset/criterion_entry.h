// The criterion entry screen, and the questions asked while it runs.
#pragma once

namespace plavik {

enum class EntryEnd { Applied, Abandoned };

// The entry screen over the criterion kept by crit_backup(): Applied after
// its Quit has applied the criterion; Abandoned when the user gave it up and
// the kept criterion is back.
EntryEnd criterion_entry();
// The connector question: 1..4 (AND, OR, AND NOT, OR NOT), 0 on Esc.
int OPERATOR();
// The relative-date window, bound to F3 while a date value is entered.
void SPDATE();

}  // namespace plavik
