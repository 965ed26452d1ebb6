// The screen guard: what it puts back when the routine returns, what it
// leaves when the routine is left by an error, and the cursor-only form
// whose writing stays.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/overlay/held_region.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using ScreenGuard = Headless;

// A screen to guard: text on row 5, the cursor at (7, 9) shown, the
// colours "W/N,N/W".
void set_scene() {
    rt::Screen& s = rt::runtime().screen;
    s.set_color("W/N,N/W");
    s.say(5, 0, "before");
    s.set_cursor(7, 9);
    s.show_cursor(true);
}

void scribble() {
    rt::Screen& s = rt::runtime().screen;
    s.set_color("N/W,W/N");
    s.say(5, 0, "AFTER!");
    s.show_cursor(false);
}

// The cursor where set_scene() put it and shown, the colours as before.
void expect_scene_cursor_and_colours(const rt::Colors& before) {
    const rt::Screen& s = rt::runtime().screen;
    EXPECT_EQ(s.row(), 7);
    EXPECT_EQ(s.col(), 9);
    EXPECT_TRUE(s.cursor_shown());
    EXPECT_EQ(s.colors().standard, before.standard);
    EXPECT_EQ(s.colors().enhanced, before.enhanced);
}

TEST_F(ScreenGuard, AReturnPutsBackTheScreenTheCursorAndTheColours) {
    set_scene();
    const rt::Colors before = rt::runtime().screen.colors();
    ASSERT_EQ(before.standard, 0x07);
    {
        const rt::ScreenGuard guard;
        scribble();
    }
    EXPECT_EQ(at(5, 0, 6), "before");
    expect_scene_cursor_and_colours(before);
}

TEST_F(ScreenGuard, CursorOnlyLeavesTheWritingAndPutsBackTheRest) {
    set_scene();
    const rt::Colors before = rt::runtime().screen.colors();
    ASSERT_EQ(before.standard, 0x07);
    {
        const rt::ScreenGuard guard(rt::ScreenGuard::CursorOnly{});
        scribble();
    }
    EXPECT_EQ(at(5, 0, 6), "AFTER!");
    expect_scene_cursor_and_colours(before);
}

TEST_F(ScreenGuard, AnErrorLeavesTheScreenAsItStands) {
    set_scene();
    try {
        const rt::ScreenGuard guard;
        scribble();
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(at(5, 0, 6), "AFTER!");
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());
}

}  // namespace
}  // namespace plavik::test
