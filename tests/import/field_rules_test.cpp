// The rules that turn registry text into field values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/announcement.h"
#include "platform/core/date.h"

namespace plavik {
namespace {

TEST(Grades, EachRule) {
    struct Case { const char* text; bool graded; int g1, g2; };
    // Without a slash the one grade fills both ends of the range, as 12 and 12 for "GS-0301-12".
    // With several slashes the numbers on either side of the last one count, so 7/9/11 gives 9 and
    // 11.
    const Case cases[] = {
        {"GS-0301-09/12", true, 9, 12},
        {"GS-0343-11/12", true, 11, 12},
        {"GS-0318-5/7  ", true, 5, 7},
        {"GS-0301-12/13", true, 12, 13},
        {"GS-0301-12   ", true, 12, 12},
        {"WG-4749-08   ", true, 8, 8},
        {"GS-1102-7/9/11", true, 9, 11},      // the last "/" counts
        {"/12          ", true, 0, 12},       // nothing before the slash
        {"SES          ", false, 0, 0},
        {"             ", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at 0, so the ungraded rows also prove that no stray number is left in them.
        int g1 = 0, g2 = 0;
        EXPECT_EQ(grades_from(c.text, g1, g2), c.graded) << c.text;
        EXPECT_EQ(g1, c.g1) << c.text;
        EXPECT_EQ(g2, c.g2) << c.text;
    }
}

TEST(Openings, NumberFromColumn69) {
    // Columns count from 1, so 68 filler characters put the first character of the tail in column
    // 69.
    const std::string lead(68, 'x');
    struct Case { std::string tail; int n; };
    // A count that is blank, zero, a word or as large as 150 comes out as 99, and text after the
    // number is ignored.
    const Case cases[] = {
        {"  3", 3}, {" 12", 12}, {"7 POSITIONS", 7}, {"MANY", 99}, {"", 99},
        {"  0", 99}, {"   ", 99}, {"150", 99},
    };
    for (const Case& c : cases) EXPECT_EQ(openings_from(lead + c.tail), c.n) << "[" << c.tail << "]";
    EXPECT_EQ(openings_from("short line"), 99);
    // Digits before column 69 belong to the area, not the count.
    EXPECT_EQ(openings_from(std::string(66, ' ') + "45"), 99);
}

TEST(RegistryDates, TwoDigitYears) {
    struct Case { const char* text; int y, m, d; };
    // The century turns at 80: year 80 becomes 1980, while 79 becomes 2079.
    const Case cases[] = {
        {"01/09/26", 2026, 1, 9}, {"12/31/99", 1999, 12, 31}, {"03/05/80", 1980, 3, 5},
        {"02/29/24", 2024, 2, 29}, {"06/15/79", 2079, 6, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(registry_date(c.text), rt::Date::from_ymd(c.y, c.m, c.d)) << c.text;
    EXPECT_TRUE(registry_date("        ").blank());
    // A well-formed text that names no real day gives a blank date, not the nearest valid one.
    EXPECT_TRUE(registry_date("02/30/26").blank());

    // Where registry_date gives a blank, closing_date gives 1 January 1999, so a closing date is
    // filled even for "OPEN" or a month 13.
    EXPECT_EQ(closing_date("        "), rt::Date::from_ymd(1999, 1, 1));
    EXPECT_EQ(closing_date("OPEN"), rt::Date::from_ymd(1999, 1, 1));
    EXPECT_EQ(closing_date("13/01/26"), rt::Date::from_ymd(1999, 1, 1));
    EXPECT_EQ(closing_date("03/01/26"), rt::Date::from_ymd(2026, 3, 1));
}

// Dates in the registry's own MM/DD/YY are read straight from their digits;
// every text reads as the general date reading (ctod, pivot 80) reads it:
// each month and day from 00 to 32 in the years around the pivot, and
// texts of other shapes.
TEST(RegistryDates, ReadAsTheGeneralDateReadingReadsThem) {
    auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    std::vector<std::string> texts = {"1/9/26  ", " 01/09/26", "01-09-26", "01/09/2026", "01/09/2", "01/0x/26",
                                      "0a/09/26", "01/09/26 ", "01.09.26", "  /  /  ", "        ", "", "01/09/-6"};
    for (int y : {0, 1, 24, 79, 80, 81, 99})
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d) texts.push_back(two(m) + "/" + two(d) + "/" + two(y));
    for (const std::string& t : texts) EXPECT_EQ(registry_date(t), rt::ctod(t, 80)) << "[" << t << "]";
}

TEST(Management, KeywordsAreCaseSensitive) {
    const char* yes[] = {"SUPERVISORY HYDROLOGIST", "NURSE (MANAGER)", "SUPR CLERK", "MGMT ANALYST",
                         "PROGRAM MANAGER", "DIRECTOR", "SUPV ACCOUNTANT", "ASST DIR. OF X",
                         "PROJECT COORDINATOR", "CHIEF, BRANCH", "TEAM LEADER", "POLICE OFFICER",
                         "EEO ADVISOR", "SAFETY OFFCR", "(MAN)"};
    for (const char* t : yes) EXPECT_TRUE(management_title(t)) << t;
    // Near misses of the accepted words: SUPPLY beside SUPR and SUPV, DIRECT beside DIRECTOR,
    // COORD beside COORDINATOR, and MANAGER in small letters.
    const char* no[] = {"Office manager trainee", "SUPPLY TECHNICIAN", "DIRECT HIRE CLERK", "PARK RANGER",
                        "COORD", ""};
    for (const char* t : no) EXPECT_FALSE(management_title(t)) << t;
}

// Every word at every place of a title's 38 columns, also across the
// places the title is searched 16 at a time, and near misses at every
// place; a text longer than a title reads the same.
TEST(Management, WordsAtEveryPlace) {
    const char* words[] = {"SUPR", "SUPER", "MGMT", "(MAN", "MANAGER", "DIRECTOR", "SUPV",
                           "DIR.", "COORDI", "CHIEF", "LEADER", "OFFICER", "ADVISOR", "OFFCR"};
    const char* misses[] = {"SUPP", "MGM", "(MA", "MAN", "DIRT", "COORD", "CHIE", "LEADE", "OFFIC", "ADVIS", "OFFC",
                            "Supr", "S UPR", "SU"};
    for (size_t width : {size_t(38), size_t(70)}) {
        for (const char* w : words) {
            for (size_t at = 0; at + std::string(w).size() <= width; ++at) {
                std::string t(width, 'X');
                t.replace(at, std::string(w).size(), w);
                EXPECT_TRUE(management_title(t)) << t;
                EXPECT_TRUE(management_title(t.substr(0, at + std::string(w).size()))) << t;
            }
        }
        for (const char* w : misses) {
            for (size_t at = 0; at + std::string(w).size() <= width; ++at) {
                std::string t(width, 'X');
                t.replace(at, std::string(w).size(), w);
                EXPECT_FALSE(management_title(t)) << t;
            }
        }
    }
}

// On a title line only the title's 38 columns count: a word that runs past
// them, or stands after them, does not; short lines and long ones alike.
TEST(Management, TitleLineReadsOnlyTheTitle) {
    const std::string dates = "   GS-0301-09/12 12/12/25 03/01/26";
    for (const char* w : {"SUPR", "MANAGER", "OFFCR", "(MAN"}) {
        const size_t n = std::string(w).size();
        for (size_t at = 0; at + n <= 50; ++at) {
            std::string title(50, 'X');
            title.replace(at, n, w);
            const bool inside = at + n <= 38;
            for (const std::string& line : {title.substr(0, at + n), title, title + dates})
                EXPECT_EQ(management_title_line(line), inside) << line;
        }
    }
    EXPECT_FALSE(management_title_line(""));
}

// Dates read again read the same: many different texts, each read twice
// and in another order the second time.
TEST(RegistryDates, ReadAgainReadTheSame) {
    auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    std::vector<std::string> texts = {"OPEN    ", "  /  /  ", "        "};
    for (int y : {0, 26, 80, 99})
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d) texts.push_back(two(m) + "/" + two(d) + "/" + two(y));
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& t = texts[pass == 0 ? i : (i * 7919) % texts.size()];
            EXPECT_EQ(registry_date(t), rt::ctod(t, 80)) << "[" << t << "] pass " << pass;
        }
    }
}

TEST(CityLine, Rearrangement) {
    struct Case { const char* in; const char* out; };
    // The line is rearranged only when state and ZIP stand together. The usual gap before the ZIP
    // is five blanks, and the result is held to 28 characters. "COLORADO SPRINGS, CO" takes 20 and
    // the ZIP 5, so 3 blanks remain. A trailing F or R, with or without a digit, is dropped only
    // after a ZIP, which is why "ANN ARBOR" keeps its last letter.
    const Case cases[] = {
        {"DENVER CO80202", "DENVER, CO     80202"},
        {"AUSTIN TX78701 F", "AUSTIN, TX     78701"},
        {"AUSTIN TX78701 R   ", "AUSTIN, TX     78701"},
        {"AUSTIN TX78701F", "AUSTIN, TX     78701"},
        {"SEATTLE WA98104 F2", "SEATTLE, WA     98104"},
        {"SEATTLE WA98104R2", "SEATTLE, WA     98104"},
        {"WASHINGTON DC", "WASHINGTON DC"},
        {"DENVER CO 80202", "DENVER CO 80202"},            // ZIP apart: left as it is
        {"SALT LAKE CITY UT84101", "SALT LAKE CITY, UT     84101"},
        {"COLORADO SPRINGS CO80914", "COLORADO SPRINGS, CO   80914"},   // gap shrinks to fit 28
        {"COLORADO SPRINGS XY12345678", "COLORADO SPRINGS, XY12345678"},  // no room: no gap
        {"CO80202", ", CO     80202"},
        {"PO BOX 25007", "PO BOX 25007"},
        {"ANN ARBOR", "ANN ARBOR"},                          // a word ending in R keeps it
        {"DOVER", "DOVER"},
        {"ATTN: DIRECTOR", "ATTN: DIRECTOR"},
        {"DENVER CO80202F", "DENVER, CO     80202"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(city_line(c.in), c.out) << c.in;
    // The city name alone already fills 28 characters, so this checks only that the limit holds
    // when there is no room for state and ZIP.
    EXPECT_LE(city_line("A VERY LONG CITY NAME INDEED XY12345").size(), 28u);
}

TEST(Columns, BeyondTheLineIsEmpty) {
    // Both bounds count from 1 and are inclusive, so 2 to 4 is "BCD". A range running past the end
    // is cut short instead of failing.
    EXPECT_EQ(cols("ABCDEF", 2, 4), "BCD");
    EXPECT_EQ(cols("ABCDEF", 5, 40), "EF");
    EXPECT_EQ(cols("ABC", 4, 9), "");
    EXPECT_EQ(cols_from("ABCDEF", 6), "F");
    EXPECT_EQ(cols_from("ABCDEF", 7), "");
    // Five dashes must begin in the first column; four, or five after a blank, do not separate.
    EXPECT_TRUE(is_separator("-----"));
    EXPECT_FALSE(is_separator("----"));
    EXPECT_FALSE(is_separator(" -----"));
    // The parenthesis has to stand in column 4; one more blank moves it to column 5 and the line
    // no longer counts.
    EXPECT_TRUE(is_phone_line("   (303)"));
    EXPECT_FALSE(is_phone_line("    (303)"));
    EXPECT_TRUE(is_blank("   "));
    // Only spaces make a line blank, so a tab counts as content.
    EXPECT_FALSE(is_blank(" \t "));
}

}  // namespace
}  // namespace plavik
