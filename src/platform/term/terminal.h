// The ncursesw terminal backend: the product's screen and keyboard.
#pragma once
#include <cstdio>
#include <memory>

#include "platform/term/backend.h"

namespace rt {

// On the process's own terminal, in the user's locale. Creating it enters
// full-screen raw mode; shutdown() (also run from the signal handlers it
// installs) restores the terminal. A terminal type that cannot address the
// cursor is refused first: a line on standard error, exit status 1.
std::unique_ptr<Backend> make_terminal_backend();

// On a terminal other than the process's own (a pseudo-terminal in a
// benchmark): no signal handlers, no exit hook. Its characters follow the
// locale named ("" the user's, as on the process's own terminal).
std::unique_ptr<Backend> make_terminal_backend_on(FILE* out, FILE* in, const char* term_type,
                                                  const char* locale = "C.UTF-8");

}  // namespace rt
