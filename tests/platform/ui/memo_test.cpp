// Word wrap of memo texts, and the memo viewer and editor in a window.
#include <gtest/gtest.h>

#include "screen_at_f12.h"
#include "platform/core/text.h"
#include "platform/term/keys.h"
#include "platform/ui/picture.h"
#include "platform/ui/memo.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

// The soft line end that word-wrapped memo texts carry inside a paragraph. Its two bytes together
// read as one blank, so "line1", this and "line2" give "line1 line2".
const std::string SOFTCR = "\x8d ";

TEST(WordWrap, Lines) {
    struct Case { const char* name; std::string text; int width; std::vector<std::string> want; };
    // A line breaks at the last blank that still fits: at width 9 "aaa bbb" takes 7 columns and
    // adding " ccc" would need 11. A word wider than the line is cut, so ten letters at width 4
    // give 4, 4 and 2. A line end closes a line and does not open another, so "abc" with a closing
    // CR LF is one line.
    const std::vector<Case> cases = {
        {"empty text has no line", "", 10, {}},
        {"fits", "hello world", 20, {"hello world"}},
        {"breaks at the blank", "hello world", 5, {"hello", "world"}},
        {"a line exactly full", "abcde fghij", 5, {"abcde", "fghij"}},
        {"the last blank that fits", "aaa bbb ccc ddd", 9, {"aaa bbb", "ccc ddd"}},
        {"a long word is cut", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"CR LF ends a paragraph", "one\r\ntwo", 10, {"one", "two"}},
        {"CR alone and LF alone too", "one\rtwo\nthree", 10, {"one", "two", "three"}},
        {"an empty line between paragraphs", "a\r\n\r\nb", 10, {"a", "", "b"}},
        {"a closing line end adds no line", "abc\r\n", 10, {"abc"}},
        {"soft break reads as a space", "line1" + SOFTCR + "line2", 20, {"line1 line2"}},
        {"soft breaks reflow", "aaa" + SOFTCR + "bbb" + SOFTCR + "ccc" + SOFTCR + "ddd", 7,
         {"aaa bbb", "ccc ddd"}},
        {"soft break with LF", "aaa\x8d\nbbb", 10, {"aaa bbb"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::wrap_text(c.text, c.width), c.want) << c.name;
        // Wrapping, counting and the line-by-line form run over the same table because they must
        // agree on where lines break.
        EXPECT_EQ(rt::mlcount(c.text, c.width), int(c.want.size())) << c.name;
        std::vector<std::string> one_by_one;
        // The callback gets a view, so each line is copied into a string of its own before the
        // comparison.
        rt::wrap_each(c.text, c.width, [&](std::string_view line) { one_by_one.emplace_back(line); });
        EXPECT_EQ(one_by_one, c.want) << c.name << ", line by line";
    }
}

// Lines are numbered from 1. The text wraps to three lines at width 8, and the numbers 0 and 4
// outside that range give a blank line of full width.
TEST(WordWrap, MemoLineIsPadded) {
    const std::string t = "hello world again";
    EXPECT_EQ(rt::memoline(t, 8, 1), "hello   ");
    EXPECT_EQ(rt::memoline(t, 8, 2), "world   ");
    EXPECT_EQ(rt::memoline(t, 8, 3), "again   ");
    EXPECT_EQ(rt::memoline(t, 8, 4), "        ");
    EXPECT_EQ(rt::memoline(t, 8, 0), "        ");
}

class Memo : public Headless {
protected:
    std::vector<Seen> seen;
    // Joins the rows of a window with '|' and trims the blanks at the right, so one string shows
    // the whole window. An empty row still leaves its separator, as in "aaaa bbbb|cccc dd|".
    std::string window(const Seen& s, int top, int left, int rows, int width) const {
        std::string out;
        for (int r = 0; r < rows; ++r) out += (r ? "|" : "") + rt::rtrim(s.row(top + r).substr(size_t(left), size_t(width)));
        return out;
    }
};

TEST_F(Memo, DisplayDrawsAndReturnsAtOnce) {
    // Row 5 is filled beforehand to show that the empty text line is blanked inside the window and
    // that the columns on both sides are left alone.
    rt::runtime().screen.say(5, 0, std::string(80, '#'));
    const std::string text = "first paragraph of the text\r\n\r\nsecond one here";
    // The four numbers are top, left, bottom and right, all inclusive: three rows of 20 columns.
    // The text wraps to four lines, so the last one does not fit.
    EXPECT_EQ(rt::memoedit(text, 3, 10, 5, 29, rt::MemoMode::Display), text);
    EXPECT_EQ(at(3, 10, 20), "first paragraph of  ");
    EXPECT_EQ(at(4, 10, 20), "the text            ");
    EXPECT_EQ(at(5, 10, 20), std::string(20, ' ')) << "the empty line";
    EXPECT_EQ(at(5, 0, 10), std::string(10, '#')) << "nothing outside the window";
    EXPECT_EQ(at(5, 30, 10), std::string(10, '#'));
    EXPECT_EQ(at(6, 10, 10), std::string(10, ' ')) << "the rest of the text is not drawn";
}

TEST_F(Memo, BrowseScrollsUntilEsc) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "line" + std::to_string(i) + "\r\n";
    snap_on_f12(seen);
    keys().script("{F12}{Down*2}{F12}{End}{F12}{PgUp}{F12}{Home}{F12}{Up}{F12}x{Esc}");
    EXPECT_EQ(rt::memoedit(text, 19, 8, 22, 79, rt::MemoMode::Browse), text);
    EXPECT_EQ(rt::lastkey(), rt::K::ESC);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(window(seen[0], 19, 8, 4, 72), "line1|line2|line3|line4");
    EXPECT_EQ(window(seen[1], 19, 8, 4, 72), "line3|line4|line5|line6");
    EXPECT_EQ(window(seen[2], 19, 8, 4, 72), "line7|line8|line9|line10");
    EXPECT_EQ(window(seen[3], 19, 8, 4, 72), "line3|line4|line5|line6");
    EXPECT_EQ(window(seen[4], 19, 8, 4, 72), "line1|line2|line3|line4");
    EXPECT_EQ(window(seen[5], 19, 8, 4, 72), "line1|line2|line3|line4") << "Up at the top stays";
}

