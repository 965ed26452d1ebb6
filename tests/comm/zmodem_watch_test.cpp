// The ZMODEM watch's times, on the scripted clock: a possible start is held
// back a fifth of a second after its last byte and then drawn, the rest of
// a start within that time still starts the transfer, the sender's "OO"
// after a download is dropped only within a second, and the board's text
// that an upload's start kept from the terminal is drawn in its place.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "comm/zmodem.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

class ZmodemWatchTimes : public Headless {
protected:
    // One pass through the watch: what it draws of `text` now.
    std::string pass(std::string text, ZmodemStart* start = nullptr) {
        const ZmodemStart s = w_.scan(text);
        if (start) *start = s;
        return text;
    }
    ZmodemWatch w_;
};

TEST_F(ZmodemWatchTimes, APossibleStartIsHeldAFifthOfASecondAfterItsLastByte) {
    struct Case {
        double quiet;
        bool drawn;
    };
    for (const Case& c : {Case{0.0, false}, Case{0.1, false}, Case{0.199, false}, Case{0.201, true}, Case{5.0, true}}) {
        SCOPED_TRACE("quiet for " + std::to_string(c.quiet) + " s");
        w_.reset();
        EXPECT_EQ(pass("Password: **"), "Password: ");
        keys().advance(c.quiet);
        EXPECT_EQ(pass(""), c.drawn ? "**" : "");
        // The header's rest: a start while it was held, text once drawn.
        ZmodemStart start = ZmodemStart::None;
        const std::string rest = "\x18" "B00";
        EXPECT_EQ(pass(rest, &start), c.drawn ? rest : "");
        EXPECT_EQ(start, c.drawn ? ZmodemStart::None : ZmodemStart::Receive);
    }
}

// A possible start that nothing follows is drawn once the moment is over;
// text with no start in it goes by at once.
TEST_F(ZmodemWatchTimes, APossibleStartThatNothingFollowsIsDrawnAfterAMoment) {
    ZmodemStart start = ZmodemStart::Receive;
    EXPECT_EQ(pass("Password: **", &start), "Password: ");
    EXPECT_EQ(start, ZmodemStart::None);
    EXPECT_EQ(pass("", &start), "") << "held a moment";
    EXPECT_EQ(start, ZmodemStart::None);
    keys().advance(0.25);
    EXPECT_EQ(pass("", &start), "**");
    EXPECT_EQ(start, ZmodemStart::None);
    EXPECT_EQ(pass("no stars here", &start), "no stars here");
    EXPECT_EQ(start, ZmodemStart::None);
}

TEST_F(ZmodemWatchTimes, EachByteHeldStartsTheFifthOfASecondAgain) {
    EXPECT_EQ(pass("rz"), "");
    keys().advance(0.15);
    EXPECT_EQ(pass("\r"), "");
    keys().advance(0.15);
    EXPECT_EQ(pass(""), "") << "0.15 s since the carriage return";
    keys().advance(0.06);
    EXPECT_EQ(pass(""), "rz\r");
}

// Board text that went to an upload's start instead of the terminal: drawn
// after the bytes held of before, ahead of the next pass's own.
TEST_F(ZmodemWatchTimes, BoardTextFromAnUploadsStartIsDrawnInItsPlace) {
    EXPECT_EQ(pass("menu *"), "menu ");
    w_.draw_first("C  Chat\r\n");
    EXPECT_EQ(pass("more"), "*C  Chat\r\nmore");
    w_.draw_first("G  Goodbye");
    EXPECT_EQ(pass(""), "G  Goodbye") << "with nothing new";
    EXPECT_EQ(pass("x"), "x");
}

// What of a start's header is still to come after its pass: the upload does
// not draw it as the board's text.
TEST_F(ZmodemWatchTimes, TheRestOfAStartsHeaderStillToCome) {
    const std::string zrinit = std::string("**\x18" "B01") + "00000023be50\r\x8a\x11";
    for (size_t cut = 6; cut <= zrinit.size() + 2; ++cut) {
        SCOPED_TRACE(cut);
        w_.reset();
        ZmodemStart start = ZmodemStart::None;
        EXPECT_EQ(pass((zrinit + "ok").substr(0, cut), &start), "");
        EXPECT_EQ(start, ZmodemStart::Send);
        EXPECT_EQ(w_.header_rest(), zrinit.size() - std::min(cut, zrinit.size()));
    }
}

TEST_F(ZmodemWatchTimes, TheSendersOverAndOutIsDroppedWithinASecond) {
    struct Case {
        double after;
        std::string drawn;
    };
    for (const Case& c : {Case{0.0, "menu"}, Case{0.99, "menu"}, Case{1.01, "OOmenu"}}) {
        SCOPED_TRACE("after " + std::to_string(c.after) + " s");
        w_.reset();
        w_.drop_over_and_out(2);
        keys().advance(c.after);
        EXPECT_EQ(pass("OOmenu"), c.drawn);
    }
}

}  // namespace
}  // namespace plavik::test
