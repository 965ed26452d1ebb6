// The modem settings: the editor of the settings record, the value display
// it shares with the dialler, and the two hexadecimal helpers.
#pragma once
#include <string>

namespace plavik {

// The settings screen; every change goes into the settings record at once.
void MDMEDIT();
// The current settings in column 11 of rows top to top + 13.
bool MDM_VIEW(int top);
// True when every character of the text, trailing blanks removed, is a
// hexadecimal digit in upper case; a blank text gives true.
bool JUSTHEX(const std::string& text);
// The value of the hexadecimal digits of the text (trailing blanks removed).
double HEX2DEC(const std::string& text);

}  // namespace plavik
