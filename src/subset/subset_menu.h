// The SUBSET MENU and the criterion entry screen.
#pragma once

namespace plavik {

// The SUBSET MENU until its Quit, or until an edit on the entry screen is abandoned.
void FILT();
// The connector question: 1..4 (AND, OR, AND NOT, OR NOT), 0 on Esc.
int OPERATOR();
// The relative-date window, bound to F3 while a date value is entered.
void SPDATE();

}  // namespace plavik
