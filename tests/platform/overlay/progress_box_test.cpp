// The transfers' progress box: where its frame and rows go, their colour,
// what it does with a row too long or holding control bytes, the screen and
// cursor it puts back, and how often it lets itself be drawn.
#include <gtest/gtest.h>

#include <string>

#include "platform/overlay/progress_box.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using ProgressBox = Headless;

TEST_F(ProgressBox, RowsGoInsideTheFrameBlackOnWhiteAndTheScreenComesBack) {
    rt::Screen& s = rt::runtime().screen;
    s.say(11, 0, std::string(80, 'x'));
    s.set_cursor(20, 7);
    {
        rt::ProgressBox box(10, 10, 13, 20);
        box.show({"short", "a\x01" "b\x7f" "c row longer than the box", "never"});
        EXPECT_EQ(at(10, 10, 11), "\xda" + std::string(9, '\xc4') + "\xbf");
        EXPECT_EQ(at(11, 9, 13), "x\xb3short    \xb3x");
        EXPECT_EQ(at(12, 10, 11), "\xb3" "a?b?c row\xb3");
        EXPECT_EQ(at(13, 10, 11), "\xc0" + std::string(9, '\xc4') + "\xd9") << "a row past the inside is not drawn";
        EXPECT_EQ(attr(11, 11), 0x70);
        EXPECT_EQ(attr(12, 19), 0x70);
        EXPECT_EQ(s.row(), 20);
        EXPECT_EQ(s.col(), 7);
        s.set_cursor(3, 3);
    }
    EXPECT_EQ(row(11), std::string(80, 'x'));
    EXPECT_EQ(at(10, 10, 11), std::string(11, ' '));
    EXPECT_EQ(s.row(), 20);
    EXPECT_EQ(s.col(), 7);
}

TEST_F(ProgressBox, IsDueOnceATenthOfASecondHasGone) {
    rt::ProgressBox box(11, 18, 13, 61);
    EXPECT_TRUE(box.due(5.0));
    EXPECT_FALSE(box.due(5.05));
    EXPECT_TRUE(box.due(5.2));
    EXPECT_FALSE(box.due(5.25));
}

}  // namespace
}  // namespace plavik::test
