// Ending the program, protected blocks, and the run time's error line.
#pragma once
#include <string>

namespace rt {

// Thrown to end the program cleanly: main closes the tables, restores the
// terminal and exits with the code.
struct ProgramEnd {
    int code = 0;
};

// BREAK: leaves the enclosing protected block at once.
struct Break {};

// Runs f; a Break inside it ends the block. True when f ran to its end.
template <class F>
bool protected_block(F&& f) {
    try {
        f();
        return true;
    } catch (const Break&) {
        return false;
    }
}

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
