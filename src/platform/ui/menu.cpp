// The light-bar menu: prompts placed on the screen, a bar moved over them,
// a message line for the prompt under the bar.
#include <algorithm>
#include <cctype>

#include "platform/overlay/held_region.h"
#include "platform/core/text.h"
#include "platform/term/keys.h"
#include "platform/ui/picture.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/menu.h"

namespace rt {

// Menu prompts placed and not yet run.
struct PendingPrompts {
    struct Prompt {
        int row, col;
        std::string text, message;
    };
    std::vector<Prompt> placed;
};

namespace {

using Prompt = PendingPrompts::Prompt;

std::vector<Prompt>& pending() { return runtime().prompts.get().placed; }

int first_letter(const std::string& text) {
    const std::string t = ltrim(text);
    return t.empty() ? -1 : std::toupper(static_cast<unsigned char>(t[0]));
}

bool printable(int code) { return code >= 32 && code <= 255 && code != 127; }

// The message row: kept before a message is first written there, put back
// when the bar moves to a prompt without one and when the menu ends.
class MessageRow {
public:
    void show(const std::string& message) {
        Screen& s = runtime().screen;
        const int row = runtime().set.message_row;
        saved_.put_back();
        if (row < 0 || row >= ROWS || message.empty()) return;
        saved_.hold(row, 0, row, COLS - 1);
        s.clear_region(row, 0, row, COLS - 1);
        const int col = runtime().set.message_center ? std::max(0, (COLS - int(message.size())) / 2) : 0;
        s.say(row, col, message);
    }
    void put_back() { saved_.put_back(); }

private:
    HeldRegion saved_;
};

}  // namespace

void prompt(int row, int col, const std::string& text, const std::string& message) {
    pending().push_back(Prompt{row, col, text, message});
    runtime().screen.say(row, col, text);
}

int menu_to(int start) {
    // Taken out at once, so that a hot key running inside the wait can build
    // and run a menu of its own.
    const std::vector<Prompt> items = std::move(pending());
    pending().clear();
    const int n = int(items.size());
    if (n == 0) return 0;

    Screen& s = runtime().screen;
    int cur = (start >= 1 && start <= n) ? start : 1;
    MessageRow message;
    auto draw = [&](int i, bool bar) {
        const Prompt& p = items[size_t(i - 1)];
        const Colors c = s.colors();
        s.say(p.row, p.col, p.text, bar ? c.enhanced : c.standard);
    };
    for (int i = 1; i <= n; ++i) draw(i, false);

    for (;;) {
        draw(cur, true);
        message.show(items[size_t(cur - 1)].message);
        s.set_cursor(items[size_t(cur - 1)].row, items[size_t(cur - 1)].col);
        const int key = wait_key();
        int next = cur;
        switch (key) {
            case K::UP:
            case K::LEFT:
                next = cur > 1 ? cur - 1 : (runtime().set.wrap ? n : cur);
                break;
            case K::DOWN:
            case K::RIGHT:
                next = cur < n ? cur + 1 : (runtime().set.wrap ? 1 : cur);
                break;
            case K::HOME: next = 1; break;
            case K::END: next = n; break;
            case K::ENTER:
            case K::PGUP:
            case K::PGDN:
                message.put_back();
                return cur;
            case K::ESC:
                message.put_back();
                return 0;
            default:
                if (printable(key)) {
                    const int want = std::toupper(key);
                    for (int k = 1; k <= n; ++k) {
                        const int i = (cur - 1 + k) % n + 1;   // after the bar, round to it
                        if (first_letter(items[size_t(i - 1)].text) == want) {
                            draw(cur, false);
                            draw(i, true);
                            message.put_back();
                            return i;
                        }
                    }
                }
                break;
        }
        if (next != cur) {
            draw(cur, false);
            cur = next;
        }
    }
}

}  // namespace rt
