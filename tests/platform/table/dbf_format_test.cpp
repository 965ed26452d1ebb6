// Field texts of the data file: numbers as "%*.*f" would write them, dates
// as YYYYMMDD.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/date.h"
#include "platform/table/dbf_format.h"

namespace {

// The stored text by the book: printf's rounding, no sign on a value that
// rounds to zero, asterisks when the text is wider than the field.
std::string by_printf(double v, int len, int dec) {
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, v);
    if (std::strchr(buf, '-') && std::strspn(buf, " -0.") == size_t(n)) n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, 0.0);
    if (n > len) return std::string(size_t(len), '*');
    return buf;
}

std::string encoded(double v, int len, int dec) {
    std::string out(size_t(len), '?');
    rt::dbf::encode_number(v, out.data(), len, dec);
    return out;
}

TEST(DbfFormat, NumbersAreStoredAsPrintfWritesThem) {
    const double values[] = {0,       -0.0,     1,        -1,      7,       12,        99,        100,
                             -99,     123456,   -123456,  0.5,     -0.5,    1.5,       2.5,       0.25,
                             1234.5,  -3.25,    0.1,      0.7,     2.675,   1.005,     -0.004,    0.004,
                             -0.005,  1e-7,     999.995,  12.345,  1e14,    -1e14,     1e15 + 1,  123456789012.5,
                             1e17,    4503599627370495.0, 4503599627370497.0, 1125899906842623.75, 65535, 1e19};
    for (double v : values) {
        for (int len = 1; len <= 20; ++len) {
            for (int dec = 0; dec <= std::max(0, len - 2); ++dec)
                EXPECT_EQ(encoded(v, len, dec), by_printf(v, len, dec)) << v << " in " << len << "." << dec;
        }
    }
    // Every cent of a range, as a pay field holds them.
    for (int c = -20000; c <= 20000; c += 7) {
        const double v = c / 100.0;
        EXPECT_EQ(encoded(v, 9, 2), by_printf(v, 9, 2)) << v;
        EXPECT_EQ(encoded(v, 6, 0), by_printf(v, 6, 0)) << v;
    }
}

TEST(DbfFormat, DatesAreEightDigitsAndBlankIsEightSpaces) {
    EXPECT_EQ(rt::Date::from_ymd(1993, 3, 5).dtos(), "19930305");
    EXPECT_EQ(rt::Date::from_ymd(2026, 12, 31).dtos(), "20261231");
    EXPECT_EQ(rt::Date::from_ymd(999, 1, 1).dtos(), "09990101");
    EXPECT_EQ(rt::Date().dtos(), "        ");
}

// Written through the encoder that keeps the months of the dates before
// as Date::dtos() writes them: every day of a long stretch in order, the
// same days out of order, and the days where months, leap years and the
// calendar's ends lie.
TEST(DbfFormat, DatesThroughTheMonthsKeptAreWhatDtosWrites) {
    rt::dbf::DateEncoder in_order, jumping;
    auto kept = [](rt::dbf::DateEncoder& e, const rt::Date& d) {
        std::string out(8, '?');
        e.encode(d, out.data());
        return out;
    };
    const rt::Date first = rt::Date::from_ymd(1895, 1, 1), last = rt::Date::from_ymd(2105, 12, 31);
    for (rt::Date d = first; d <= last; d = d + 1) {
        ASSERT_EQ(kept(in_order, d), d.dtos()) << d.days();
        // Back and forth: a month before, the blank date, a year on.
        for (const rt::Date& e : {d - 31, rt::Date(), d + 366, d}) ASSERT_EQ(kept(jumping, e), e.dtos()) << e.days();
    }
    struct Case { rt::Date d; const char* text; };
    const Case cases[] = {
        {rt::Date::from_ymd(1, 1, 1), "00010101"},        {rt::Date::from_ymd(9999, 12, 31), "99991231"},
        {rt::Date::from_ymd(1600, 2, 29), "16000229"},    {rt::Date::from_ymd(1700, 2, 28), "17000228"},
        {rt::Date::from_ymd(1700, 3, 1), "17000301"},     {rt::Date::from_ymd(1900, 3, 1), "19000301"},
        {rt::Date::from_ymd(2000, 2, 29), "20000229"},    {rt::Date::from_ymd(2100, 3, 1), "21000301"},
        {rt::Date::from_ymd(2400, 2, 29), "24000229"},    {rt::Date::from_ymd(1999, 12, 31), "19991231"},
        {rt::Date(), "        "},
    };
    rt::dbf::DateEncoder e;
    for (const auto& c : cases) {
        EXPECT_EQ(c.d.dtos(), c.text);
        EXPECT_EQ(kept(e, c.d), c.text);
        EXPECT_EQ(kept(e, c.d + 1), (c.d + 1).dtos());   // the day after, inside the month kept or not
    }
}

}  // namespace
