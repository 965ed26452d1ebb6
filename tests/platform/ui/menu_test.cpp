// The light-bar menu: where the bar starts, how keys move it, the first
// letter, wrap, the message row and hot keys inside the wait.
#include <gtest/gtest.h>

#include "screen_at_f12.h"
#include "platform/core/text.h"
#include "platform/screen/color.h"
#include "platform/term/keys.h"
#include "platform/ui/picture.h"
#include "platform/ui/menu.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

// Drives rt::menu_to with scripted keys and checks the number it returns, the colours of the bar
// and the message row. A test registers prompts, scripts the keys, then starts the menu, in that
// order, since the menu reads its keys until one ends it. What shows during the wait is seen
// through F12, whose hot key adds a screen copy to `seen` for checking after the menu has
// returned.
class Menu : public Headless {
protected:
    // Three prompts on rows 5 to 7, run from `start`.
    int run(int start, const std::string& script) {
        // Registered afresh on each call: the menu must use its prompts up, or the table of cases
        // below would pile them up and End would give more than 3.
        rt::prompt(5, 10, "Alpha", "first message");
        rt::prompt(6, 10, "Beta");
        rt::prompt(7, 10, "Gamma", "third message");
        keys().script(script);
        return rt::menu_to(start);
    }
    // The F12 hot key holds a reference to this, so it lives in the fixture and not in a helper's
    // scope.
    std::vector<Seen> seen;
};

TEST_F(Menu, KeysChooseAPrompt) {
    struct Case { const char* name; int start; bool wrap; std::string keys; int want; };
    const std::vector<Case> cases = {
        {"Enter on the start", 2, false, "{Enter}", 2},
        {"start out of range is 1", 9, false, "{Enter}", 1},
        {"Down", 1, false, "{Down}{Enter}", 2},
        {"Right moves like Down", 1, false, "{Right*2}{Enter}", 3},
        {"Left moves like Up", 3, false, "{Left}{Enter}", 2},
        {"Up on the first stays", 1, false, "{Up}{Enter}", 1},
        {"Down on the last stays", 3, false, "{Down}{Enter}", 3},
        {"Up on the first wraps", 1, true, "{Up}{Enter}", 3},
        {"Down on the last wraps", 3, true, "{Down}{Enter}", 1},
        {"Home", 3, false, "{Home}{Enter}", 1},
        {"End", 1, false, "{End}{Enter}", 3},
        {"PgDn chooses", 2, false, "{PgDn}", 2},
        {"Esc", 2, false, "{Esc}", 0},
        {"first letter at once", 1, false, "g", 3},
        {"first letter upper case", 3, false, "B", 2},
        {"a letter no prompt has", 1, false, "x{Enter}", 1},
    };
    for (const Case& c : cases) {
        // Set for every case, so that a wrapping case does not change the next one.
        rt::runtime().set.wrap = c.wrap;
        EXPECT_EQ(run(c.start, c.keys), c.want) << c.name;
        // No key may be left over: this shows that PgDn and a first letter end the menu without an
        // Enter.
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Menu, SameFirstLetterGoesToTheNextSuchPrompt) {
    const auto run3 = [&](int start, const char* key) {
        rt::prompt(1, 0, "PORT");
        rt::prompt(2, 0, "PARITY");
        rt::prompt(3, 0, "QUIT");
        keys().script(key);
        return rt::menu_to(start);
    };
    // The search begins after the bar, so "p" on PORT gives PARITY; from PARITY it passes QUIT and
    // comes round to PORT.
    EXPECT_EQ(run3(1, "p"), 2);
    EXPECT_EQ(run3(2, "p"), 1);
    EXPECT_EQ(run3(1, "q"), 3);
}

TEST_F(Menu, BarInTheEnhancedColourOthersStandard) {
    rt::runtime().screen.set_color("W/N,N/W");
    snap_on_f12(seen);
    EXPECT_EQ(run(2, "{F12}{Down}{F12}{Enter}"), 3);
    ASSERT_EQ(seen.size(), 2u);
    const rt::Colors c = rt::parse_colors("W/N,N/W");
    EXPECT_EQ(seen[0].row(6).substr(10, 4), "Beta");
    EXPECT_EQ(seen[0].attrs[6][10], c.enhanced);
    EXPECT_EQ(seen[0].attrs[5][10], c.standard);
    EXPECT_EQ(seen[0].attrs[7][10], c.standard);
    EXPECT_EQ(seen[1].attrs[6][10], c.standard);
    // Column 14 is the last letter of "Gamma" (10 to 14), so the bar covers the whole prompt.
    EXPECT_EQ(seen[1].attrs[7][14], c.enhanced);
}

TEST_F(Menu, ColoursInForceAtTheMenu) {
    rt::runtime().screen.set_color("N/W,W+/N");
    snap_on_f12(seen);
    EXPECT_EQ(run(1, "{F12}{Enter}"), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].attrs[5][10], rt::parse_pair("W+/N"));
    EXPECT_EQ(seen[0].attrs[6][10], rt::parse_pair("N/W"));
}

