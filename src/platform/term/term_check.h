// Whether a terminal type can show the program's screens: it must be known
// to terminfo and address the cursor. Asked before the terminal is touched.
#pragma once
#include <string>

namespace rt::term {

// "" when the terminal type (nullptr or "": none set) will do; else the
// one-line reason it will not, naming it.
std::string terminal_refusal(const char* term_type);

}  // namespace rt::term
