// Code page 437, the screen's and the printer's character set, and Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

// Code page 437 byte to its Unicode character (0 shows as a blank).
char32_t cp437_to_unicode(uint8_t b);
// UTF-8 for a CP437 text, and back (characters with no CP437 byte become '?').
std::string cp437_to_utf8(const std::string& s);
std::string utf8_to_cp437(const std::string& s);

// The code page 437 byte of a Unicode character (ASCII and the control
// characters as themselves), or -1 when code page 437 has none.
int unicode_to_cp437(char32_t c);

}  // namespace rt