TEST_F(Menu, MessageRowCentredAndPutBack) {
    rt::runtime().set.message_row = 16;
    rt::runtime().set.message_center = true;
    rt::runtime().screen.say(16, 0, "what row 16 held");
    snap_on_f12(seen);
    EXPECT_EQ(run(1, "{F12}{Down}{F12}{Down}{F12}{Enter}"), 3);
    ASSERT_EQ(seen.size(), 3u);
    const std::string m1 = "first message";
    // The message has 13 characters: (80 - 13) / 2 = 33 blanks before it and 34 after. Comparing
    // the whole row also shows that nothing of the old text is left beside it.
    EXPECT_EQ(seen[0].row(16), std::string((80 - m1.size()) / 2, ' ') + m1 +
                                   std::string(80 - (80 - m1.size()) / 2 - m1.size(), ' '));
    EXPECT_EQ(seen[1].row(16).substr(0, 16), "what row 16 held") << "a prompt without a message";
    EXPECT_EQ(rt::trim(seen[2].row(16)), "third message");
    EXPECT_EQ(row(16).substr(0, 16), "what row 16 held") << "after the menu";
}

TEST_F(Menu, MessageRowNotCentred) {
    rt::runtime().set.message_row = 23;
    snap_on_f12(seen);
    run(1, "{F12}{Esc}");
    ASSERT_EQ(seen.size(), 1u);
    // The blank after the 13 characters shows that the message starts at column 0 and ends there.
    EXPECT_EQ(seen[0].row(23).substr(0, 14), "first message ");
}

TEST_F(Menu, HotKeyRunsInsideAndTheMenuGoesOn) {
    int calls = 0;
    rt::set_key(rt::K::F2, [&] {
        ++calls;
        // A menu of its own inside the hot key leaves the outer one intact.
        rt::prompt(20, 0, "Yes");
        rt::prompt(20, 10, "No");
        // These keys must be read before the outer menu's remaining Down and Enter. The inner menu
        // then ends on 2, and the outer bar, still on 2, moves to 3.
        keys().script("{Right}{Enter}");
        EXPECT_EQ(rt::menu_to(1), 2);
    });
    EXPECT_EQ(run(1, "{Down}{F2}{Down}{Enter}"), 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(Menu, QueuedKeyMovesTheBar) {
    // Queued before the script and read ahead of it: the bar goes from 2 to 3 before Enter; a lost
    // key would give 2.
    rt::keyboard(rt::key_named("Down"));
    EXPECT_EQ(run(2, "{Enter}"), 3);
}

TEST_F(Menu, NoPromptsGivesZeroAtOnce) {
    // No keys are scripted, so the menu has to return without waiting for one.
    EXPECT_EQ(rt::menu_to(1), 0);
}

}  // namespace
}  // namespace plavik::test
