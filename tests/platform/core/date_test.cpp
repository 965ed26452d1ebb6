// Calendar dates: day numbers, the calendar's leap and century years, the
// dBASE range 0001-01-01 .. 9999-12-31, the text forms and the blank date.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/date.h"

namespace plavik::test {
namespace {

using rt::Date;

// Day numbers count from 0001-01-01 as day 1 (the proleptic Gregorian
// ordinal); the expected numbers were taken from another calendar library.
TEST(Date, DaysMdyAndDtosAgreeOverLeapAndCenturyYears) {
    struct Case {
        int y, m, d;
        int32_t days;   // 0: no such day, the blank date
        const char* mdy;
        const char* dtos;
    };
    const Case cases[] = {
        {1, 1, 1, 1, "01/01/01", "00010101"},                 // the first day of the range
        {9999, 12, 31, 3652059, "12/31/99", "99991231"},      // its last
        {1600, 2, 29, 584082, "02/29/00", "16000229"},        // divisible by 400: a leap year
        {1900, 2, 28, 693654, "02/28/00", "19000228"},
        {1900, 2, 29, 0, "  /  /  ", "        "},             // a century year: no leap day
        {1900, 3, 1, 693655, "03/01/00", "19000301"},
        {1899, 12, 31, 693595, "12/31/99", "18991231"},
        {1970, 1, 1, 719163, "01/01/70", "19700101"},
        {1993, 3, 5, 727627, "03/05/93", "19930305"},
        {1993, 2, 29, 0, "  /  /  ", "        "},             // not a leap year
        {1996, 2, 29, 728718, "02/29/96", "19960229"},        // divisible by 4
        {1999, 12, 31, 730119, "12/31/99", "19991231"},
        {2000, 2, 29, 730179, "02/29/00", "20000229"},        // divisible by 400
        {2000, 3, 1, 730180, "03/01/00", "20000301"},
        {2026, 12, 31, 739981, "12/31/26", "20261231"},
        {2079, 12, 31, 759339, "12/31/79", "20791231"},
        {2100, 2, 29, 0, "  /  /  ", "        "},
        {2100, 3, 1, 766704, "03/01/00", "21000301"},
        {2400, 2, 29, 876276, "02/29/00", "24000229"},
        {0, 12, 31, 0, "  /  /  ", "        "},               // before the range
        {10000, 1, 1, 0, "  /  /  ", "        "},             // after it
        {1993, 4, 31, 0, "  /  /  ", "        "},
        {1993, 0, 1, 0, "  /  /  ", "        "},
        {1993, 13, 1, 0, "  /  /  ", "        "},
        {1993, 257, 1, 0, "  /  /  ", "        "},            // no month wraps round a byte
        {1993, 1, 0, 0, "  /  /  ", "        "},
        {1993, 1, 32, 0, "  /  /  ", "        "},
        {1993, 1, 257, 0, "  /  /  ", "        "},
        {1993, -1, 1, 0, "  /  /  ", "        "},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d);
        const Date d = Date::from_ymd(c.y, c.m, c.d);
        EXPECT_EQ(d.days(), c.days) << what;
        EXPECT_EQ(d.blank(), c.days == 0) << what;
        EXPECT_EQ(d.mdy(), c.mdy) << what;
        EXPECT_EQ(d.dtos(), c.dtos) << what;
        if (c.days == 0) continue;
        EXPECT_EQ(d.year(), c.y) << what;
        EXPECT_EQ(d.month(), c.m) << what;
        EXPECT_EQ(d.day(), c.d) << what;
        EXPECT_EQ(Date::from_days(c.days), d) << what;
        EXPECT_EQ(Date::from_dtos(c.dtos), d) << what;
    }
}

TEST(Date, TheBlankDateIsDayZeroAndStaysBlank) {
    const Date blank;
    EXPECT_TRUE(blank.blank());
    EXPECT_FALSE(static_cast<bool>(blank));
    EXPECT_EQ(blank.days(), 0);
    EXPECT_EQ(blank.year(), 0);
    EXPECT_EQ(blank.month(), 0);
    EXPECT_EQ(blank.day(), 0);
    EXPECT_EQ(blank.mdy(), "  /  /  ");
    EXPECT_EQ(blank.dtos(), "        ");
    EXPECT_TRUE((blank + 5).blank());
    EXPECT_TRUE((blank - 5).blank());
    EXPECT_LT(blank, Date::from_ymd(1, 1, 1));   // blanks sort first
    // Out of the range by day number: blank, not another day.
    EXPECT_TRUE(Date::from_days(0).blank());
    EXPECT_TRUE(Date::from_days(-1).blank());
    EXPECT_TRUE(Date::from_days(3652060).blank());
    EXPECT_TRUE((Date::from_ymd(9999, 12, 31) + 1).blank());
    EXPECT_TRUE((Date::from_ymd(1, 1, 1) - 1).blank());
    for (const char* text : {"        ", "1993030", "1993O305", "19930230", "00000101", "19931301", ""})
        EXPECT_TRUE(Date::from_dtos(text).blank()) << '"' << text << '"';
}

// The whole range walked month by month from the first day, by month
// lengths counted here: the first and last day of every month, and every
// day from 1899 to 2101, have the day number, calendar date and text they should.
TEST(Date, TheWholeRangeFollowsTheCalendar) {
    const auto month_length = [](int y, int m) {
        static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 2 && leap ? 29 : len[m - 1];
    };
    int wrong = 0;
    const auto check = [&](int y, int m, int d, int32_t n) {
        const Date date = Date::from_days(n);
        if (wrong < 5 && (date.year() != y || date.month() != m || date.day() != d ||
                          Date::from_ymd(y, m, d) != date || Date::from_dtos(date.dtos()) != date)) {
            ADD_FAILURE() << "day " << n << " is " << date.dtos() << ", want " << y << "-" << m << "-" << d;
            ++wrong;
        }
    };
    int32_t first = 1;   // the day number of the month's first day
    for (int y = 1; y <= 9999; ++y)
        for (int m = 1; m <= 12; ++m) {
            const int len = month_length(y, m);
            const bool every_day = y >= 1899 && y <= 2101;
            for (int d = 1; d <= len; d = every_day || d == len ? d + 1 : len) check(y, m, d, first + d - 1);
            first += len;
        }
    EXPECT_EQ(first, 3652060);
    EXPECT_TRUE(Date::from_days(first).blank());
}

TEST(Date, LeapYearsFollowTheGregorianRule) {
    struct Case { int y; bool leap; };
    const Case cases[] = {{1, false}, {4, true}, {100, false}, {400, true}, {1600, true}, {1700, false},
                          {1800, false}, {1900, false}, {1992, true}, {1993, false}, {1996, true},
                          {2000, true}, {2024, true}, {2100, false}, {2400, true}, {9996, true}, {9999, false}};
    for (const Case& c : cases) EXPECT_EQ(rt::leap_year(c.y), c.leap) << c.y;
}

// Text to date: month/day/year, the two-digit years by the pivot.
TEST(Date, CtodReadsMonthDayYearAndTheTwoDigitYearWindow) {
    struct Case {
        const char* text;
        int pivot;
        const char* dtos;
    };
    const Case cases[] = {
        {"03/05/93", -1, "19930305"},
        {"3/5/93", -1, "19930305"},
        {" 3 / 5 / 93 ", -1, "19930305"},
        {"12/31/1999", -1, "19991231"},
        {"01/01/05", -1, "19050101"},      // without a pivot two digits are 19yy
        {"01/01/05", 80, "20050101"},
        {"01/01/79", 80, "20790101"},
        {"01/01/80", 80, "19800101"},
        {"02/29/00", 80, "20000229"},      // 2000 is a leap year
        {"02/29/00", -1, "        "},      // 1900 is not
        {"02/29/1900", 80, "        "},    // four digits are taken as they stand
        {"12/31/9999", -1, "99991231"},
        {"01/01/0000", -1, "        "},
        {"3-5-93", -1, "19930305"},
        {"3.5.93", -1, "19930305"},
        {"  /  /  ", -1, "        "},      // the blank date's own text
        {"", -1, "        "},
        {"3/5", -1, "        "},
        {"3/5/93/1", -1, "        "},
        {"3/x/93", -1, "        "},
        {"3/5/19930", -1, "        "},
        {"13/01/93", -1, "        "},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::ctod(c.text, c.pivot).dtos(), c.dtos) << '"' << c.text << "\" " << c.pivot;
    EXPECT_EQ(rt::ctod(Date::from_ymd(1993, 3, 5).mdy()), Date::from_ymd(1993, 3, 5));
}

TEST(Date, ArithmeticCrossesMonthsYearsAndLeapDays) {
    const Date feb28 = Date::from_ymd(2000, 2, 28);
    EXPECT_EQ(feb28 + 1, Date::from_ymd(2000, 2, 29));
    EXPECT_EQ(feb28 + 2, Date::from_ymd(2000, 3, 1));
    EXPECT_EQ(Date::from_ymd(1900, 2, 28) + 1, Date::from_ymd(1900, 3, 1));
    EXPECT_EQ(Date::from_ymd(1993, 12, 31) + 1, Date::from_ymd(1994, 1, 1));
    EXPECT_EQ(Date::from_ymd(1994, 1, 1) - 1, Date::from_ymd(1993, 12, 31));
    EXPECT_EQ(Date::from_ymd(2001, 1, 1) - Date::from_ymd(2000, 1, 1), 366);
    EXPECT_EQ(Date::from_ymd(1901, 1, 1) - Date::from_ymd(1900, 1, 1), 365);
    EXPECT_EQ(Date::from_ymd(2401, 1, 1) - Date::from_ymd(2001, 1, 1), 146097);   // 400 years
}

}  // namespace
}  // namespace plavik::test
