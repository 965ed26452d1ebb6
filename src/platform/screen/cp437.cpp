// Code page 437 and Unicode: the glyph of every byte, and the way back.
#include <string>
#include <unordered_map>

#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"

namespace rt {

namespace {

// The glyphs the PC shows for the control bytes 0-31 (0 as a blank).
constexpr char32_t LOW[32] = {
    //        x0         x1         x2         x3         x4         x5         x6         x7         x8         x9         xA         xB         xC         xD         xE         xF
    /* 0x */ U'\u0020', U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022', U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    /* 1x */ U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Bytes 128-255.
constexpr char32_t HIGH[128] = {
    //        x0         x1         x2         x3         x4         x5         x6         x7         x8         x9         xA         xB         xC         xD         xE         xF
    /* 8x */ U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    /* 9x */ U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    /* Ax */ U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA', U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    /* Bx */ U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    /* Cx */ U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F', U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    /* Dx */ U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    /* Ex */ U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    /* Fx */ U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Appends one character as UTF-8, choosing the length by its size. The lead byte carries the top
// bits and each byte after it six more: U+2502 becomes E2 94 82.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The inverse of cp437_to_unicode, built on the first call and kept for the rest of the run.
const std::unordered_map<char32_t, uint8_t>& reverse_table() {
    static const std::unordered_map<char32_t, uint8_t> m = [] {
        std::unordered_map<char32_t, uint8_t> r;
        // Enters bytes under the glyphs they show, so U+263A finds byte 1 and U+2302 finds byte
        // 127.
        for (int b = 1; b < 256; ++b) r.emplace(cp437_to_unicode(static_cast<uint8_t>(b)), static_cast<uint8_t>(b));
        // The control characters are entered under their own codes as well, so U+0001 and U+263A
        // both lead to byte 1. Assignment, unlike emplace, replaces an entry that is already
        // there.
        for (int b = 0; b < 128; ++b) r[static_cast<char32_t>(b)] = static_cast<uint8_t>(b);   // ASCII, controls included
        return r;
    }();
    return m;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t b) {
    if (b < 32) return LOW[b];
    // Byte 127 has a glyph of its own and must be tested before the ASCII range below, which would
    // return it unchanged.
    if (b == 127) return U'\u2302';
    if (b < 128) return b;
    return HIGH[b - 128];
}

// Byte 0 stays NUL here, so that every byte comes back from utf8_to_cp437.
int unicode_to_cp437(char32_t c) {
    // A lookup that fails gives -1, because 0 is a valid answer, the byte for NUL.
    const auto& rev = reverse_table();
    auto it = rev.find(c);
    return it == rev.end() ? -1 : it->second;
}

std::string cp437_to_utf8(const std::string& s) {
    std::string out;
    // Only a first estimate: line-drawing characters take three bytes each, and the string grows
    // if needed.
    out.reserve(s.size() * 2);
    for (unsigned char b : s) {
        // The table shows byte 0 as a blank, which would come back as 32, so NUL is written
        // directly.
        if (b == 0) out += '\0';
        else put_utf8(out, cp437_to_unicode(b));
    }
    return out;
}

// Decodes one character at a time and looks up its byte. Bad input never stops the conversion; it
// leaves question marks in the result.
std::string utf8_to_cp437(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c;
        int len;
        // The lead byte gives the length and the first bits of the character. A byte that can't
        // start one, such as a stray 0x94, becomes "?" by itself.
        if (b < 0x80) { c = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        // A character cut off by the end of the text fails here, before the loop could read past
        // the end.
        bool ok = i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char cb = static_cast<unsigned char>(s[i + k]);
            // Bytes after the lead must have the form 10xxxxxx and add six bits each. For E2 94
            // 82, c goes from 2 to 0x94 to 0x2502, which is byte 0xB3.
            if ((cb & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) { out += '?'; ++i; continue; }
        i += len;
        const int cb = unicode_to_cp437(c);
        // A well-formed character without a byte gives a single "?", however many bytes it took:
        // the three of U+20AC become one.
        out += cb < 0 ? '?' : static_cast<char>(cb);
    }
    return out;
}

}  // namespace rt
