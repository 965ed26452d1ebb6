// How each code page 437 byte is shown on the terminal: its Unicode
// character under a UTF-8 locale; under any other, line and block
// characters from the terminal's alternate character set, other characters
// from the locale's charset when it has them, else from the alternate
// character set when the terminal has them there, else as the nearest
// ASCII. Free of curses, so that it can be tested without a terminal.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace rt::term {

struct Glyph {
    char32_t ch = ' ';   // a character of the locale, or the VT100 letter of an alternate one
    bool acs = false;    // ch is a letter of the alternate character set ('q' a line, 'l' a corner ...)
    bool operator==(const Glyph&) const = default;
};

// The nearest ASCII character of a code page 437 byte (itself for 32-126).
char nearest_ascii(uint8_t b);

// The glyphs of the 256 bytes. acs_letters: the VT100 letters the terminal's
// alternate character set has (the first of each pair of terminfo's acsc);
// in_charset: whether the locale's charset can show a Unicode character.
std::array<Glyph, 256> glyph_table(bool utf8, const std::string& acs_letters,
                                   const std::function<bool(char32_t)>& in_charset);

}  // namespace rt::term
