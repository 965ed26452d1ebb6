// The relative-date window: an offset of -39..39 days typed in a small box
// and handed to the waiting date field as 1 January of 1940 + offset.
#include <string>

#include "base/globals.h"
#include "base/message_line.h"
#include "subset/criterion.h"
#include "subset/criterion_entry.h"

namespace plavik {

namespace {

constexpr int TOP = 9, LEFT = 18, BOTTOM = 20, RIGHT = 64;
constexpr int INPUT_ROW = 19, INPUT_COL = 61, MAX_TYPED = 3, MAX_OFFSET = 39;

// The keys that type a date into the field from its first position: the
// field takes it as a whole and its entry ends.
void hand_over(const rt::Date& d) {
    rt::keyboard(rt::key_named("Home"));
    std::string digits = crit_date_field(d);   // the field steps over its slashes itself
    std::erase(digits, '/');
    rt::keyboard(digits);
    // A full field is left at once unless confirmation is asked for.
    if (rt::runtime().set.confirm) rt::keyboard(rt::key_enter());
}

}  // namespace

void SPDATE() {
    rt::Screen& s = rt::runtime().screen;
    const int crow = s.row(), ccol = s.col();
    const rt::Region saved = s.save(TOP, LEFT, BOTTOM, RIGHT);
    s.clear_region(TOP, LEFT, BOTTOM, RIGHT);
    s.box(TOP, LEFT, BOTTOM, RIGHT, rt::Frame::Single);
    s.say(10, 19, "Relative to date of run:");
    s.say(11, 19, "-39 for 39 days before today");
    s.say(12, 19, "-38 for 38 days before today");
    s.say(13, 19, " ...");
    s.say(14, 19, " 0 for today");
    s.say(15, 19, " 1 for tomorrow");
    s.say(16, 19, " ...");
    s.say(17, 19, "39 for 39 days after today");
    s.say(19, 19, "Please enter -39 to 39 or <ESC> to abort?");
    s.set_color(M_INV);
    s.say(INPUT_ROW, INPUT_COL, "   ");
    s.set_cursor(INPUT_ROW, INPUT_COL);

    std::string typed;
    for (;;) {
        const int key = rt::inkey_wait(0);
        if (key >= '0' && key <= '9') {
            if (int(typed.size()) >= MAX_TYPED) {
                DUMMY();
                continue;
            }
            typed += char(key);
            s.say(INPUT_ROW, INPUT_COL - 1 + int(typed.size()), std::string(1, char(key)));
            s.set_cursor(INPUT_ROW, std::min(INPUT_COL + int(typed.size()), INPUT_COL + MAX_TYPED - 1));
        } else if (key == '-') {
            if (!typed.empty()) {
                DUMMY();
                continue;
            }
            typed.push_back('-');
            s.say(INPUT_ROW, INPUT_COL, "-");
            s.set_cursor(INPUT_ROW, INPUT_COL + 1);
        } else if (key == rt::K::BS) {
            if (typed.empty()) {
                DUMMY();
                continue;
            }
            const int col = INPUT_COL - 1 + int(typed.size());
            s.say(INPUT_ROW, col, " ");
            s.set_cursor(INPUT_ROW, col);
            typed.pop_back();
        } else if (key == rt::K::ENTER) {
            const int n = (typed.empty() || typed == "-") ? 0 : std::stoi(typed);
            if (n < -MAX_OFFSET || n > MAX_OFFSET) continue;   // stays for correction
            hand_over(crit_relative_date(n));
            break;
        } else if (key == rt::K::ESC) {
            break;
        } else {
            DUMMY();
        }
    }
    s.set_color(M_NORM);
    s.restore(saved);
    s.set_cursor(crow, ccol);
}

}  // namespace plavik
