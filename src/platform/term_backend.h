// The ncursesw terminal backend on a terminal other than the process's own
// (a pseudo-terminal in a benchmark): no signal handlers, no exit hook.
#pragma once
#include <cstdio>
#include <memory>

#include "platform/backend.h"

namespace rt {

std::unique_ptr<Backend> make_terminal_backend_on(FILE* out, FILE* in, const char* term_type);

}  // namespace rt
