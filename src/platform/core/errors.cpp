// The run time's error line on row 0: "Retry? (Y/N)" and the fatal end.
#include "platform/core/errors.h"

#include "platform/core/runtime.h"

namespace rt {

namespace {

// Row 0 with the message in the standard colour.
void show_on_row0(const std::string& text) {
    Screen& s = R().screen;
    s.clear_region(0, 0, 0, COLS - 1);
    s.say(0, 0, text);
}

}  // namespace

bool error_retry(const std::string& message) {
    Screen& s = R().screen;
    const Region row0 = s.save(0, 0, 0, COLS - 1);
    const int crow = s.row(), ccol = s.col();
    show_on_row0(message + " Retry? (Y/N)");
    for (;;) {
        const int k = inkey_wait(0);
        if (k == 'Y' || k == 'y') break;
        if (k == 'N' || k == 'n') throw ProgramEnd{1};
        tone(100, 1);
    }
    s.restore(row0);
    s.set_cursor(crow, ccol);
    return true;
}

void fatal_error(const std::string& message) {
    show_on_row0(message);
    inkey_wait(0);
    throw ProgramEnd{1};
}

}  // namespace rt
