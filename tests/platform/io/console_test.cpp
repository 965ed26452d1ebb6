// Console output: lines at the cursor, scrolling at the last row, control
// bytes, and the copy in the alternate text file.
#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/ui/picture.h"
#include "platform/io/console.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using Console = Headless;

// The cursor stays on the row that say wrote, so the first qout, which breaks the line before its
// text, lands on row 21 and the second on row 22. qqout breaks nothing: the 6 characters of
// "second" and 9 more leave the cursor at column 15.
TEST_F(Console, LinesStartBelowTheCursor) {
    rt::runtime().screen.say(20, 1, "17: A JOB TITLE");
    rt::qout("1234: grade text");
    rt::qout("second");
    rt::qqout(" and more");
    EXPECT_EQ(rt::rtrim(row(20)), " 17: A JOB TITLE");
    EXPECT_EQ(rt::rtrim(row(21)), "1234: grade text");
    EXPECT_EQ(rt::rtrim(row(22)), "second and more");
    EXPECT_EQ(rt::runtime().screen.row(), 22);
    EXPECT_EQ(rt::runtime().screen.col(), 15);
}

TEST_F(Console, TheScreenScrollsUpAtTheLastRow) {
    // The labels show which line moved where: one scroll brings "row 1" to the top and "row 24" to
    // row 23. The cursor has to be on the last row first, or qout would only go down.
    for (int r = 0; r < rt::ROWS; ++r) rt::runtime().screen.say(r, 0, "row " + std::to_string(r));
    rt::runtime().screen.set_cursor(24, 6);
    rt::qout("new line");
    EXPECT_EQ(rt::rtrim(row(0)), "row 1");
    EXPECT_EQ(rt::rtrim(row(23)), "row 24");
    EXPECT_EQ(rt::rtrim(row(24)), "new line");
    rt::qout("again");
    EXPECT_EQ(rt::rtrim(row(0)), "row 2");
    EXPECT_EQ(rt::rtrim(row(23)), "new line");
    EXPECT_EQ(rt::rtrim(row(24)), "again");
}

TEST_F(Console, ControlBytes) {
    struct Case { const char* name; std::string text; std::string want; size_t tones; };
    const std::vector<Case> cases = {
        {"CR goes back to column 0", "abc\rX", "Xbc", 0},
        {"BS steps back", "abc\bX", "abX", 0},
        {"TAB to the next stop of 8", "ab\tX", "ab      X", 0},
        {"BEL sounds", "a\x07" "b", "ab", 1},
        {"other control bytes are glyphs", "a\x01\x1a" "b", "a\x01\x1a" "b", 0},
        {"LF goes down in the same column", "ab\ncd", "ab", 0},
    };
    for (const Case& c : cases) {
        rt::runtime().screen.clear();
        // Tones add up over the loop, so without this a later case would also count the BEL of an
        // earlier one.
        hb_->clear_tones();
        rt::qqout(c.text);
        EXPECT_EQ(rt::rtrim(row(0)), c.want) << c.name;
        EXPECT_EQ(hb_->tones().size(), c.tones) << c.name;
    }
    // Looks at what the last case left behind: LF went from column 2 of row 0 to column 2 of row
    // 1. The LF case has to stay last, since each case clears the screen.
    EXPECT_EQ(rt::rtrim(row(1)), "  cd");
}

TEST_F(Console, LongTextGoesOnOnTheNextRow) {
    rt::qqout(std::string(85, 'x'));
    EXPECT_EQ(row(0), std::string(80, 'x'));
    EXPECT_EQ(rt::rtrim(row(1)), "xxxxx");
}

TEST_F(Console, AlternateFileGetsACopy) {
    write_file("PLAVIK.TXT", "an older dump that must go");
    rt::set_alternate("PLAVIK");
    rt::alternate_on(true);
    rt::console_on(false);
    rt::qout("m_filt=grade1>9");
    rt::qout("m_highest=");
    rt::qqout(" 1");
    rt::alternate_on(false);
    rt::qout("not copied");
    rt::set_alternate("");
    rt::console_on(true);
    // Each qout puts CR LF ahead of its text, so the file begins with a line break and ends
    // without one.
    EXPECT_EQ(read_file("PLAVIK.TXT"), "\r\nm_filt=grade1>9\r\nm_highest= 1");
    EXPECT_EQ(rt::rtrim(row(0)), "") << "console off: nothing on the screen";
    EXPECT_EQ(rt::rtrim(row(1)), "") << "not even the line written with the copy off";
}

TEST_F(Console, AlternateCopyAlongsideTheScreen) {
    rt::set_alternate("KEYS.LOG");
    rt::alternate_on(true);
    rt::qout("both");
    rt::alternate_on(false);
    rt::set_alternate("");
    EXPECT_EQ(read_file("KEYS.LOG"), "\r\nboth") << "a name with its own extension keeps it";
    EXPECT_EQ(rt::rtrim(row(1)), "both");
}

}  // namespace
}  // namespace plavik::test
