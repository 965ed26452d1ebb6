// Colour strings parsed into DOS attributes.
#include "platform/screen/color.h"
#include "platform/core/text.h"

#include <cctype>

namespace rt {

namespace {

// One side of a pair: colour letters in any order, with "+" and "*" anywhere.
int side_color(const std::string& s, bool& bright, bool& blink) {
    int c = 0;
    for (char ch : s) {
        switch (upper_char(ch)) {
            // Letters merge as bits, so order and repeats don't matter: "BG" and "GB" both give 1
            // | 2 = 3.
            case 'B': c |= 1; break;
            case 'G': c |= 2; break;
            case 'R': c |= 4; break;
            case 'W': c |= 7; break;
            // The two flags are only ever set here, and both sides of a pair share them, so a mark
            // on either side counts for the whole attribute.
            case '+': bright = true; break;
            case '*': blink = true; break;
            default: break;   // N, blanks and unknown letters add nothing
        }
    }
    return c;
}

}  // namespace

Attr parse_pair(const std::string& pair) {
    const std::string p(trim_space(pair));
    const size_t slash = p.find('/');
    bool bright = false, blink = false;
    // Without a slash, find gives npos and substr takes the whole text as the foreground.
    const int fore = side_color(p.substr(0, slash), bright, blink);
    const int back = slash == std::string::npos ? 0 : side_color(p.substr(slash + 1), bright, blink);
    // "W+/B" gives 7 | 8 | 1 << 4 = 0x1F; "W/B+" gives the same byte.
    return static_cast<Attr>((fore & 7) | (bright ? 8 : 0) | ((back & 7) << 4) | (blink ? 0x80 : 0));
}

Colors parse_colors(const std::string& text) {
    Colors c;
    const size_t comma = text.find(',');
    const std::string first(trim_space(std::string_view(text).substr(0, comma)));
    // An empty first pair keeps the default, so ",W/B" changes the enhanced colour alone.
    if (!first.empty()) c.standard = parse_pair(first);
    if (comma != std::string::npos) {
        const std::string rest = text.substr(comma + 1);
        // Text after a second comma is ignored.
        const std::string second(trim_space(std::string_view(rest).substr(0, rest.find(','))));
        if (!second.empty()) c.enhanced = parse_pair(second);
    }
    return c;
}

}  // namespace rt
