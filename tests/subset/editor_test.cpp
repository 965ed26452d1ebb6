// The criterion editor on the headless screen: rows, columns and colours
// after scripted keys.
#include "subset/editor.h"

#include <gtest/gtest.h>

#include "subset/subset_fixture.h"
#include "subset/subset_state.h"

namespace plavik::test {
namespace {

const std::string A = "the Job title contains the word \"A\"";      // 35 characters
const std::string AND_B = " AND the Job title contains the word \"B\"";   // 40

class EditorTest : public SubsetTest {
protected:
    // Runs the editor on the keys; true when it was still open when they ran out.
    bool edit(const std::string& typed) {
        keys().script(typed);
        return until_script_ends([] { EDIT(); });
    }
};

TEST_F(EditorTest, OpeningShowsHeaderBoxKeyHelpAndTheFirstItemLit) {
    build({title("A"), title("B", 1)});
    ASSERT_TRUE(edit(""));
    EXPECT_EQ(row(0), PADR("Job criterion editor", 78) + "2 ") << dump();
    EXPECT_EQ(cells(0, INV), std::string(80, '#'));
    EXPECT_EQ(row(1), "\xda" + std::string(78, '\xc4') + "\xbf");
    EXPECT_EQ(row(2), "\xb3" + PADR(A + AND_B, 78) + "\xb3");
    EXPECT_EQ(row(3), "\xc0" + std::string(78, '\xc4') + "\xd9");
    EXPECT_EQ(row(4), std::string(80, ' '));
    EXPECT_EQ(row(22), PADR("Move cursor with \x1b\x1a, <DEL> deletes, <INS> inserts before, <ESC> when done", 80));
    EXPECT_EQ(row(23), PADR("'(' for left paren, ')' for right paren, '+' inserts AND/OR, '-' clears AND/OR", 80));
    EXPECT_EQ(cells(22, INV), std::string(80, '#'));
    EXPECT_EQ(cells(23, INV), std::string(80, '#'));
    EXPECT_EQ(cells(2, FLASH2), marks(1, 35));
    EXPECT_EQ(globals().M_HELP, 6);
}

TEST_F(EditorTest, ArrowsHomeEndMoveTheHighlightAndBeepAtTheEnds) {
    build({title("A"), title("B", 1), title("C", 2)});
    const size_t before = tones();
    ASSERT_TRUE(edit("{Left}"));
    EXPECT_EQ(tones(), before + 1);
    EXPECT_EQ(cells(2, FLASH2), marks(1, 35));
    ASSERT_TRUE(edit("{Right}"));
    EXPECT_EQ(cells(2, FLASH2), marks(37, 75));   // from the connector word, not the blank before it
    const size_t at_end = tones();
    ASSERT_TRUE(edit("{End}{Right}"));
    EXPECT_EQ(tones(), at_end + 1);
    // Item 3's OR ends line 1; the rest of it is on line 2.
    EXPECT_EQ(cells(2, FLASH2), marks(77, 78));
    EXPECT_EQ(cells(3, FLASH2), marks(1, 35));
    ASSERT_TRUE(edit("{End}{Home}"));
    EXPECT_EQ(cells(2, FLASH2), marks(1, 35));
    EXPECT_EQ(cells(3, FLASH2), std::string(80, '.'));
}

TEST_F(EditorTest, DeletingItemOneLeavesTheNextWithoutConnector) {
    build({title("A"), title("B", 1)});
    ASSERT_TRUE(edit("{Del}"));
    EXPECT_EQ(globals().M_HIGHEST, 1);
    EXPECT_EQ(globals().M_CURRENT, 1);
    EXPECT_EQ(globals().WORD4(1), 0);
    EXPECT_EQ(globals().M_SENTENCE, "the Job title contains the word \"B\"");
    EXPECT_EQ(row(0), PADR("Job criterion editor", 78) + "1 ");
    EXPECT_EQ(cells(2, FLASH2), marks(1, 35));
    // The only item left is not deleted: a beep, nothing changes.
    const size_t before = tones();
    ASSERT_TRUE(edit("{Del}"));
    EXPECT_EQ(tones(), before + 1);
    EXPECT_EQ(globals().M_HIGHEST, 1);
}

TEST_F(EditorTest, DeletingAfterALeftParenKeepsTheConnectorUntilMinus) {
    build({title("A"), paren(kind::LPAREN, 1), title("B"), title("C", 2), paren(kind::RPAREN)});
    ASSERT_TRUE(edit("{Right*2}{Del}"));
    EXPECT_EQ(globals().M_SENTENCE, A + " AND ( OR the Job title contains the word \"C\")");
    EXPECT_EQ(at(0, 26, 16), "Incomplete logic") << dump();
    EXPECT_EQ(at(0, 78, 2), "4 ");
    // The highlight is on the item that moved up: " OR ..." after the "(".
    EXPECT_EQ(cells(2, FLASH2), marks(43, 79 - 1));
    ASSERT_TRUE(edit("{Right*2}-"));
    EXPECT_EQ(globals().M_SENTENCE, A + " AND (the Job title contains the word \"C\")");
    EXPECT_EQ(at(0, 26, 16), std::string(16, ' '));
}

TEST_F(EditorTest, LeftParenBeforeBTakesTheAnd) {
    build({title("A"), title("B", 1)});
    ASSERT_TRUE(edit("{Right}("));
    EXPECT_EQ(globals().M_SENTENCE, A + " AND (the Job title contains the word \"B\"");
    EXPECT_EQ(globals().WORD4(2), 1);
    EXPECT_EQ(globals().WORD4(3), 0);
    EXPECT_EQ(globals().M_PARENS, 1);
    EXPECT_EQ(at(0, 50, 14), "1 too many ('s");
    EXPECT_EQ(at(0, 26, 16), "Incomplete logic");
    EXPECT_EQ(at(0, 78, 2), "3 ");
    // The highlight stays on B.
    EXPECT_EQ(cells(2, FLASH2), marks(42, 76));
    // A right paren too many shows the other count.
    build({title("A"), paren(kind::RPAREN)});
    ASSERT_TRUE(edit(""));
    EXPECT_EQ(at(0, 50, 14), "1 too many )'s");
}

TEST_F(EditorTest, RightParenBeforeAnUnjoinedLeftParenAsksForAConnector) {
    build({paren(kind::LPAREN), title("A"), paren(kind::RPAREN)});
    // The question is the entry screen's operator menu: Right, Enter picks OR.
    ASSERT_TRUE(edit("){Right}{Enter}"));
    EXPECT_EQ(globals().M_SENTENCE, ") OR (" + A + ")");
    EXPECT_EQ(globals().M_HIGHEST, 4);
    // The highlight stayed on the "(": now item 2.
    EXPECT_EQ(cells(2, FLASH2), marks(3, 6));
    // Before any other item nothing is asked: the next key is the editor's.
    build({title("A"), title("B", 1)});
    EXPECT_FALSE(edit("{Right}){Esc}"));
    EXPECT_EQ(globals().M_SENTENCE, A + ")" + AND_B);
}

TEST_F(EditorTest, PlusAsksTheConnectorAndEscChangesNothing) {
    build({title("A"), title("B", 1)});
    ASSERT_TRUE(edit("{Right}+{Right*2}{Enter}"));
    EXPECT_EQ(globals().WORD4(2), 3);
    EXPECT_EQ(globals().M_SENTENCE, A + " AND NOT the Job title contains the word \"B\"");
    EXPECT_EQ(row(23).substr(0, 12), "'(' for left");   // the key help is back after the question
    ASSERT_TRUE(edit("{Right}+{Esc}"));
    EXPECT_EQ(globals().WORD4(2), 3);
    // On the first item: allowed, and the header says what it does.
    ASSERT_TRUE(edit("+{Enter}"));
    EXPECT_EQ(globals().WORD4(1), 1);
    EXPECT_EQ(at(0, 26, 16), "Incomplete logic");
    ASSERT_TRUE(edit("-"));
    EXPECT_EQ(globals().WORD4(1), 0);
    EXPECT_EQ(at(0, 26, 16), std::string(16, ' '));
}

// F2 in the connector question does not open a second editor; the entry
// screen's key bindings are as they were when the editor closes.
TEST_F(EditorTest, KeyBindingsInsideAndAfter) {
    build({title("A"), title("B")});
    rt::set_key(rt::K::F2, [] { EDIT(); });
    rt::set_key(rt::K::LEFT, DUMMY);
    EXPECT_FALSE(edit("{Right}+{F2}{Enter}{Esc}"));
    EXPECT_EQ(globals().WORD4(2), 1);
    EXPECT_TRUE(rt::get_key(rt::K::F2));
    EXPECT_TRUE(rt::get_key(rt::K::LEFT));
    EXPECT_FALSE(rt::get_key(rt::K::RIGHT));
}

TEST_F(EditorTest, HighlightAcrossLineEnds) {
    // Item 1 ends in column 77; item 2's blank closes line 1, its AND begins line 2.
    build({title(std::string(43, 'X')), title("B", 1), title(std::string(30, 'Y'), 2)});
    ASSERT_TRUE(edit(""));
    EXPECT_EQ(cells(2, FLASH2), marks(1, 77));
    ASSERT_TRUE(edit("{Right}"));
    EXPECT_EQ(cells(2, FLASH2), std::string(80, '.'));
    EXPECT_EQ(cells(3, FLASH2), marks(1, 39));
    // Item 3 starts on line 2 and wraps: lit to the end of line 2, then to its end on line 3.
    ASSERT_TRUE(edit("{End}"));
    EXPECT_EQ(cells(3, FLASH2), marks(41, 78));
    const std::string line3 = row(4).substr(1, 78);
    const int end3 = int(line3.find_last_not_of(' ')) + 1;
    EXPECT_EQ(cells(4, FLASH2), marks(1, end3));
}

TEST_F(EditorTest, PhraseOverThreeLinesIsLitOnEveryLine) {
    std::string v;
    for (int i = 0; i < 14; ++i) v += "WORDWORD ";
    build({title("A"), title(v, 1)});
    ASSERT_TRUE(edit("{Right}"));
    EXPECT_EQ(cells(2, FLASH2), marks(37, 78));
    EXPECT_EQ(cells(3, FLASH2), marks(1, 78));
    EXPECT_NE(cells(4, FLASH2).find('#'), std::string::npos);
    EXPECT_EQ(cells(4, FLASH2)[1], '#');
}

TEST_F(EditorTest, ValueWithHighBytesLaysOutLikeLetters) {
    std::string odd;
    for (int c = 144; c <= 160; ++c) odd += char(c);
    build({title(odd), title("B", 1)});
    ASSERT_TRUE(edit("{Right}"));
    EXPECT_EQ(row(2).substr(1, 51), "the Job title contains the word \"" + odd + "\"");
    EXPECT_EQ(row(3).substr(1, 14), "the word \"B\"  ");
    EXPECT_EQ(cells(2, FLASH2), marks(53, 78));
    EXPECT_EQ(cells(3, FLASH2), marks(1, 12));
}

TEST_F(EditorTest, EmptyList) {
    build({});
    const size_t before = tones();
    ASSERT_TRUE(edit("{Right}{Left}{Home}{End}{Del}"));
    EXPECT_EQ(tones(), before + 3);   // Right, Left and Del beep; Home and End do nothing
    EXPECT_EQ(row(0), PADR("Job criterion editor      Incomplete logic", 78) + "0 ");
    EXPECT_EQ(row(2), "\xb3" + std::string(78, ' ') + "\xb3");
    EXPECT_EQ(row(3), "\xc0" + std::string(78, '\xc4') + "\xd9");
    EXPECT_EQ(at(0, 26, 16), "Incomplete logic");
    // Ins opens the slot at 1 and hands it to the entry screen.
    EXPECT_FALSE(edit("{Ins}"));
    EXPECT_TRUE(subset_state().M_INS);
    EXPECT_EQ(globals().M_HIGHEST, 1);
    EXPECT_EQ(globals().M_CURRENT, 0);
    EXPECT_EQ(globals().WORD1(1), kind::EMPTY);
}

TEST_F(EditorTest, InsertOpensASlotBeforeTheHighlightedItem) {
    build({title("A"), title("B", 1), title("C", 1)});
    EXPECT_FALSE(edit("{Right}{Ins}"));
    EXPECT_TRUE(subset_state().M_INS);
    EXPECT_EQ(globals().M_HIGHEST, 4);
    EXPECT_EQ(globals().M_CURRENT, 1);
    EXPECT_EQ(globals().WORD1(2), kind::EMPTY);
    // The entry screen fills the slot with the next item.
    ASSERT_TRUE(crit_add(title("Z", 2)));
    EXPECT_EQ(globals().M_SENTENCE, A + " OR the Job title contains the word \"Z\"" + AND_B +
                                  " AND the Job title contains the word \"C\"");
    EXPECT_EQ(globals().M_CURRENT, 4);
}

TEST_F(EditorTest, AnEmptySlotLeftBehindGoesWhenTheEditorOpens) {
    build({title("A"), title("B", 1)});
    EXPECT_FALSE(edit("{Right}{Ins}"));
    // The insertion was given up on the entry screen; the editor opens again.
    subset_state().M_INS = false;
    ASSERT_TRUE(edit("{End}"));
    EXPECT_EQ(globals().M_HIGHEST, 2);
    EXPECT_EQ(globals().M_CURRENT, 2);
    EXPECT_EQ(globals().M_SENTENCE, A + AND_B);
    EXPECT_EQ(at(0, 78, 2), "2 ");
    EXPECT_EQ(cells(2, FLASH2), marks(37, 75));
    // A slot at the front goes too, and the item after it keeps its connector.
    build({title("A"), title("B", 1)});
    EXPECT_FALSE(edit("{Ins}"));
    ASSERT_TRUE(edit(""));
    EXPECT_EQ(globals().M_SENTENCE, A + AND_B);
    EXPECT_FALSE(subset_state().M_INS);
}

TEST_F(EditorTest, FullListRefusesInsertions) {
    std::vector<CritItem> items = {title("A")};
    for (int i = 1; i < 50; ++i) items.push_back(title("B", 1));
    build(items);
    for (const char* k : {"{Ins}", "(", ")"}) {
        ASSERT_TRUE(edit(k)) << k;
        EXPECT_EQ(row(23), PADR("Too many conditions set (50) to add any more.  Hit any key to continue...", 80)) << k;
        EXPECT_EQ(globals().M_HIGHEST, 50);
        EXPECT_FALSE(subset_state().M_INS);
    }
}

TEST_F(EditorTest, LongSentenceScrollsAndKeepsTheKeyHelp) {
    std::vector<CritItem> items = {title("FIRST")};
    for (int i = 1; i < 50; ++i) items.push_back(title("VALUE" + std::to_string(i), 1 + i % 4));
    build(items);
    ASSERT_TRUE(edit(""));
    EXPECT_EQ(at(1, 64, 5), std::string(5, '\xc4'));
    EXPECT_EQ(at(1, 71, 5), "More\x19");
    EXPECT_EQ(row(2).substr(1, 20), "the Job title contai");
    EXPECT_EQ(row(22).substr(0, 17), "Move cursor with ");
    ASSERT_TRUE(edit("{End}"));
    EXPECT_EQ(at(1, 64, 5), "More\x18");
    EXPECT_EQ(at(1, 71, 5), std::string(5, '\xc4'));
    // The last item is lit on the last row of the box, which ends the sentence.
    const std::string last = "the word \"VALUE49\"";
    EXPECT_NE(row(21).find(last), std::string::npos) << dump();
    EXPECT_NE(cells(21, FLASH2).find('#'), std::string::npos);
    EXPECT_EQ(row(22).substr(0, 17), "Move cursor with ");
    EXPECT_EQ(row(23).substr(0, 12), "'(' for left");
    // Home goes back to the top.
    ASSERT_TRUE(edit("{End}{Home}"));
    EXPECT_EQ(row(2).substr(1, 20), "the Job title contai");
    EXPECT_EQ(cells(2, FLASH2).substr(1, 5), "#####");
}

TEST_F(EditorTest, EscGivesBackTheScreenWithTheSentenceDisplay) {
    build({title("A"), title("B", 1)});
    rt::Screen& s = rt::runtime().screen;
    s.clear();
    s.say(10, 5, "ENTRY SCREEN");
    s.set_color("W+/N");
    const rt::Colors c = s.colors();
    keys().script("{Del}{Esc}");
    EDIT();
    EXPECT_EQ(at(10, 5, 12), "ENTRY SCREEN");
    EXPECT_EQ(row(0), PADR("Find all the jobs where the Job title contains the word \"B\".", 80));
    EXPECT_EQ(s.colors().standard, c.standard);
    EXPECT_EQ(globals().M_HELP, 1);
}

}  // namespace
}  // namespace plavik::test
