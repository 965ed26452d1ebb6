// The terminal type looked up in terminfo on its own, without a screen:
// nothing is written to the terminal and its modes stay as they are.
#include "platform/term/term_check.h"

#include <curses.h>
#include <term.h>

namespace rt::term {

std::string terminal_refusal(const char* term_type) {
    const std::string need = ": PLAVIK needs a full-screen terminal (xterm, linux, screen ...)";
    if (!term_type || !*term_type) return "TERM is not set" + need;
    const std::string name = term_type;
    TERMINAL* const before = cur_term;
    int err = 0;
    // Standard error as the descriptor: setupterm only asks it for the window size.
    const int found = setupterm(term_type, 2, &err);
    std::string reason;
    if (found != OK) {
        reason = "the terminal \"" + name + "\" (TERM) is not in the terminfo database" + need;
    } else {
        const char* cup = tigetstr("cup");
        if (!cup || cup == reinterpret_cast<char*>(-1))
            reason = "the terminal \"" + name + "\" (TERM) cannot move the cursor" + need;
    }
    if (found == OK) {
        TERMINAL* const mine = cur_term;
        set_curterm(before);
        del_curterm(mine);
    }
    return reason;
}

}  // namespace rt::term
