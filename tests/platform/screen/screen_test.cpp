// The virtual screen: text, boxes, blanking, scrolling, saved regions,
// colour strings and code page 437.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/color.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"

namespace {

using rt::Attr;
using rt::Screen;

std::string row_text(const Screen& s, int r) { return s.text(r); }

TEST(Screen, SayIsCutAtTheRightEdgeAndLeavesTheCursorAfterTheText) {
    Screen s;
    s.say(3, 75, "abcdefgh");
    EXPECT_EQ(s.text(3, 75, 5), "abcde");
    EXPECT_EQ(s.row(), 3);
    // The text would end at column 83, but the cursor stops at 80, one past the last column.
    EXPECT_EQ(s.col(), 80);
    s.say(4, 10, "xyz");
    EXPECT_EQ(s.text(4, 9, 5), " xyz ");
    EXPECT_EQ(s.col(), 13);
    EXPECT_EQ(s.at(4, 10).attr, 0x07);
}

TEST(Screen, OutOfScreenCoordinatesAreIgnored) {
    Screen s;
    const std::string blank(80, ' ');
    s.say(-1, 0, "gone");
    s.say(25, 0, "gone");
    s.say(0, 80, "gone");
    s.put(0, -1, 'x', 0x07);
    s.put(25, 79, 'x', 0x07);
    s.clear_region(30, 0, 40, 79);
    s.scroll(-5, -5, -1, -1, 1);
    s.box(26, 0, 30, 10, rt::Frame::Single);
    // The width here, 4000000000, does not fit an int, and neither does a walk over every column
    // finish soon. Coordinates have to be cut to the screen before they are subtracted or looped
    // over.
    s.box(-2000000000, -2000000000, -1999999990, 2000000000, rt::Frame::Double);
    // The smallest int has no positive counterpart, so the scroll count can't simply be negated to
    // get its size.
    s.scroll(0, 0, 24, 79, -2147483647 - 1);
    for (int r = 0; r < rt::ROWS; ++r) EXPECT_EQ(row_text(s, r), blank) << r;
    // Columns -3 to -1 swallow "abc", and "def" lands in columns 0 to 2.
    s.say(2, -3, "abcdef");   // the visible part shows
    EXPECT_EQ(s.text(2, 0, 4), "def ");
    // Reading is cut as well: from column 78 only two characters exist, and a row off the screen
    // gives an empty string.
    EXPECT_EQ(s.text(2, 78, 10), "  ");
    EXPECT_EQ(s.text(30), "");
}

TEST(Screen, SayUsesTheColoursInForce) {
    Screen s;
    s.set_color("N/W,W+/B");
    s.say(1, 0, "std");
    s.say_enhanced(1, 5, "enh");
    // An attribute given in the call wins over the colours in force. Blanking uses the standard
    // one, as the cell at column 10 shows below.
    s.say(1, 10, "own", 0x4E);
    EXPECT_EQ(s.at(1, 0).attr, 0x70);
    EXPECT_EQ(s.at(1, 5).attr, 0x1F);
    EXPECT_EQ(s.at(1, 10).attr, 0x4E);
    s.clear_region(1, 0, 1, 79);
    EXPECT_EQ(s.at(1, 10), (rt::Cell{' ', 0x70}));
}

TEST(Screen, BoxesDrawTheirFramesAndLeaveTheInside) {
    struct Case {
        rt::Frame f;
        const char* corners;   // top-left, top-right, bottom-right, bottom-left
        char horiz, vert;
    };
    const Case cases[] = {
        {rt::Frame::Single, "\xda\xbf\xd9\xc0", '\xc4', '\xb3'},
        {rt::Frame::Double, "\xc9\xbb\xbc\xc8", '\xcd', '\xba'},
    };
    for (const Case& c : cases) {
        Screen s;
        s.say(5, 12, "keep");
        s.box(3, 10, 7, 20, c.f);
        // Columns 10 to 20 are 11 cells: two corners and nine line characters. The corner string
        // runs clockwise, so the bottom row takes index 3 on the left and 2 on the right.
        EXPECT_EQ(s.text(3, 10, 11), std::string(1, c.corners[0]) + std::string(9, c.horiz) + c.corners[1]);
        EXPECT_EQ(s.text(7, 10, 11), std::string(1, c.corners[3]) + std::string(9, c.horiz) + c.corners[2]);
        for (int r = 4; r <= 6; ++r) {
            // The cast is needed because plain char may be signed: 0xb3 would then be negative and
            // differ from the unsigned cell value.
            EXPECT_EQ(s.at(r, 10).ch, static_cast<uint8_t>(c.vert));
            EXPECT_EQ(s.at(r, 20).ch, static_cast<uint8_t>(c.vert));
        }
        EXPECT_EQ(s.text(5, 11, 9), " keep    ");
        EXPECT_EQ(s.text(2, 10, 11), std::string(11, ' '));
        EXPECT_EQ(s.text(8, 10, 11), std::string(11, ' '));
    }
}

TEST(Screen, BoxPartlyOffTheScreenDrawsWhatIsOnIt) {
    Screen s;
    s.box(20, 70, 30, 90, rt::Frame::Double);
    // Columns 70 to 79 show the left corner and nine line characters; the right corner at column
    // 90 is cut. Row 24 is still a side, since the bottom edge would be at row 30.
    EXPECT_EQ(s.text(20, 70, 10), "\xc9" + std::string(9, '\xcd'));
    EXPECT_EQ(s.at(24, 70).ch, 0xba);
}

TEST(Screen, ScrollMovesTheRectangleAndBlanksWhatComesIn) {
    struct Case {
        int n;
        const char* rows;   // rows 2..5 of column 5 afterwards; rows 1 and 6 stay
    };
    // A positive n moves the text up and a negative one down. From "ABCD", 1 gives "BCD " and -3
    // gives "   A". Zero blanks the whole rectangle, and so does any count at or beyond its height
    // of 4.
    const Case cases[] = {{1, "BCD "}, {2, "CD  "}, {-1, " ABC"}, {-3, "   A"}, {0, "    "}, {4, "    "}, {-9, "    "}};
    for (const Case& c : cases) {
        Screen s;
        // Row 1 gets '@', rows 2 to 5 get 'A' to 'D' and row 6 gets 'E', in columns 4 to 6. Only
        // column 5 of rows 2 to 5 is scrolled, so the neighbours show any spill.
        for (int r = 1; r <= 6; ++r) s.say(r, 4, std::string(3, static_cast<char>('A' + r - 2)));
        s.scroll(2, 5, 5, 5, c.n);
        std::string got;
        for (int r = 2; r <= 5; ++r) got += static_cast<char>(s.at(r, 5).ch);
        EXPECT_EQ(got, c.rows) << "n=" << c.n;
        EXPECT_EQ(s.text(1, 4, 3), "@@@") << "n=" << c.n;
        EXPECT_EQ(s.text(6, 4, 3), "EEE") << "n=" << c.n;
        EXPECT_EQ(s.text(3, 4, 1), std::string(1, static_cast<char>('A' + 1))) << "column outside stays";
    }
}

TEST(Screen, SavedRegionComesBackWhereItWas) {
    Screen s;
    s.say(10, 0, std::string(80, 'x'), 0x1E);
    // Both corners are inclusive: columns 5 to 8 are four cells, which come back as "xxxx" between
    // the y's, with their own attribute. The blank cells of rows 9 and 11 belong to the region
    // too.
    const rt::Region g = s.save(9, 5, 11, 8);
    s.clear();
    s.say(10, 0, std::string(80, 'y'));
    s.restore(g);
    EXPECT_EQ(s.text(10, 3, 7), "yyxxxxy");
    EXPECT_EQ(s.at(10, 5).attr, 0x1E);
    EXPECT_EQ(s.at(10, 4).attr, 0x07);
    EXPECT_EQ(s.text(9, 4, 6), "      ");

    const rt::Region whole = s.save();
    s.clear();
    s.restore(whole);
    EXPECT_EQ(s.text(10, 3, 7), "yyxxxxy");
}

TEST(Screen, ClearBlanksInTheStandardColourAndHomesTheCursor) {
    Screen s;
    s.say(24, 70, "end");
    s.set_color("W+/B");
    s.clear();
    EXPECT_EQ(s.at(24, 70), (rt::Cell{' ', 0x1F}));
    EXPECT_EQ(s.row(), 0);
    EXPECT_EQ(s.col(), 0);
}

// A run of characters is the same as putting them one by one: cut at both
// edges, out-of-screen rows ignored.
TEST(Screen, ARunOfCharactersIsCutAtTheEdgesLikeSinglePuts) {
    const std::string text = "ABCDEFGHIJ";
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    struct Case { int row, col; };
    // At column -4 the run loses "ABCD" and starts with E at column 0. Three columns from the
    // right edge only "ABC" fits. At -20 the ten characters end before the screen begins.
    const Case cases[] = {{0, 0}, {3, -4}, {7, rt::COLS - 3}, {24, 35}, {-1, 0}, {rt::ROWS, 0}, {5, rt::COLS}, {6, -20}};
    for (const Case& c : cases) {
        rt::Screen runs, puts;
        runs.put_run(c.row, c.col, p, int(text.size()), 0x1e);
        for (int i = 0; i < int(text.size()); ++i) puts.put(c.row, c.col + i, p[i], 0x1e);
        for (int r = 0; r < rt::ROWS; ++r)
            for (int col = 0; col < rt::COLS; ++col)
                ASSERT_EQ(runs.at(r, col), puts.at(r, col)) << c.row << "," << c.col << " at " << r << "," << col;
    }
}

TEST(Screen, VersionCountsChanges) {
    Screen s;
    const uint64_t v = s.version();
    s.say(0, 0, "a");
    EXPECT_GT(s.version(), v);
}

// The row written last, which a terminal of 24 rows follows: writing sets
// it, moving the cursor, scrolling and blanking do not, a clear forgets it.
TEST(Screen, LastRowIsTheRowWrittenLast) {
    Screen s;
    // -1 stands for no row written yet, and a clear goes back to it.
    EXPECT_EQ(s.last_row(), -1);
    s.say(24, 0, "status");
    EXPECT_EQ(s.last_row(), 24);
    s.set_cursor(3, 0);
    s.scroll(0, 0, 24, 79, 1);
    s.clear_region(0, 0, 24, 79);
    EXPECT_EQ(s.last_row(), 24);
    s.put(7, 1, 'x', 0x07);
    EXPECT_EQ(s.last_row(), 7);
    const uint8_t run[] = {'a', 'b', 'c'};
    s.put_run(24, 10, run, 3, 0x07);
    EXPECT_EQ(s.last_row(), 24) << "a run of characters is writing too";
    s.put(7, 1, 'x', 0x07);
    s.box(2, 2, 20, 40, rt::Frame::Single);
    EXPECT_EQ(s.last_row(), 20) << "the bottom corner is written last";
    s.clear();
    EXPECT_EQ(s.last_row(), -1);
}

TEST(Colors, PairsAndStrings) {
    struct Case {
        const char* pair;
        Attr attr;
    };
    // The foreground fills the low four bits and the background the next three; + adds 8 and *
    // adds 0x80. GR+/B is 2 + 4 + 8 = 0x0E over blue 1, so 0x1E. The order of letters, the case
    // and spaces make no difference, and * on either side sets the same bit. A missing or unknown
    // colour counts as black.
    const Case cases[] = {
        {"W/N", 0x07},  {"N/W", 0x70},  {"W+/N", 0x0F},  {"N*/W", 0xF0},  {"W*/N", 0x87},
        {"GR+/B", 0x1E}, {"RG+/B", 0x1E}, {"+GR/B", 0x1E}, {"BG/R", 0x43},  {"GB/R", 0x43},
        {"RB/G", 0x25}, {"BR/G", 0x25}, {"B/N", 0x01},   {"G/N", 0x02},   {"R/N", 0x04},
        {"w/n", 0x07},  {"W", 0x07},    {"/W", 0x70},    {"N/W*", 0xF0},  {" W / B ", 0x17},
        {"Q/W", 0x70},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::parse_pair(c.pair), c.attr) << c.pair;

    struct ColorCase {
        const char* text;
        Attr standard, enhanced;
    };
    // The first pair is the standard colour and the second the enhanced one; later pairs are
    // ignored. An empty or absent pair falls back to its own default, 0x07 or 0x70, so ",W/R"
    // gives 0x07 and 0x47.
    const ColorCase strings[] = {
        {"W/N,N/W", 0x07, 0x70},   {"N/W,W/N", 0x70, 0x07}, {"W/N*,N*/W", 0x87, 0xF0},
        {"N/W*,W*/N", 0xF0, 0x87}, {"W+/B", 0x1F, 0x70},    {"", 0x07, 0x70},
        {",W/R", 0x07, 0x47},      {"G/N,", 0x02, 0x70},     {"W/N,N/W,W/N,N/N,W/N", 0x07, 0x70},
    };
    for (const ColorCase& c : strings) {
        const rt::Colors got = rt::parse_colors(c.text);
        EXPECT_EQ(got.standard, c.standard) << c.text;
        EXPECT_EQ(got.enhanced, c.enhanced) << c.text;
    }
}

TEST(Cp437, EveryByteSurvivesUtf8AndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string u = rt::cp437_to_utf8(all);
    // The string begins with byte 0, which must come back as 0 and not as a space, although
    // cp437_to_unicode() shows it as a blank.
    EXPECT_EQ(rt::utf8_to_cp437(u), all);
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(rt::utf8_to_cp437(rt::cp437_to_utf8(one)), one) << b;
    }
}

