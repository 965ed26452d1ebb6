// Code page 437 lookups beyond the text conversions of screen.h.
#pragma once

namespace rt {

// The code page 437 byte of a Unicode character (ASCII and the control
// characters as themselves), or -1 when code page 437 has none.
int unicode_to_cp437(char32_t c);

}  // namespace rt
