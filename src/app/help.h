// The help viewer, bound to F1.
#pragma once

namespace plavik {

void HELP();
// True while the viewer is on the screen.
bool help_open();

}  // namespace plavik
