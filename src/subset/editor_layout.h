// Where the criterion editor shows each item: the sentence wrapped at 78
// columns, and each item's place found from its phrase's position in the
// sentence (POS1, POS2) and the wrap, so that no character a value may hold
// can confuse it.
#pragma once
#include <string>
#include <vector>

namespace plavik {

constexpr int EDIT_WIDTH = 78;   // columns 1..78 inside the box
constexpr int EDIT_LINES = 20;   // rows 2..21

// One item's place; lines and columns 1-based within the wrapped lines.
struct ItemPlace {
    int row1 = 1, col1 = 1;   // its first character: the blank before its connector word, if any
    int row2 = 1, col2 = 0;   // its last character
    bool logic = false;       // its phrase begins with connector words
};

// A piece of a line to highlight: columns from..to of line `line`.
struct Span {
    int line = 1, from = 1, to = 0;
    bool operator==(const Span&) const = default;
};

struct EditorLayout {
    std::vector<std::string> lines;      // the wrapped lines, trailing blanks removed
    std::vector<ItemPlace> items;        // items[i - 1] is item i
    std::vector<std::vector<Span>> spans;   // what a highlight of item i covers
    int line_count() const { return int(lines.size()); }
};

// pos1[i - 1], pos2[i - 1]: where item i's phrase starts in the sentence
// (1-based) and how long it is. An item with an empty phrase gets an empty
// highlight at the place where the next item begins.
EditorLayout layout_sentence(const std::string& sentence, const std::vector<int>& pos1,
                             const std::vector<int>& pos2);

// The first line (1-based) of a window of `height` lines that shows item p
// whole, moved as little as possible from `top`.
int scroll_top(const EditorLayout& l, int p, int top, int height = EDIT_LINES);

}  // namespace plavik
