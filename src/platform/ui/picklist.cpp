// The scrolling pick list: lines in a window, a bar over the current one.
#include <algorithm>
#include <cctype>

#include "platform/term/keys.h"
#include "platform/core/text.h"
#include "platform/ui/picture.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/picklist.h"

namespace rt {

namespace {

using K::CTRL_PGUP, K::CTRL_PGDN;

// Cuts a longer line and pads a shorter one to exactly `width`, so a redrawn row covers whatever
// line stood there before. The casts need a positive width, which achoice checks first.
std::string fit(const std::string& s, int width) {
    std::string t = s.substr(0, size_t(width));
    t.resize(size_t(width), ' ');
    return t;
}

}  // namespace

int achoice(int top, int left, int bottom, int right, const std::vector<std::string>& lines, int start) {
    const int n = int(lines.size());
    const int height = bottom - top + 1, width = right - left + 1;
    // An empty list or window gives the same 0 as Esc, before anything is drawn.
    if (n == 0 || height <= 0 || width <= 0) return 0;

    Screen& s = runtime().screen;
    int cur = (start >= 1 && start <= n) ? start - 1 : 0;   // 0-based from here on
    // A start line beyond the first page opens on the window's last row: with 25 lines, height 10
    // and start 12, cur is 11 and first is 2.
    int first = std::clamp(cur - height + 1, 0, std::max(0, n - height));

    for (;;) {
        // Scrolls by the least that brings the bar back into view. This must come before drawing,
        // as the cursor row below is counted from first.
        if (cur < first) first = cur;
        if (cur >= first + height) first = cur - height + 1;
        const Colors c = s.colors();
        for (int r = 0; r < height; ++r) {
            const int i = first + r;
            if (i < n) s.say(top + r, left, fit(lines[size_t(i)], width), i == cur ? c.enhanced : c.standard);
            else s.say(top + r, left, std::string(size_t(width), ' '), c.standard);
        }
        s.set_cursor(top + cur - first, left);

        const int key = wait_key();
        switch (key) {
            case K::UP: cur = std::max(cur - 1, 0); break;
            case K::DOWN: cur = std::min(cur + 1, n - 1); break;
            case K::HOME:
            case CTRL_PGUP: cur = 0; break;
            case K::END:
            case CTRL_PGDN: cur = n - 1; break;
            case K::PGUP:
                // A page up: the bar keeps its row in the window where it can.
                first = std::max(first - height, 0);
                cur = std::max(cur - height, 0);
                break;
            case K::PGDN:
                // Window and bar stop separately: with 25 lines, height 10, first 10 and cur 12,
                // they go to 15 and 22. A list shorter than the window keeps first at 0.
                first = std::min(first + height, std::max(0, n - height));
                cur = std::min(cur + height, n - 1);
                break;
            case K::ENTER: return cur + 1;
            case K::ESC: return 0;
            default:
                // A character moves the bar to the next line that starts with it.
                if (key >= 33 && key <= 255 && key != 127) {
                    const int want = std::toupper(key);
                    // The search begins after the bar and wraps, testing the bar's own line last,
                    // so repeating a letter cycles through its matches. Without a match the bar
                    // stays.
                    for (int k = 1; k <= n; ++k) {
                        const int i = (cur + k) % n;
                        const std::string t = ltrim(lines[size_t(i)]);
                        if (!t.empty() && std::toupper(static_cast<unsigned char>(t[0])) == want) {
                            cur = i;
                            break;
                        }
                    }
                }
                break;
        }
    }
}

}  // namespace rt
