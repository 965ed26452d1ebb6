// The program's constants: the texts and tables every routine reads by
// name and none writes.
#pragma once
#include <array>
#include <string_view>

namespace plavik {

// Most conditions a criterion holds.
inline constexpr int M_AMAX = 50;

// The window of two-digit years, for the dates of a registry and the dates
// the user types: 80-99 are 1980-1999, 00-79 are 2000-2079.
inline constexpr int YEAR_PIVOT = 80;

inline constexpr std::string_view M_HEX = "0123456789ABCDEF";
inline constexpr const char* CR = "\r";
inline constexpr const char* LF = "\n";
// The soft carriage return the memo editor leaves in a text, and its blank.
inline constexpr const char* SOFTCR = "\x8d ";

// The colour strings: normal, inverse, and the two flashing ones.
inline constexpr const char* M_NORM = "W/N,N/W";
inline constexpr const char* M_INV = "N/W,W/N";
inline constexpr const char* M_FLASH = "W/N*,N*/W";
inline constexpr const char* M_FLASH2 = "N/W*,W*/N";

// The connectors by their code 1..4: in the sentence, and in the filter.
inline constexpr std::array<const char*, 5> OP1{"", "AND", "OR", "AND NOT", "OR NOT"};
inline constexpr std::array<const char*, 5> OP2{"", ".AND.", ".OR.", ".AND..NOT.", ".OR..NOT."};
// The modem settings' parities (1..5) and line speeds (1..7).
inline constexpr std::array<const char*, 6> A_PARITY{"", "None", "Odd", "Even", "Stick", "Mstick"};
inline constexpr std::array<long, 8> A_BAUD{0, 300, 1200, 2400, 9600, 19200, 38400, 56000};

}  // namespace plavik
