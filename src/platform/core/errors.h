// Ending the program and protected blocks (the error line that ends it on
// a refusal is overlay/error_line.h).
#pragma once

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

}  // namespace rt
