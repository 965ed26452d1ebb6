// The editor's layout: lines of the wrapped sentence and each item's place,
// from the phrases' positions alone.
#include "subset/editor_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace plavik {
namespace {

// A sentence made of phrases, with each phrase's POS1 and POS2.
struct Built {
    std::string sentence;
    std::vector<int> pos1, pos2;
};
Built build(const std::vector<std::string>& phrases) {
    Built b;
    for (const std::string& p : phrases) {
        b.pos1.push_back(int(b.sentence.size()) + 1);
        b.pos2.push_back(int(p.size()));
        b.sentence += p;
    }
    return b;
}
EditorLayout lay(const Built& b) { return layout_sentence(b.sentence, b.pos1, b.pos2); }

std::string title(const std::string& v, int conn_words = 0) {
    static const char* const conn[] = {"", " AND ", " OR ", " AND NOT ", " OR NOT "};
    return std::string(conn[conn_words]) + "the Job title contains the word \"" + v + "\"";
}

TEST(EditorLayout, ShortSentenceOnOneLine) {
    const Built b = build({"the job has been marked", " AND (", "the lowest grade is less than 5", ")"});
    const EditorLayout l = lay(b);
    ASSERT_EQ(l.line_count(), 1);
    EXPECT_EQ(l.lines[0], b.sentence);
    ASSERT_EQ(l.items.size(), 4u);
    // Item 2 starts on the blank before AND and ends on the "(".
    EXPECT_EQ(l.items[1].row1, 1);
    EXPECT_EQ(l.items[1].col1, 24);
    EXPECT_TRUE(l.items[1].logic);
    EXPECT_EQ(l.items[1].col2, 29);
    EXPECT_FALSE(l.items[2].logic);
    EXPECT_EQ(l.items[2].col1, 30);
    EXPECT_EQ(l.items[3].col1, l.items[3].col2);
    // The highlight skips the blank before the connector word.
    EXPECT_EQ(l.spans[1], (std::vector<Span>{{1, 25, 29}}));
    EXPECT_EQ(l.spans[0], (std::vector<Span>{{1, 1, 23}}));
}

TEST(EditorLayout, LinesAreTheRunTimesWrap) {
    std::vector<std::string> phrases = {title("ENGINEER")};
    for (int i = 0; i < 12; ++i) phrases.push_back(title("WORD" + std::to_string(i), 1 + i % 4));
    const Built b = build(phrases);
    const EditorLayout l = lay(b);
    // Wrapped at the words to 78 columns, without trailing blanks.
    const std::vector<std::string> want = {
        "the Job title contains the word \"ENGINEER\" AND the Job title contains the word",
        "\"WORD0\" OR the Job title contains the word \"WORD1\" AND NOT the Job title",
        "contains the word \"WORD2\" OR NOT the Job title contains the word \"WORD3\" AND",
        "the Job title contains the word \"WORD4\" OR the Job title contains the word",
        "\"WORD5\" AND NOT the Job title contains the word \"WORD6\" OR NOT the Job title",
        "contains the word \"WORD7\" AND the Job title contains the word \"WORD8\" OR the",
        "Job title contains the word \"WORD9\" AND NOT the Job title contains the word",
        "\"WORD10\" OR NOT the Job title contains the word \"WORD11\"",
    };
    EXPECT_EQ(l.lines, want);
    ASSERT_GT(l.line_count(), 5);
    // Every item's highlight shows exactly its own words.
    for (size_t i = 0; i < phrases.size(); ++i) {
        std::string lit;
        for (const Span& s : l.spans[i]) {
            if (!lit.empty()) lit += ' ';
            const std::string line = l.lines[size_t(s.line) - 1] + std::string(EDIT_WIDTH, ' ');
            std::string piece = line.substr(size_t(s.from) - 1, size_t(s.to - s.from + 1));
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            lit += piece;
        }
        std::string phrase = phrases[i];
        while (phrase.front() == ' ') phrase.erase(0, 1);
        EXPECT_EQ(lit, phrase) << i;
    }
}

TEST(EditorLayout, ItemWhoseConnectorWordBeginsALine) {
    // Item 1 fills line 1 to column 77: the blank of " AND" closes the line.
    const std::string v(77 - 33 - 1, 'X');
    const Built b = build({title(v), title("B", 1)});
    ASSERT_EQ(b.pos2[0], 77);
    const EditorLayout l = lay(b);
    ASSERT_EQ(l.line_count(), 2);
    EXPECT_EQ(l.lines[1].substr(0, 4), "AND ");
    // Item 2 starts on the blank at the end of line 1; item 1 ends there.
    EXPECT_EQ(l.items[1].row1, 1);
    EXPECT_EQ(l.items[1].col1, 78);
    EXPECT_EQ(l.items[0].row2, 1);
    EXPECT_EQ(l.items[0].col2, 77);
    EXPECT_EQ(l.spans[0], (std::vector<Span>{{1, 1, 77}}));
    EXPECT_EQ(l.spans[1], (std::vector<Span>{{2, 1, int(b.pos2[1]) - 1}}));
}

TEST(EditorLayout, PhraseWrappingOntoASecondLine) {
    const Built b = build({title(std::string(30, 'X')), title("BBB", 2)});
    const EditorLayout l = lay(b);
    ASSERT_EQ(l.line_count(), 2);
    // " OR the Job title" ... the break falls inside item 2's phrase.
    const int start = int(l.lines[0].find(" OR ")) + 2;
    EXPECT_EQ(l.items[1].row1, 1);
    EXPECT_EQ(l.items[1].row2, 2);
    EXPECT_EQ(l.items[1].col2, int(l.lines[1].size()));
    EXPECT_EQ(l.spans[1], (std::vector<Span>{{1, start, EDIT_WIDTH}, {2, 1, int(l.lines[1].size())}}));
}

TEST(EditorLayout, PhraseOverThreeLinesLightsEveryLine) {
    // A long value (only a damaged or hand-made subset file holds one).
    std::string v;
    for (int i = 0; i < 14; ++i) v += "WORDWORD ";
    const Built b = build({title("A"), title(v, 1)});
    const EditorLayout l = lay(b);
    ASSERT_EQ(l.line_count(), 3);
    ASSERT_EQ(l.spans[1].size(), 3u);
    EXPECT_EQ(l.spans[1][1], (Span{2, 1, EDIT_WIDTH}));
    EXPECT_EQ(l.spans[1][2].to, int(l.lines[2].size()));
}

TEST(EditorLayout, ValuesHoldingAnyBytesLayOutAsLetters) {
    std::string odd;
    for (int c = 141; c <= 192; c += 3) odd += char(c);   // the old marker range and the soft break
    odd += "\r\n\t";
    std::vector<std::string> with, plain;
    for (int i = 0; i < 6; ++i) {
        with.push_back(title(odd, i ? 1 : 0));
        plain.push_back(title(std::string(odd.size(), 'Q'), i ? 1 : 0));
    }
    const EditorLayout a = lay(build(with)), b = lay(build(plain));
    ASSERT_EQ(a.line_count(), b.line_count());
    for (size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(a.spans[i], b.spans[i]) << i;
        EXPECT_EQ(a.items[i].col1, b.items[i].col1) << i;
    }
    EXPECT_NE(a.lines[0].find(odd), std::string::npos);
}

TEST(EditorLayout, EmptyPhraseGetsNoHighlightAndDisturbsNothing) {
    const Built with = build({"the job has been marked", "", " AND the job is a management position"});
    const Built without = build({"the job has been marked", " AND the job is a management position"});
    const EditorLayout a = lay(with), b = lay(without);
    EXPECT_TRUE(a.spans[1].empty());
    EXPECT_EQ(a.items[1].col1, 24);
    EXPECT_EQ(a.spans[0], b.spans[0]);
    EXPECT_EQ(a.spans[2], b.spans[1]);
    EXPECT_EQ(a.lines, b.lines);
}

TEST(EditorLayout, EmptySentence) {
    const EditorLayout none = layout_sentence("", {}, {});
    EXPECT_EQ(none.line_count(), 0);
    EXPECT_TRUE(none.items.empty());
    const EditorLayout slot = layout_sentence("", {1}, {0});
    ASSERT_EQ(slot.items.size(), 1u);
    EXPECT_TRUE(slot.spans[0].empty());
}

TEST(EditorLayout, WindowFollowsTheItem) {
    std::vector<std::string> phrases = {title("FIRST")};
    for (int i = 0; i < 49; ++i) phrases.push_back(title("VALUE" + std::to_string(i), 1 + i % 4));
    const EditorLayout l = lay(build(phrases));
    const int n = l.line_count();
    ASSERT_GT(n, EDIT_LINES);
    EXPECT_EQ(scroll_top(l, 1, 1), 1);
    // The last item: the window ends on the last line.
    EXPECT_EQ(scroll_top(l, 50, 1), n - EDIT_LINES + 1);
    // Back to an item above the window: it becomes the first line.
    const int top = n - EDIT_LINES + 1;
    const int line_of_5 = l.spans[4].front().line;
    ASSERT_LT(line_of_5, top);
    EXPECT_EQ(scroll_top(l, 5, top), line_of_5);
    // An item already in view does not move the window.
    const int in_view = l.spans[45].front().line;
    ASSERT_GE(in_view, top);
    EXPECT_EQ(scroll_top(l, 46, top), top);
    // A short sentence never scrolls.
    EXPECT_EQ(scroll_top(lay(build({title("A")})), 1, 7), 1);
}

}  // namespace
}  // namespace plavik
