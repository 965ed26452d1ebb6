// A picture taken apart: its functions ("@!", "@S60") and its template
// ("9999", "!!!", "Y"). Shared by TRANSFORM() and the entry fields.
#pragma once
#include <string>

namespace rt {

struct Picture {
    bool upper = false;   // "@!": letters in upper case
    int scroll = 0;       // "@S<n>": shown through a window of n columns (0: none)
    std::string tpl;      // the template after the functions
};

Picture parse_picture(const std::string& picture);
// A template character that takes a character of the value (9 # A N X ! L Y);
// any other template character is shown as itself.
bool is_template_slot(char c);

}  // namespace rt
