// The process's standard streams.
#pragma once

namespace rt {

// Standard error is a terminal (a user watches it, rather than a log).
bool stderr_is_terminal();

}  // namespace rt
