// STR() and TRANSFORM() as the screens and reports use them.
#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/ui/picture.h"

namespace {

// Compares the text that str and transform make of numbers, strings, logicals and dates with
// tables of expected results, then checks the small text helpers. The functions are called
// directly with their values, so no screen or keys are needed. Blanks count in each expected
// string, because alignment and width are part of the result.
TEST(Str, RightAlignedRoundedOrAsterisks) {
    struct Case { double n; int width, dec; const char* want; };
    // The width includes the sign and the decimal point: -100 needs four columns, so width 3 gives
    // three asterisks.
    const std::vector<Case> cases = {
        {5, 10, 0, "         5"},
        {-3, 10, 0, "        -3"},
        {15104, 10, 0, "     15104"},
        {3.14159, 6, 2, "  3.14"},
        {2.5, 3, 0, "  3"},          // halves away from zero
        {-2.5, 3, 0, " -3"},
        {12345, 4, 0, "****"},       // too wide
        {-100, 3, 0, "***"},
        {-0.001, 5, 2, " 0.00"},     // no minus zero
        {42, 2, 0, "42"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::str(c.n, c.width, c.dec), c.want) << c.n << "," << c.width;
}

TEST(Transform, PicturesOfTheProgram) {
    const rt::Value d = rt::Value(rt::Date::from_ymd(1993, 3, 5));
    // Exactly 80 characters: @S60 has to cut it, while @s80 lets it through whole.
    const std::string long_text = "at&f e0 v1" + std::string(70, 'x');
    struct Case { rt::Value v; std::string picture, want; };
    // For numbers the picture's length is the width, and a comma with no digit before it turns
    // into a blank: 5 in "9,999" gives four blanks and the 5. A row of "!" also sets the length,
    // padding "ab" to three and cutting "fc" to one, while "@!" keeps the length. An empty picture
    // gives numbers ten columns and logicals T or F instead of Y or N.
    const std::vector<Case> cases = {
        {rt::Value(5), "9999", "   5"},
        {rt::Value(12345), "9999", "****"},
        {rt::Value(7), "99", " 7"},
        {rt::Value(0), "99", " 0"},
        {rt::Value(3), "9", "3"},
        {rt::Value(2400), "99999", " 2400"},
        {rt::Value(1234.5), "9,999.99", "1,234.50"},
        {rt::Value(5), "9,999", "    5"},
        {rt::Value("abc"), "@!", "ABC"},
        {rt::Value("3f8"), "!!!", "3F8"},
        {rt::Value("ab"), "!!!", "AB "},
        {rt::Value("fc"), "!", "F"},
        {rt::Value(long_text), "@S60@!", rt::upper(long_text.substr(0, 60))},
        {rt::Value(long_text), "@!@s80", rt::upper(long_text)},
        {rt::Value(true), "Y", "Y"},
        {rt::Value(false), "Y", "N"},
        {rt::Value(true), "", "T"},
        {rt::Value(false), "", "F"},
        {d, "", "03/05/93"},
        {rt::Value(rt::Date()), "", "  /  /  "},
        {rt::Value(1016), "", "      1016"},
        {rt::Value("as is"), "", "as is"},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::transform(c.v, c.picture), c.want) << c.picture;
}

TEST(TextHelpers, UpperAndTrims) {
    EXPECT_EQ(rt::upper("wao.txt 1a\x82"), "WAO.TXT 1A\x82");   // letters a-z only
    EXPECT_EQ(rt::trim("  a b  "), "a b");
    EXPECT_EQ(rt::rtrim("  a b  "), "  a b");
    EXPECT_EQ(rt::ltrim("  a b  "), "a b  ");
    // With nothing but blanks there is no first or last character to keep, and the result is
    // empty.
    EXPECT_EQ(rt::trim("    "), "");
}

}  // namespace
