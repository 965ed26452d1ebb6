// The run time's error line on row 0: "Retry? (Y/N)" over an open failure or
// a printer that is not ready, and the fatal end.
#pragma once
#include <string>

namespace rt {

// The run time's error line on row 0 for an open failure or a printer that
// is not ready: the message and "Retry? (Y/N)". Y gives true (try again);
// N ends the program (throws ProgramEnd).
bool error_retry(const std::string& message);
// The error line's text for it, cut to the 80 columns: a message too long
// loses the directories of its paths first, then its end; the question
// stays whole.
std::string retry_row(const std::string& message);
// Any other unhandled error: the message on row 0, a key, then the program ends.
[[noreturn]] void fatal_error(const std::string& message);

}  // namespace rt
