// The scrolling pick list: lines in a window, a bar over the current one.
#pragma once
#include <string>
#include <vector>

namespace rt {

// Lines in the window rows top..bottom, columns left..right; the bar starts
// on line `start`. Arrows, Home, End, PgUp, PgDn; Enter gives the line's
// number, Esc 0.
int achoice(int top, int left, int bottom, int right,
            const std::vector<std::string>& lines, int start = 1);

}  // namespace rt
