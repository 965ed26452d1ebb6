// The ZMODEM watch's times, on the scripted clock: a possible start is held
// back a fifth of a second after its last byte and then drawn, the rest of
// a start within that time still starts the transfer, and the sender's "OO"
// after a download is dropped only within a second.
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

TEST_F(ZmodemWatchTimes, EachByteHeldStartsTheFifthOfASecondAgain) {
    EXPECT_EQ(pass("rz"), "");
    keys().advance(0.15);
    EXPECT_EQ(pass("\r"), "");
    keys().advance(0.15);
    EXPECT_EQ(pass(""), "") << "0.15 s since the carriage return";
    keys().advance(0.06);
    EXPECT_EQ(pass(""), "rz\r");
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
