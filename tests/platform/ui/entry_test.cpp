// Entry fields and READ: typing into each kind of field, the checks that
// keep the cursor in a field, and moving between fields.
#include <gtest/gtest.h>

#include "screen_at_f12.h"
#include "platform/core/text.h"
#include "platform/screen/color.h"
#include "platform/term/keys.h"
#include "platform/ui/picture.h"
#include "platform/ui/entry.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using rt::Date;

// Fixture for the READ tests. rt::get() places a field tied to a variable of the test, and
// rt::read() then edits the pending fields with the scripted keys and writes the results back into
// those variables. The tests compare the variable, the ending key and the screen, and check that
// no scripted key is left over.
class Entry : public Headless {
protected:
    // Scripts the keys, reads the one pending field and returns the ending key.
    int read_with(const std::string& script) {
        // The keys must be queued before read() starts, because it takes its input from that
        // queue.
        keys().script(script);
        return rt::read();
    }
    // Counts the tones recorded so far, so a test that runs several READs must clear them in
    // between to get a count per case.
    size_t beeps() const { return hb_->tones().size(); }
    std::vector<Seen> seen;
};

TEST_F(Entry, TextFields) {
    // The length of value is the width of the field: "abc  " is five columns wide with two free.
    // end is the key that read() returns.
    struct Case {
        const char* name;
        std::string value, picture;
        std::string keys;
        bool confirm;
        std::string want;
        int end;
    };
    // Inserting into a full field pushes the last character out. With "3E8" and the keys 2f8 the
    // field goes "23E", "2F3", "2F8", so the new value fully replaces the old one. A template
    // shorter than the value limits the edit to its own length: "!!" on "abcdef" lets only two
    // characters change and "cdef" stays. With confirm off, the letter that fills the field ends
    // the READ and is itself the ending key.
    const std::vector<Case> cases = {
        {"Enter keeps it", "abc  ", "", "{Enter}", true, "abc  ", rt::K::ENTER},
        {"typed over", "abc  ", "", "xy{Enter}", true, "xyc  ", rt::K::ENTER},
        {"Ins inserts", "abc  ", "", "{Ins}xy{Enter}", true, "xyabc", rt::K::ENTER},
        {"Ins into a full field: the end falls off", "abcde", "", "{Ins}xy{Enter}", true, "xyabc",
         rt::K::ENTER},
        {"Ins: a full value typed over a full one", "3E8", "!!!", "{Ins}2f8{Enter}", true, "2F8",
         rt::K::ENTER},
        {"End goes past the text", "abc  ", "", "{End}d{Enter}", true, "abcd ", rt::K::ENTER},
        {"Home", "abc  ", "", "{Right*2}{Home}Z{Enter}", true, "Zbc  ", rt::K::ENTER},
        {"Left", "abc  ", "", "{End}{Left}Z{Enter}", true, "abZ  ", rt::K::ENTER},
        {"Backspace", "abc  ", "", "{End}{Backspace}{Enter}", true, "ab   ", rt::K::ENTER},
        {"Del pulls the rest left", "abc  ", "", "{Del}{Enter}", true, "bc   ", rt::K::ENTER},
        {"Ctrl-Y clears to the end", "abc  ", "", "{Right}{Ctrl-Y}{Enter}", true, "a    ", rt::K::ENTER},
        {"@! in capitals", "abc  ", "@!", "{End}d{Enter}", true, "ABCD ", rt::K::ENTER},
        {"@! unchanged is still capitals", "wao.txt", "@!", "{Enter}", true, "WAO.TXT", rt::K::ENTER},
        {"! template", "c", "!", "f{Enter}", true, "F", rt::K::ENTER},
        {"!!! template", "3e8", "!!!", "2f8{Enter}", true, "2F8", rt::K::ENTER},
        {"a template shorter than the value", "abcdef", "!!", "xy{Enter}", true, "XYcdef", rt::K::ENTER},
        {"Esc drops the edit", "abc  ", "", "xy{Esc}", true, "abc  ", rt::K::ESC},
        {"Ctrl-W keeps the edit", "abc  ", "", "xy{Ctrl-W}", true, "xyc  ", rt::K::CTRL_W},
        {"PgDn keeps the edit", "abc  ", "", "xy{PgDn}", true, "xyc  ", rt::K::PGDN},
        {"PgUp keeps the edit", "abc  ", "", "xy{PgUp}", true, "xyc  ", rt::K::PGUP},
        {"full field, confirm off: left", "ab", "", "xy", false, "xy", 'y'},
        {"full field, confirm on: stays", "ab", "", "xyz{Enter}", true, "xy", rt::K::ENTER},
    };
    for (const Case& c : cases) {
        rt::runtime().set.confirm = c.confirm;
        // Ins changes a runtime setting that outlives the READ, so a case that switches it on
        // would otherwise leave the next one inserting.
        rt::runtime().set.insert = false;
        // A fresh copy, since the READ edits the variable in place and the table row must keep its
        // starting value.
        std::string v = c.value;
        rt::get(3, 4, v, c.picture);
        EXPECT_EQ(read_with(c.keys), c.end) << c.name;
        EXPECT_EQ(v, c.want) << c.name;
        // A leftover key would mean the READ ended too early, and it would also be typed into the
        // next case.
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

// A field that replaces: the first character typed blanks the rest of it
// from the cursor on; from then on it is typed over as any field.
TEST_F(Entry, ReplacingFields) {
    struct Case { const char* name; std::string keys; std::string want; };
    // The cursor skips the fixed slashes, so four presses of Right go from the first digit to the
    // first digit of the year, and the 1 blanks only the year after it. In the Backspace row the 2
    // is pulled left up to the slash, giving "2 /31/2026". Backspace already counts as an edit, so
    // the 5 overwrites that 2 and blanks nothing.
    const std::vector<Case> cases = {
        {"a shorter value leaves nothing of the old", "12/31/89{Enter}", "12/31/89  "},
        {"from the cursor on", "{Right*4}1{Enter}", "12/31/1   "},
        {"what was typed is typed over", "1231{Home}0{Enter}", "02/31/    "},
        {"Enter alone keeps it", "{Enter}", "12/31/2026"},
        {"a refused key blanks nothing", "x{Enter}", "12/31/2026"},
        {"after Backspace it is typed over", "{Right}{Backspace}5{Enter}", "5 /31/2026"},
        {"Esc puts the old value back", "0101{Esc}", "12/31/2026"},
    };
    rt::runtime().set.confirm = true;
    for (const Case& c : cases) {
        std::string v = "12/31/2026";
        rt::get(12, 40, v, "99/99/9999").replaces();
        read_with(c.keys);
        EXPECT_EQ(v, c.want) << c.name;
        EXPECT_EQ(at(12, 40, 10), c.want) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
    // Without it the same keys type over the old value.
    std::string v = "12/31/2026";
    rt::get(12, 40, v, "99/99/9999");
    read_with("12/31/89{Enter}");
    // The typed 89 covers only the 20 of 2026, so the old 26 stays behind and the year reads 8926.
    // This is what replaces() prevents.
    EXPECT_EQ(v, "12/31/8926");
}

TEST_F(Entry, TypingPastAFullFieldWithConfirmBeeps) {
    rt::runtime().set.confirm = true;
    std::string v = "ab";
    rt::get(3, 4, v);
    read_with("xyz{Enter}");
    // The field is two wide: x and y fill it, and only the z is refused.
    EXPECT_EQ(beeps(), 1u);
}

TEST_F(Entry, NumericFields) {
    struct Case {
        const char* name;
        double value;
        std::string picture;
        std::string keys;
        double want;
        std::string shown;   // the field after the READ
    };
    // A digit typed as the first key discards the old value, but once the cursor has moved, digits
    // type over single places. End lands on the last digit here, not after it. With " 345", End
    // and Left reach the 4 and typing 8 gives 385. After End alone, Backspace removes the 4 and
    // leaves 35, while Del removes the 5 and leaves 34.
    const std::vector<Case> cases = {
        {"first digit replaces the value", 0, "99", "9{Enter}", 9, " 9"},
        {"two digits", 0, "99", "12{Enter}", 12, "12"},
        {"Enter keeps it", 5, "9999", "{Enter}", 5, "   5"},
        {"a digit replaces", 345, "9999", "7{Enter}", 7, "   7"},
        {"after a move digits type over", 345, "9999", "{End}{Left}8{Enter}", 385, " 385"},
        {"Backspace", 345, "9999", "{End}{Backspace}{Enter}", 35, "  35"},
        {"Del", 345, "9999", "{End}{Del}{Enter}", 34, "  34"},
        {"Esc", 5, "9999", "77{Esc}", 5, "   5"},
        {"blanked is zero", 5, "9999", "{Ctrl-Y}{Enter}", 0, "   0"},
        {"a letter beeps", 5, "9", "x{Enter}", 5, "5"},
        {"minus", 0, "9999", "-12{Enter}", -12, " -12"},
    };
    rt::runtime().set.confirm = true;
    for (const Case& c : cases) {
        double v = c.value;
        rt::get(3, 10, v, c.picture);
        read_with(c.keys);
        EXPECT_EQ(v, c.want) << c.name;
        // The picture's length is the width of the field, so this also checks that the result is
        // right-aligned again.
        EXPECT_EQ(at(3, 10, int(c.picture.size())), c.shown) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Entry, NumberShownRightAlignedBeforeTheRead) {
    double v = 7;
    rt::get(2, 0, v, "9999");
    EXPECT_EQ(at(2, 0, 4), "   7");
    // This field is never read. It has to be dropped before v goes out of scope, because a pending
    // field refers to its variable.
    rt::clear_gets();
}

TEST_F(Entry, LogicalYField) {
    struct Case { const char* name; bool value; std::string keys; bool confirm; bool want; size_t beeps; };
    // T and F are accepted as well, but the field still shows Y or N. In the "x1" row each refused
    // key beeps once and the value stays.
    const std::vector<Case> cases = {
        {"Enter keeps yes", true, "{Enter}", true, true, 0},
        {"n", true, "n{Enter}", true, false, 0},
        {"N then Y", true, "NY{Enter}", true, true, 0},
        {"f is no", true, "f{Enter}", true, false, 0},
        {"T is yes", false, "T{Enter}", true, true, 0},
        {"other keys beep", true, "x1{Enter}", true, true, 2},
        {"confirm off: the letter ends it", true, "n", false, false, 0},
        {"Esc drops it", true, "n{Esc}", true, true, 0},
    };
    for (const Case& c : cases) {
        rt::runtime().set.confirm = c.confirm;
        // The tone count adds up over READs, so it starts from zero for each case.
        hb_->clear_tones();
        bool v = c.value;
        rt::get(23, 51, v, "Y");
        // get() paints the field at once, so the old value is visible before any key is read.
        EXPECT_EQ(at(23, 51, 1), c.value ? "Y" : "N") << c.name;
        read_with(c.keys);
        EXPECT_EQ(v, c.want) << c.name;
        EXPECT_EQ(at(23, 51, 1), c.want ? "Y" : "N") << c.name;
        EXPECT_EQ(beeps(), c.beeps) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Entry, DateFields) {
    const Date d93 = Date::from_ymd(1993, 3, 5);
    struct Case { const char* name; Date value; std::string keys; Date want; };
    // Typed years are taken as 19yy, so 20 becomes 1920. A date of 2026 also shows as 26, and
    // pressing Enter on it must not turn it into 1926: an untouched field keeps its value instead
    // of reading it back from the screen. In the Right row, two presses go from the month's first
    // digit over the slash to the day's first digit, so typing 1 changes 05 to 15.
    const std::vector<Case> cases = {
        {"digits typed over, slashes fixed", d93, "123189{Enter}", Date::from_ymd(1989, 12, 31)},
        {"two-digit years are 19yy", Date(), "010120{Enter}", Date::from_ymd(1920, 1, 1)},
        {"slashes typed are passed over", Date(), "01/01/45{Enter}", Date::from_ymd(1945, 1, 1)},
        {"blank date allowed", d93, "{Ctrl-Y}{Enter}", Date()},
        {"unchanged keeps its century", Date::from_ymd(2026, 12, 23), "{Enter}", Date::from_ymd(2026, 12, 23)},
        {"Right moves over the slash", d93, "{Right*2}1{Enter}", Date::from_ymd(1993, 3, 15)},
        {"Esc", d93, "12{Esc}", d93},
    };
    rt::runtime().set.confirm = true;
    for (const Case& c : cases) {
        Date v = c.value;
        rt::get(12, 40, v);
        EXPECT_EQ(at(12, 40, 8), c.value.mdy()) << c.name;
        read_with(c.keys);
        EXPECT_EQ(v, c.want) << c.name;
        EXPECT_EQ(at(12, 40, 8), c.want.mdy()) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Entry, ImpossibleDateShowsTheMessageAndStays) {
    rt::runtime().set.confirm = true;
    // A filled row shows whether the message gives back what it covered.
    rt::runtime().screen.say(0, 0, std::string(80, '='));
    snap_on_f12(seen);
    Date v = Date::from_ymd(1993, 3, 5);
    rt::get(12, 40, v);
    // Typing 13 makes the month impossible, so Enter is refused and F12 catches the message with
    // the cursor still in the field. Home and 12 then give 12/05/93, which the second Enter
    // accepts.
    read_with("13{Enter}{F12}{Home}12{Enter}");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].row(0).substr(60, 12), "Invalid date");
    EXPECT_EQ(seen[0].crow, 12);
    EXPECT_EQ(v, Date::from_ymd(1993, 12, 5));
    EXPECT_EQ(row(0), std::string(80, '=')) << "the message goes with the next key";
}

TEST_F(Entry, ImpossibleDateWithTheScoreboardOff) {
    rt::runtime().set.confirm = true;
    rt::runtime().set.scoreboard = false;
    snap_on_f12(seen);
    Date v;
    rt::get(12, 40, v);
    read_with("0230{Enter}{F12}{Esc}");
    // The snapshot proves that the READ was still waiting after Enter. The date is refused just
    // the same with the scoreboard off; only the message is missing.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(rt::rtrim(seen[0].row(0)), "");
    EXPECT_EQ(v, Date());
}

TEST_F(Entry, RangeShowsTheMessageAndStays) {
    rt::runtime().set.confirm = true;
    snap_on_f12(seen);
    double v = 1;
    rt::get(1, 61, v, "9").range(3, 7);
    // The starting value 1 is checked although nothing was typed, and is refused as below 3. Then
    // 9 is refused as above 7, and 5 is accepted and ends the READ.
    EXPECT_EQ(read_with("{Enter}{F12}9{Enter}{F12}5{Enter}"), rt::K::ENTER);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].row(0).substr(60, 12), "Range: 3 - 7");
    EXPECT_EQ(seen[1].row(0).substr(60, 12), "Range: 3 - 7");
    EXPECT_EQ(v, 5);
    EXPECT_EQ(rt::rtrim(row(0)), "");
}

TEST_F(Entry, EscLeavesARefusedRange) {
    double v = 2;
    rt::get(0, 18, v, "9999").range(1, 10);
    // Leaving with Esc skips the range check: 55 is refused by Enter, then dropped, and the old 2
    // comes back.
    EXPECT_EQ(read_with("55{Enter}{Esc}"), rt::K::ESC);
    EXPECT_EQ(v, 2);
}

TEST_F(Entry, RefusedValidKeepsTheCursorInTheField) {
    rt::runtime().set.confirm = true;
    std::string a = "aa", b = "bb";
    int checks = 0;
    // The check reads the variable itself, so the edited text must be stored in it before the
    // check runs. Enter and Down are both refused on "aa", the third check sees "Qa" and passes,
    // and Z then lands in the second field.
    rt::get(5, 0, a).valid([&] { ++checks; return a[0] == 'Q'; });
    rt::get(6, 0, b);
    read_with("{Enter}{Down}Q{Enter}Z{Enter}");
    EXPECT_EQ(a, "Qa");
    EXPECT_EQ(b, "Zb");
    EXPECT_EQ(checks, 3);
}

TEST_F(Entry, MovingBetweenFields) {
    struct Case { const char* name; std::string keys; std::string a, b, c; int end; };
    // The returned key is the one that left the last field or broke off the READ. In the last row
    // X and Y fill the first field, which moves the cursor on by itself. Z then goes into the
    // second field, and Esc undoes only that, leaving "XY" and "bb".
    const std::vector<Case> cases = {
        {"Enter through all", "{Enter*3}", "aa", "bb", "cc", rt::K::ENTER},
        {"Down then Up", "{Down}{Up}Z{Enter*3}", "Za", "bb", "cc", rt::K::ENTER},
        {"Up on the first stays", "{Up}Q{Enter*3}", "Qa", "bb", "cc", rt::K::ENTER},
        {"Down past the last ends", "{Down*3}", "aa", "bb", "cc", rt::K::DOWN},
        {"Esc drops only the field being edited", "X{Enter}Y{Esc}", "Xa", "bb", "cc", rt::K::ESC},
        {"Ctrl-W ends keeping the current one", "X{Enter}Y{Ctrl-W}", "Xa", "Yb", "cc", rt::K::CTRL_W},
        {"typing out of a full field moves on", "XYZ{Esc}", "XY", "bb", "cc", rt::K::ESC},
    };
    for (const Case& c : cases) {
        std::string a = "aa", b = "bb", cc = "cc";
        rt::get(5, 0, a);
        rt::get(6, 0, b);
        rt::get(7, 0, cc);
        EXPECT_EQ(read_with(c.keys), c.end) << c.name;
        EXPECT_EQ(a, c.a) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
        EXPECT_EQ(cc, c.c) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Entry, UpdatedTellsWhetherAValueChanged) {
    std::string a = "aa";
    rt::get(5, 0, a);
    read_with("{Enter}");
    EXPECT_FALSE(rt::updated());
    rt::get(5, 0, a);
    // Typing b changes "aa" to "ba", so the flag goes from false after the first READ to true
    // after this one.
    read_with("b{Enter}");
    EXPECT_TRUE(rt::updated());
}

TEST_F(Entry, FieldInTheEnhancedColourOfItsPlacingWithTheCursorInside) {
    rt::runtime().screen.set_color("N/W*,W*/N");
    // Saved now, because the second set_color below replaces the current colours. The field must
    // keep the ones in force when it was placed.
    const rt::Attr field = rt::runtime().screen.colors().enhanced;
    std::string a = "abcd";
    rt::get(23, 51, a);
    rt::runtime().screen.set_color("W/N,N/W");
    snap_on_f12(seen);
    read_with("{Right}{F12}{Enter}");
    ASSERT_EQ(seen.size(), 1u);
    for (int c = 51; c < 55; ++c) EXPECT_EQ(seen[0].attrs[23][size_t(c)], field) << c;
    // The first column after the four-character field is not painted in the field's colour.
    EXPECT_EQ(seen[0].attrs[23][55], rt::parse_pair("W/N"));
    EXPECT_EQ(seen[0].crow, 23);
    EXPECT_EQ(seen[0].ccol, 52);
    EXPECT_EQ(attr(23, 51), field);
}

TEST_F(Entry, ScrollingFieldShowsItsWindow) {
    rt::runtime().set.confirm = true;
    // The value is 120 characters long but the picture shows only 60 of them, so the field has to
    // scroll.
    std::string v(120, ' ');
    v.replace(0, 5, "at&f1");
    rt::get(10, 11, v, "@S60@!");
    EXPECT_EQ(at(10, 11, 61), "AT&F1" + std::string(56, ' ')) << "60 columns, and no more";
    snap_on_f12(seen);
    // Right 70 times puts the cursor on index 70, z is stored there as a capital, and the cursor
    // moves on to 71. With 71 in the last of the 60 columns the window starts at 12, so the Z
    // appears at offset 58 and the cursor at 59.
    read_with("{Right*70}z{F12}{Enter}");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].row(10).substr(11 + 58, 1), "Z") << "the window follows the cursor";
    EXPECT_EQ(seen[0].ccol, 11 + 59) << "just after the typed letter, on the window's last column";
    EXPECT_EQ(v.substr(0, 5), "AT&F1");
    EXPECT_EQ(v[70], 'Z');
    EXPECT_EQ(v.size(), 120u);
    EXPECT_EQ(at(10, 11, 5), "AT&F1") << "the window back at the start once left";
}

TEST_F(Entry, InsShownOnRowZeroWhileTheScoreboardIsOn) {
    snap_on_f12(seen);
    rt::runtime().screen.say(0, 58, "-----");
    std::string a = "aa";
    rt::get(5, 0, a);
    // Ins is pressed three times, so insert is on for the second snapshot, off for the third and
    // on again at the end. The last press lets the test check that row 0 is restored even when the
    // READ ends with the mode on. The indicator covers columns 60 to 62.
    read_with("{F12}{Ins}{F12}{Ins}{F12}{Ins}{Enter}");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].row(0).substr(58, 5), "-----");
    EXPECT_EQ(seen[1].row(0).substr(58, 5), "--Ins");
    EXPECT_EQ(seen[2].row(0).substr(58, 5), "-----");
    EXPECT_EQ(row(0).substr(58, 5), "-----") << "put back when the READ ends";
    EXPECT_TRUE(rt::runtime().set.insert) << "the mode stays";
}

TEST_F(Entry, HotKeyRunsInsideTheRead) {
    int calls = 0;
    rt::set_key(rt::K::F2, [&] { ++calls; });
    std::string a = "aa";
    rt::get(5, 0, a);
    // The hot key must neither end the READ nor disturb the edit: Y lands right after X, in the
    // same field.
    read_with("X{F2}Y{Enter}");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a, "XY");
}

TEST_F(Entry, ReadWithoutFieldsAsksForNoKey) {
    // With nothing pending read() returns 0 at once. No keys are scripted here, and clearing the
    // fields must bring back the same result.
    EXPECT_EQ(rt::read(), 0);
    std::string a = "aa";
    rt::get(5, 0, a);
    rt::clear_gets();
    EXPECT_EQ(rt::read(), 0);
}

}  // namespace
}  // namespace plavik::test
