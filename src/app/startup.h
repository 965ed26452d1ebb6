// The main procedure and the main menu.
#pragma once
#include <string>
#include <vector>

namespace plavik {

// Start-up and the main menu loop; ends by throwing rt::ProgramEnd.
void PLAVIK(const std::vector<std::string>& args);
void MAINMENU();

}  // namespace plavik
