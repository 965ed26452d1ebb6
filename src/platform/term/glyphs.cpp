// The glyph of every code page 437 byte on a terminal that is, or is not,
// UTF-8: the line and block characters by the VT100 letters of the
// alternate character set, the rest by the locale's charset or as ASCII.
#include "platform/term/glyphs.h"

#include "platform/screen/cp437.h"

namespace rt::term {

namespace {

// Nearest ASCII of the control bytes' glyphs (0-31) and of bytes 128-255;
// the lines and blocks among them are shown from the alternate set, and
// these only stand in where even that is missing.
constexpr char LOW_ASCII[33] = " oo*****#o#oodd*><|!PS-|^v><L-^v";
constexpr char HIGH_ASCII[129] =
    "CueaaaaceeeiiiAA"     // 8x
    "EaAooouuyOUcLYPf"     // 9x
    "aiounNao?--//!<>"     // Ax
    "###||||+++|+++++"     // Bx
    "++++-+||++++|-++"     // Cx
    "+++++++++++#####"     // Dx
    "aBGpSsutFOOd8fen"     // Ex
    "=+><||/~o..vn2# ";    // Fx

// The alternate character set's letter of a line or block byte (0xB0-0xDF
// and 0xFE), 0 for any other. Double and mixed lines take the single line
// of the same shape: few terminals have double lines there.
char line_or_block_letter(uint8_t b) {
    // 0xB0-0xDF: shades, lines and corners, blocks.
    static constexpr char LETTERS[49] =
        "aaaxuuukkuxkjjjk"     // Bx: shades, then | -| -| -| corners and tees
        "mvwtqnttmlvwtqnv"     // Cx
        "vwwmmllnnjl00000";    // Dx
    if (b >= 0xB0 && b <= 0xDF) return LETTERS[b - 0xB0];
    if (b == 0xFE) return '0';
    return 0;
}

// The alternate character set's letter of another symbol, 0 for none.
char symbol_letter(uint8_t b) {
    switch (b) {
        case 0x04: return '`';   // diamond
        case 0x07: case 0xF9: case 0xFA: return '~';   // bullet, middle dots
        case 0x10: case 0x1A: return '+';   // right arrows
        case 0x11: case 0x1B: return ',';   // left arrows
        case 0x18: case 0x1E: return '-';   // up arrows
        case 0x19: case 0x1F: return '.';   // down arrows
        case 0x9C: return '}';   // pound sterling
        case 0xE3: return '{';   // pi
        case 0xF1: return 'g';   // plus/minus
        case 0xF2: return 'z';   // greater or equal
        case 0xF3: return 'y';   // less or equal
        case 0xF8: return 'f';   // degree
        default: return 0;
    }
}

}  // namespace

char nearest_ascii(uint8_t b) {
    if (b < 32) return LOW_ASCII[b];
    if (b == 127) return '^';
    if (b < 128) return static_cast<char>(b);
    return HIGH_ASCII[b - 128];
}

std::array<Glyph, 256> glyph_table(bool utf8, const std::string& acs_letters,
                                   const std::function<bool(char32_t)>& in_charset) {
    std::array<Glyph, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const uint8_t b = static_cast<uint8_t>(i);
        const char32_t u = cp437_to_unicode(b);
        Glyph& g = t[b];
        if (utf8 || (b >= 32 && b < 127)) {
            g = Glyph{u, false};
        } else if (const char l = line_or_block_letter(b)) {
            g = Glyph{static_cast<char32_t>(l), true};
        } else if (in_charset(u)) {
            g = Glyph{u, false};
        } else if (const char s = symbol_letter(b); s && acs_letters.find(s) != std::string::npos) {
            g = Glyph{static_cast<char32_t>(s), true};
        } else {
            g = Glyph{static_cast<char32_t>(nearest_ascii(b)), false};
        }
    }
    return t;
}

}  // namespace rt::term
