// The light-bar menu: prompts placed on the screen, a bar moved over them.
#pragma once
#include <string>

namespace rt {

// Places a prompt; its message shows on Settings::message_row (centred when
// message_center) while the bar is on it.
void prompt(int row, int col, const std::string& text, const std::string& message = "");
// Runs the pending prompts with the bar on prompt `start` (1-based; out of
// range: 1) and clears them. Arrows move (all four), Home, End; Enter gives
// the prompt's number, Esc 0; a first letter chooses at once; wrap as set.
int menu_to(int start);

}  // namespace rt