TEST_F(Memo, EditKeys) {
    struct Case { const char* name; std::string text; std::string keys; std::string want; };
    // The window is ten columns wide, so "aaaa bbbb cccc" shows as two lines of one paragraph, and
    // Down moves from the first a to the first c. Left and Right treat a line end as one step:
    // from the start of "ab", two steps reach its end and the third the start of "cd". Wrapping
    // for display adds no line ends to the result; only Enter does.
    const std::vector<Case> cases = {
        {"Ctrl-W unchanged", "hello world", "{Ctrl-W}", "hello world"},
        {"typing over", "hello world", "XY{Ctrl-W}", "XYllo world"},
        {"Ins inserts", "hello world", "{Ins}XY{Ctrl-W}", "XYhello world"},
        {"Esc returns the text unchanged", "hello world", "XY{Esc}", "hello world"},
        {"Enter splits the line", "hello world", "{Ctrl-Right}{Enter}{Ctrl-W}", "hello \r\nworld"},
        {"a new line at the end", "hello", "{End}{Enter}new{Ctrl-W}", "hello\r\nnew"},
        {"Backspace joins lines", "ab\r\ncd", "{Down}{Backspace}{Ctrl-W}", "abcd"},
        {"Del joins lines", "ab\r\ncd", "{End}{Del}{Ctrl-W}", "abcd"},
        {"Backspace deletes", "abc", "{End}{Backspace}{Ctrl-W}", "ab"},
        {"Del deletes", "abc", "{Del}{Ctrl-W}", "bc"},
        {"Ctrl-Y deletes a line", "ab\r\ncd\r\nef", "{Down}{Ctrl-Y}{Ctrl-W}", "ab\r\nef"},
        {"Right over the line end", "ab\r\ncd", "{Right*3}X{Ctrl-W}", "ab\r\nXd"},
        {"Left over the line end", "ab\r\ncd", "{Down}{Left}X{Ctrl-W}", "abX\r\ncd"},
        {"Down goes along wrapped lines", "aaaa bbbb cccc", "{Down}X{Ctrl-W}", "aaaa bbbb Xccc"},
        {"Up comes back", "aaaa bbbb cccc", "{Down}{Up}X{Ctrl-W}", "Xaaa bbbb cccc"},
        {"an empty text takes typing", "", "new text{Ctrl-W}", "new text"},
        {"closing line end kept", "ab\r\n", "X{Ctrl-W}", "Xb\r\n"},
        {"soft breaks untouched when nothing changed", "one" + SOFTCR + "two", "{Down}{Ctrl-W}",
         "one" + SOFTCR + "two"},
    };
    for (const Case& c : cases) {
        // Ins inside the editor switches the shared insert setting, so each case starts again from
        // typing over.
        rt::runtime().set.insert = false;
        keys().script(c.keys);
        EXPECT_EQ(rt::memoedit(c.text, 4, 4, 15, 13, rt::MemoMode::Edit), c.want) << c.name;
        // Each script closes with Esc or Ctrl-W, and its ending tells which key lastkey() must
        // report.
        EXPECT_EQ(rt::lastkey(), c.keys.ends_with("{Esc}") ? rt::K::ESC : rt::K::CTRL_W) << c.name;
        EXPECT_EQ(keys().keys_left(), 0u) << c.name;
    }
}

TEST_F(Memo, TypingWrapsOnTheScreenOnly) {
    snap_on_f12(seen);
    rt::runtime().set.insert = true;
    keys().script("aaaa bbbb cccc dd{F12}{Ctrl-W}");
    // The returned text has no line end in it although it was shown on two lines.
    EXPECT_EQ(rt::memoedit("", 4, 4, 6, 13, rt::MemoMode::Edit), "aaaa bbbb cccc dd");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(window(seen[0], 4, 4, 3, 10), "aaaa bbbb|cccc dd|");
    EXPECT_EQ(seen[0].crow, 5);
    // The second line, "cccc dd", is 7 long, so the cursor stands just after it.
    EXPECT_EQ(seen[0].ccol, 4 + 7);
}

TEST_F(Memo, EditScrollsToKeepTheCursorInTheWindow) {
    snap_on_f12(seen);
    keys().script("{Down*3}{F12}{Esc}");
    rt::memoedit("l1\r\nl2\r\nl3\r\nl4\r\nl5", 4, 4, 6, 13, rt::MemoMode::Edit);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(window(seen[0], 4, 4, 3, 10), "l2|l3|l4");
    EXPECT_EQ(seen[0].crow, 6);
}

TEST_F(Memo, HotKeyRunsInsideTheEditor) {
    int calls = 0;
    rt::set_key(rt::K::F1, [&] { ++calls; });
    // After the hot key the editor goes on with the cursor where it was, so X replaces the a.
    keys().script("{F1}X{Ctrl-W}");
    EXPECT_EQ(rt::memoedit("ab", 4, 4, 6, 13, rt::MemoMode::Edit), "Xb");
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace plavik::test
