// The criterion editor's layout: each item placed from its phrase's
// position in the sentence and the word wrap.
#include "subset/editor_layout.h"

#include <algorithm>

#include "platform/ui/memo.h"

namespace plavik {

namespace {

// The wrap treats line ends, tabs and the soft break as breaks; in the
// sentence they are ordinary characters of a typed value, so the wrap is
// given a copy without them. Every other byte keeps its place.
std::string wrap_copy(const std::string& sentence) {
    std::string copy = sentence;
    for (char& ch : copy) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\r' || c == '\n' || c == '\t' || c == 141) ch = '?';
    }
    return copy;
}

std::string without_trailing_blanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct Place {
    int row, col;
};

}  // namespace

EditorLayout layout_sentence(const std::string& sentence, const std::vector<int>& pos1,
                             const std::vector<int>& pos2) {
    EditorLayout l;
    const std::vector<std::string> wrapped = rt::wrap_text(wrap_copy(sentence), EDIT_WIDTH);
    // Line k starts where line k - 1 ended, after the blanks the break dropped.
    std::vector<size_t> start;
    size_t off = 0;
    for (size_t k = 0; k < wrapped.size(); ++k) {
        if (k > 0) {
            off = start[k - 1] + wrapped[k - 1].size();
            while (off < sentence.size() && sentence[off] == ' ') ++off;
        }
        start.push_back(off);
        l.lines.push_back(without_trailing_blanks(sentence.substr(off, wrapped[k].size())));
    }
    const auto place = [&](size_t o) {
        if (start.empty()) return Place{1, 1};
        const size_t k = size_t(std::upper_bound(start.begin(), start.end(), o) - start.begin());
        const size_t line = k == 0 ? 0 : k - 1;
        return Place{int(line) + 1, int(o - start[line]) + 1};
    };

    const size_t n = std::min(pos1.size(), pos2.size());
    for (size_t i = 0; i < n; ++i) {
        const size_t a = size_t(std::clamp(pos1[i] - 1, 0, int(sentence.size())));
        const size_t b = std::min(a + size_t(std::max(pos2[i], 0)), sentence.size());
        ItemPlace it;
        const Place first = place(a);
        it.row1 = first.row;
        it.col1 = first.col;
        it.logic = b > a && sentence[a] == ' ';
        if (b > a) {
            const Place last = place(b - 1);
            it.row2 = last.row;
            it.col2 = last.col;
        } else {
            it.row2 = it.row1;
            it.col2 = it.col1 - 1;
        }
        l.items.push_back(it);

        // The highlight runs from the first character that is not a blank
        // (the connector word, or the phrase) to the last one; every line it
        // crosses is lit to the end of the box.
        std::vector<Span> spans;
        size_t f = a, e = b;
        while (f < e && sentence[f] == ' ') ++f;
        while (e > f && sentence[e - 1] == ' ') --e;
        if (f < e) {
            const Place p = place(f), q = place(e - 1);
            for (int row = p.row; row <= q.row; ++row)
                spans.push_back(Span{row, row == p.row ? p.col : 1, row == q.row ? q.col : EDIT_WIDTH});
        }
        l.spans.push_back(std::move(spans));
    }
    return l;
}

int scroll_top(const EditorLayout& l, int p, int top, int height) {
    const int n = l.line_count();
    if (n <= height) return 1;
    top = std::clamp(top, 1, n - height + 1);
    if (p < 1 || p > int(l.items.size())) return top;
    const std::vector<Span>& s = l.spans[size_t(p) - 1];
    const int first = s.empty() ? l.items[size_t(p) - 1].row1 : s.front().line;
    const int last = s.empty() ? first : s.back().line;
    if (last > top + height - 1) top = last - height + 1;
    if (first < top) top = first;
    return top;
}

}  // namespace plavik