TEST(Cp437, GlyphsOfTheScreen) {
    struct Case {
        uint8_t b;
        char32_t u;
    };
    // Bytes below 0x20 are pictures here, not control characters: 0x1B is a left arrow, not
    // Escape. Byte 0 shows as a space, and 0xFF is the no-break space.
    const Case cases[] = {
        {0, U' '},         {1, U'\u263A'},    {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x18, U'\u2191'},
        {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {'A', U'A'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xB9, U'\u2563'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCC, U'\u2560'}, {0xCD, U'\u2550'},
        {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
        {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(rt::cp437_to_unicode(c.b)), static_cast<uint32_t>(c.u)) << int(c.b);
    EXPECT_EQ(rt::cp437_to_utf8("\xb9 MAIN MENU \xcc"), "\u2563 MAIN MENU \u2560");
    EXPECT_EQ(rt::cp437_to_utf8("\x11\xc4\xd9"), "\u25C4\u2500\u2518");
}

TEST(Cp437, TextWithoutACodePageByteBecomesQuestionMarks) {
    // The three UTF-8 bytes of one character give one question mark, not three.
    EXPECT_EQ(rt::utf8_to_cp437("a\u20ACb"), "a?b");          // the euro sign
    // 0xff can't occur in UTF-8, and 0xc3 opens a sequence whose second byte is absent, so each
    // gives its own question mark.
    EXPECT_EQ(rt::utf8_to_cp437("x\xff\xc3"), "x??");         // not UTF-8, cut short
    EXPECT_EQ(rt::utf8_to_cp437("\r\n\t"), "\r\n\t");         // control characters stay
    EXPECT_EQ(rt::utf8_to_cp437("caf\u00e9"), "caf\x82");
}

}  // namespace
