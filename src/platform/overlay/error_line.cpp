// The run time's error line on row 0: "Retry? (Y/N)" and the fatal end.
#include "platform/overlay/error_line.h"

#include <cstring>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"

namespace rt {

namespace {

// Row 0 with the message in the standard colour.
void show_on_row0(const std::string& text) {
    Screen& s = runtime().screen;
    s.clear_region(0, 0, 0, COLS - 1);
    s.say(0, 0, text);
}

constexpr const char* RETRY = " Retry? (Y/N)";

}  // namespace

std::string retry_row(const std::string& message) {
    const size_t room = size_t(COLS) - std::strlen(RETRY);
    std::string m = message;
    // Paths lose their directories first, the longest first, down to
    // "..." and the file's own name.
    while (m.size() > room) {
        size_t best = std::string::npos, best_len = 0;
        for (size_t at = 0; at < m.size();) {
            const size_t end = std::min(m.find(' ', at), m.size());
            const std::string_view word(m.data() + at, end - at);
            const size_t slash = word.rfind('/');
            if (slash != std::string_view::npos && slash > 3 && word.substr(0, 3) != "..." && word.size() > best_len) {
                best = at;
                best_len = word.size();
            }
            at = end + 1;
        }
        if (best == std::string::npos) break;
        const std::string_view word(m.data() + best, best_len);
        const size_t name = word.rfind('/');   // the name from here on is kept
        const size_t over = m.size() - room;
        const size_t drop = std::min(name, over + 3);
        m.replace(best, drop, "...");
    }
    // Then the message's end.
    if (m.size() > room) m = m.substr(0, room - 3) + "...";
    return m + RETRY;
}

bool error_retry(const std::string& message) {
    Screen& s = runtime().screen;
    const Region row0 = s.save(0, 0, 0, COLS - 1);
    const int crow = s.row(), ccol = s.col();
    show_on_row0(retry_row(message));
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
