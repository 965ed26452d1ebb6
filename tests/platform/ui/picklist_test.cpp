// The scrolling pick list: the bar, scrolling, the keys, cut and padded lines.
#include <gtest/gtest.h>

#include "screen_at_f12.h"
#include "platform/screen/color.h"
#include "platform/ui/picklist.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

// Runs rt::achoice on scripted keys and checks the line number chosen, what the window shows while
// it scrolls, and that drawing stays inside the window. Five lines in three rows make the list
// scroll. Screens inside the wait come from the F12 copies in `seen`; the other screen checks read
// what the pick list leaves behind after it returns.
class PickList : public Headless {
protected:
    const std::vector<std::string> lines = {"alpha", "bravo", "charlie", "delta", "echo"};
    // Five lines in a window of three rows (2..4), columns 10..19.
    int run(const std::string& script, int start = 1) {
        keys().script(script);
        return rt::achoice(2, 10, 4, 19, lines, start);
    }
    std::vector<Seen> seen;
};

// A page is the window's three rows: PgDn goes from 1 to 4, a second one would reach 7 and stops
// at 5, and PgUp goes from 5 to 2. A letter only moves the bar, so "d" still needs its Enter.
TEST_F(PickList, KeysChooseALine) {
    struct Case { const char* name; int start; std::string keys; int want; };
    const std::vector<Case> cases = {
        {"Enter", 1, "{Enter}", 1},
        {"start line", 4, "{Enter}", 4},
        {"start out of range", 0, "{Enter}", 1},
        {"Down past the window", 1, "{Down*3}{Enter}", 4},
        {"Down stops at the last", 5, "{Down}{Enter}", 5},
        {"Up stops at the first", 1, "{Up}{Enter}", 1},
        {"End", 1, "{End}{Enter}", 5},
        {"Home", 5, "{Home}{Enter}", 1},
        {"PgDn", 1, "{PgDn}{Enter}", 4},
        {"PgDn twice stops at the last", 1, "{PgDn*2}{Enter}", 5},
        {"PgUp", 5, "{PgUp}{Enter}", 2},
        {"a first letter moves the bar", 1, "d{Enter}", 4},
        {"Esc", 3, "{Esc}", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.keys, c.start), c.want) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(PickList, WindowScrollsWithTheBar) {
    snap_on_f12(seen);
    EXPECT_EQ(run("{F12}{Down*3}{F12}{End}{F12}{Home}{F12}{Esc}"), 0);
    ASSERT_EQ(seen.size(), 4u);
    const auto window = [](const Seen& s) {
        return s.row(2).substr(10, 10) + "|" + s.row(3).substr(10, 10) + "|" + s.row(4).substr(10, 10);
    };
    EXPECT_EQ(window(seen[0]), "alpha     |bravo     |charlie   ");
    EXPECT_EQ(window(seen[1]), "bravo     |charlie   |delta     ");
    EXPECT_EQ(window(seen[2]), "charlie   |delta     |echo      ");
    EXPECT_EQ(window(seen[3]), "alpha     |bravo     |charlie   ");
    const rt::Colors c = rt::runtime().screen.colors();
    EXPECT_EQ(seen[1].attrs[4][10], c.enhanced) << "the bar on delta, the window's last row";
    // "delta" ends at column 14, so column 19 is padding.
    EXPECT_EQ(seen[1].attrs[4][19], c.enhanced) << "padded in the bar colour";
    EXPECT_EQ(seen[1].attrs[3][10], c.standard);
    EXPECT_EQ(seen[1].crow, 4);
}

TEST_F(PickList, LongLinesAreCutShortOnesPadded) {
    const std::vector<std::string> l = {"a line far longer than the window", "x"};
    // Column 20 is the first one right of the window, so padding "x" too far would wipe this mark.
    rt::runtime().screen.say(3, 20, "#");
    keys().script("{Enter}");
    EXPECT_EQ(rt::achoice(2, 10, 3, 19, l), 1);
    EXPECT_EQ(at(2, 10, 10), "a line far");
    EXPECT_EQ(at(3, 10, 10), "x         ");
    EXPECT_EQ(at(3, 20, 1), "#") << "nothing written past the window";
}

TEST_F(PickList, RowsBelowTheLinesAreBlanked) {
    // The text covers columns 10 to 22: the window blanks its ten columns up to 19, and "ere"
    // remains from column 20.
    rt::runtime().screen.say(4, 10, "old text here");
    keys().script("{Enter}");
    rt::achoice(2, 10, 4, 19, {"one"});
    EXPECT_EQ(at(4, 10, 10), std::string(10, ' '));
    EXPECT_EQ(at(4, 20, 3), "ere") << "nothing written past the window";
}

TEST_F(PickList, HotKeyRunsInsideThePickList) {
    int calls = 0;
    rt::set_key(rt::K::F2, [&] { ++calls; });
    // The bar is on 2 when F2 runs and must still be there afterwards, for the second Down to
    // reach 3.
    EXPECT_EQ(run("{Down}{F2}{Down}{Enter}"), 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(PickList, NoLinesGivesZero) {
    EXPECT_EQ(rt::achoice(2, 10, 4, 19, {}), 0);
}

}  // namespace
}  // namespace plavik::test
