// The message line, the yes/no question, the entry wrapper and the text helpers.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "app/app_fixture.h"
#include "platform/screen/color.h"
#include "platform/ui/picture.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

using Shared = AppTest;

// Calls the text helpers on plain values without a fixture, and runs the row 23 routines and
// MYREAD on the fixture's screen with scripted keys. Keys are queued before the call under test,
// which takes them as it waits. Where until_script_ends must be true, the routine is still waiting
// when the keys run out, so the screen it painted can be examined before the routine puts it back.
// When the keys suffice, the call returns and the checks look at what it restored.
TEST(TextHelpers, N2CWritesNumbersWithoutBlanksAndNothingElse) {
    struct Case { rt::Value v; std::string want; };
    const std::vector<Case> cases = {
        {rt::Value(5), "5"},
        {rt::Value(-3), "-3"},
        {rt::Value(0), "0"},
        {rt::Value(1234567), "1234567"},
        {rt::Value(12.0), "12"},
        {rt::Value("12"), ""},
        {rt::Value(rt::Date::from_ymd(1993, 3, 5)), ""},
        {rt::Value(true), ""},
        {rt::Value(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(N2C(c.v), c.want) << int(c.v.type());
}

// The width is a minimum: "abc" at width 2 comes back whole, while "ab" at width 5 gains three
// blanks. A caller that needs a fixed column width has to cut the text itself.
TEST(TextHelpers, PadrPadsButNeverCuts) {
    EXPECT_EQ(PADR("abc", 2), "abc");
    EXPECT_EQ(PADR("abc", 3), "abc");
    EXPECT_EQ(PADR("ab", 5), "ab   ");
    EXPECT_EQ(PADR("", 0), "");
    EXPECT_EQ(PADR("", 2), "  ");
}

// A negative number is shown as its value plus 65536: -31744 gives 33792, which is 8400. Small
// numbers keep their leading zeros, so 10 is "000A".
TEST(Hex, Dec2HexGivesFourUpperCaseDigits) {
    struct Case { long n; const char* want; };
    const std::vector<Case> cases = {
        {7181, "1C0D"}, {0, "0000"}, {65535, "FFFF"}, {283, "011B"}, {15104, "3B00"},
        {10, "000A"},
        // Negative key words (scan codes 128 and up) as 16-bit two's complement.
        {-31744, "8400"}, {-1, "FFFF"}, {-32768, "8000"},
    };
    for (const Case& c : cases) EXPECT_EQ(DEC2HEX(c.n), c.want) << c.n;
}

TEST_F(Shared, Line23WritesInTheColourAndSetsNormalAgain) {
    // The row is filled first so that any cell LINE23 fails to overwrite shows an x. "Saving..."
    // takes 9 columns and the other 71 must be blank.
    rt::runtime().screen.say(23, 0, std::string(80, 'x'));
    EXPECT_TRUE(LINE23("Saving...", M_INV));
    EXPECT_EQ(row(23), "Saving..." + std::string(71, ' '));
    EXPECT_EQ(attr(23, 0), rt::parse_pair("N/W"));
    EXPECT_EQ(attr(23, 79), rt::parse_pair("N/W"));   // the whole row blanked in the colour
    // The inverse colour must not stay set, or whatever is written next would come out in it.
    EXPECT_EQ(rt::runtime().screen.colors().standard, rt::parse_pair("W/N"));
}

TEST_F(Shared, MsgBeepsWaitsForAKeyAndRestoresRow23) {
    rt::runtime().screen.say(23, 0, "what was there");
    keys().script("xy");   // the y, a second key, stays unread
    MSG("Illegal selection criterion");
    EXPECT_EQ(row(23).substr(0, 14), "what was there");
    ASSERT_EQ(keys().tones().size(), 1u);
    EXPECT_EQ(keys().tones()[0].hz, 100);
    EXPECT_EQ(keys().tones()[0].ticks, 1);
    EXPECT_EQ(keys().keys_left(), 1u);
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());

    MSG("Illegal selection criterion");   // takes the second key
    // Both scripted keys are used up by now, so this third call finds none and is cut short, which
    // shows that MSG really waits.
    EXPECT_TRUE(until_script_ends([] { MSG("Illegal selection criterion"); }));
}

TEST_F(Shared, MsgShowsTheTextAndThePrompt) {
    struct Case { std::string text, want; };
    const std::vector<Case> cases = {
        {"That file does not exist", "That file does not exist.  Hit any key to continue..."},
        {"", "Hit any key to continue..."},
    };
    for (const Case& c : cases) {
        // No key is scripted, so MSG is stopped while it waits and row 23 still holds the message.
        // An empty text drops the full stop and the two blanks as well, leaving the prompt at
        // column 0.
        EXPECT_TRUE(until_script_ends([&] { MSG(c.text); }));
        EXPECT_EQ(rt::rtrim(row(23)), c.want);
        EXPECT_EQ(attr(23, 0), rt::parse_pair("N/W"));
        EXPECT_TRUE(rt::runtime().screen.cursor_shown());
    }
}

TEST_F(Shared, GetynAsksWithTheFieldAfterTheQuestion) {
    rt::runtime().set.confirm = true;
    rt::runtime().screen.say(23, 0, "before");
    EXPECT_TRUE(until_script_ends([] { GETYN("Would you like to create the jobs database"); }));
    EXPECT_EQ(rt::rtrim(row(23)), "Would you like to create the jobs database (Y/N)?  Y");
    // The question has 42 characters, " (Y/N)?" brings it to 49, and two blanks put the
    // one-character answer at column 51.
    EXPECT_EQ(at(23, 51, 1), "Y");
    EXPECT_EQ(attr(23, 0), rt::parse_pair("N/W"));
    EXPECT_EQ(attr(23, 51), rt::parse_colors(M_FLASH2).enhanced);
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());   // the cursor stays hidden at the answer
    // The scoreboard is off only while the question stands; GetynAnswers checks that it is on
    // again after each answer.
    EXPECT_FALSE(rt::runtime().set.scoreboard);
    EXPECT_EQ(keys().tones().size(), 1u);
}

TEST_F(Shared, GetynAnswers) {
    struct Case { const char* name; const char* keys; bool want; };
    const std::vector<Case> cases = {
        {"Enter keeps yes", "{Enter}", true},
        {"Esc keeps yes", "{Esc}", true},
        {"N then Enter", "N{Enter}", false},
        {"n then Enter", "n{Enter}", false},
        {"N then Esc drops the edit", "N{Esc}", true},
        {"Y then Enter", "Y{Enter}", true},
    };
    rt::runtime().set.confirm = true;   // as the program runs: a full field waits for Enter
    for (const Case& c : cases) {
        // Row 23 is written anew in each pass, so every answer, Esc included, has to put the line
        // back by itself.
        rt::runtime().screen.say(23, 0, "kept line");
        keys().script(c.keys);
        // The answer starts as yes, which is why a bare Enter or Esc gives true. "N{Esc}" also
        // gives true, because Esc discards the typed N.
        EXPECT_EQ(GETYN("Abort"), c.want) << c.name;
        EXPECT_EQ(row(23).substr(0, 9), "kept line") << c.name;
        EXPECT_TRUE(rt::runtime().set.scoreboard) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Shared, MyreadShowsTheCursorOnlyWhileReading) {
    std::string name = "AB  ";
    rt::get(5, 0, name);
    bool shown_inside = false;
    // The handler runs while MYREAD is waiting for keys, the one moment at which the cursor should
    // be visible. Checking after the return could not show this.
    rt::set_key(rt::K::F11, [&] { shown_inside = rt::runtime().screen.cursor_shown(); });
    keys().script("{F11}XY{Enter}");
    EXPECT_EQ(MYREAD(), rt::K::ENTER);
    EXPECT_TRUE(shown_inside);
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());
    EXPECT_EQ(name.substr(0, 2), "XY");
    // The fields were cleared: a second read has nothing to edit and asks for no key.
    EXPECT_NO_THROW(MYREAD());
}

TEST_F(Shared, DummyIsTheBeep) {
    DUMMY();
    ASSERT_EQ(keys().tones().size(), 1u);
    EXPECT_EQ(keys().tones()[0].hz, 100);
    EXPECT_EQ(keys().tones()[0].ticks, 1);
}

}  // namespace
}  // namespace plavik::test
