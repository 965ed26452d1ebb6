// The help viewer, bound to F1.
#pragma once
#include <string>

namespace plavik {

void HELP();
// True while the viewer is on the screen.
bool help_open();
// Why the help table could not be opened at start-up ("" when it could),
// e.g. "PLVHLP.DBF is damaged": F1 then says so instead of opening it.
std::string& help_damage();

}  // namespace plavik
