// The SUBSET MENU.
#pragma once

namespace plavik {

// The SUBSET MENU until its Quit, or until an edit on the entry screen is abandoned.
void FILT();

}  // namespace plavik
