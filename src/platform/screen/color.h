// Colour strings: "fore/back[,fore/back]" with N B G BG R RB GR W, "+" bright,
// "*" blink; the first pair for text, the second for entry fields and the bar.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

// A DOS attribute byte: bits 0-3 foreground (bit 3 bright), 4-6 background, 7 blink.
using Attr = uint8_t;

struct Colors {
    Attr standard = 0x07;   // W/N
    Attr enhanced = 0x70;   // N/W
};

// Unknown letters read as black; a missing second pair keeps N/W.
Colors parse_colors(const std::string& text);
Attr parse_pair(const std::string& pair);   // "W+/N*"

}  // namespace rt
