// Printing: the print menu, and one job printed in either layout.
#pragma once

namespace plavik {

void PRINT();
// Prints the current job with its first line at printer row `top`, in the
// full format ('F') or as a call sheet ('C'): the printing half of the
// detail routine, apart from the browser's screen (VIEW_ONE).
void PRINT_ONE(int top, char format);

}  // namespace plavik
