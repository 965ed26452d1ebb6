// The virtual screen: writing, boxes, scrolling, saving and restoring cells.
#include "platform/screen/screen.h"

#include <algorithm>

namespace rt {

namespace {

// Drawing changes a grid of cells in memory, and each change to the grid or the cursor raises
// version_. Rectangle operations pass their corners through clip and single cells go through
// on_screen, so what lies outside the screen is cut off or ignored before the grid is indexed.
// Text writes, box, clear and set_cursor move the cursor; the other drawing calls leave it where
// it was. box is built on put, and scroll blanks the rows it opens through clear_region.
bool on_screen(int row, int col) { return row >= 0 && row < ROWS && col >= 0 && col < COLS; }

// Clips a rectangle to the screen; false when nothing of it is left.
bool clip(int& top, int& left, int& bottom, int& right) {
    // Corners are inclusive and changed in place, even when the result is false. Rows -3 to 30
    // become 0 to 24; columns 80 to 90 become 80 to 79, which is empty.
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, ROWS - 1);
    right = std::min(right, COLS - 1);
    return top <= bottom && left <= right;
}

}  // namespace

Screen::Screen() {
    for (auto& r : cells_) r.fill(Cell{' ', colors_.standard});
}

// A text found in parsed_ skips the parsing. A new one takes the slot at parsed_next_, the two
// slots in turn, and a hit does not change that turn. Cells already drawn keep their attributes.
void Screen::set_color(const std::string& text) {
    for (const ParsedColors& p : parsed_)
        if (p.used && p.text == text) {
            colors_ = p.colors;
            return;
        }
    colors_ = parse_colors(text);
    ParsedColors& p = parsed_[parsed_next_];
    parsed_next_ = (parsed_next_ + 1) % parsed_.size();
    p.text = text;
    p.colors = colors_;
    p.used = true;
}

void Screen::say(int row, int col, const std::string& text) { say(row, col, text, colors_.standard); }

void Screen::say_enhanced(int row, int col, const std::string& text) { say(row, col, text, colors_.enhanced); }

void Screen::say(int row, int col, const std::string& text, Attr attr) {
    if (row < 0 || row >= ROWS) return;
    const long end = static_cast<long>(col) + static_cast<long>(text.size());
    for (long c = std::max(col, 0); c < std::min<long>(end, COLS); ++c)
        cells_[row][c] = Cell{static_cast<uint8_t>(text[c - col]), attr};
    // "HELLO" at column 78 shows "HE" and leaves the cursor at 80; at column -3 it shows "LO" and
    // leaves it at 2. Text ending left of column 0 does not move the cursor.
    if (end >= 0) {
        crow_ = row;
        ccol_ = static_cast<int>(std::min<long>(end, COLS));   // COLS: just past the right edge
    }
    last_row_ = row;
    ++version_;
}

void Screen::put(int row, int col, uint8_t ch, Attr attr) {
    if (!on_screen(row, col)) return;
    cells_[row][col] = Cell{ch, attr};
    last_row_ = row;
    ++version_;
}

void Screen::put_run(int row, int col, const uint8_t* chars, int n, Attr attr) {
    if (row < 0 || row >= ROWS || n <= 0) return;
    // chars[0] belongs to col even when that is off the screen: with col -2 and n 5, chars[2] to
    // chars[4] land in columns 0 to 2.
    const int from = std::max(col, 0), to = std::min(col + n, COLS);
    if (from >= to) return;
    Cell* cells = cells_[row].data();
    for (int c = from; c < to; ++c) cells[c] = Cell{chars[c - col], attr};
    last_row_ = row;
    ++version_;
}

void Screen::box(int top, int left, int bottom, int right, Frame f) {
    if (bottom < top || right < left) return;
    // top-left, top, top-right, right, bottom-right, bottom, bottom-left, left
    const char* fr = f == Frame::Single ? "\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3" : "\xc9\xcd\xbb\xba\xbc\xcd\xc8\xba";
    auto ch = [&](int i) { return static_cast<uint8_t>(fr[i]); };
    const Attr a = colors_.standard;
    // Loops kept to the screen: coordinates far outside it cost nothing.
    for (long c = std::max(left + 1L, 0L); c < std::min<long>(right, COLS); ++c) {
        put(top, static_cast<int>(c), ch(1), a);
        put(bottom, static_cast<int>(c), ch(5), a);
    }
    for (long r = std::max(top + 1L, 0L); r < std::min<long>(bottom, ROWS); ++r) {
        put(static_cast<int>(r), left, ch(7), a);
        put(static_cast<int>(r), right, ch(3), a);
    }
    // The corners come last, so in a box one row high the bottom corners replace the top ones.
    put(top, left, ch(0), a);
    put(top, right, ch(2), a);
    put(bottom, right, ch(4), a);
    put(bottom, left, ch(6), a);
    // The cursor goes to the first cell inside the frame. set_cursor would accept column 80, so a
    // box starting in the last column is kept out here.
    if (top < ROWS - 1 && left < COLS - 1) set_cursor(top + 1, left + 1);
    ++version_;
}

void Screen::clear() {
    for (auto& r : cells_) r.fill(Cell{' ', colors_.standard});
    crow_ = ccol_ = 0;
    last_row_ = -1;
    ++version_;
}

void Screen::clear_region(int top, int left, int bottom, int right) {
    if (!clip(top, left, bottom, right)) return;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) cells_[r][c] = Cell{' ', colors_.standard};
    ++version_;
}

void Screen::scroll(int top, int left, int bottom, int right, int n) {
    if (!clip(top, left, bottom, right)) return;
    const int height = bottom - top + 1;
    // Negating in long keeps the smallest int from overflowing. Past this test n is smaller than
    // the height either way, so -n below is harmless.
    if (n == 0 || n >= height || -static_cast<long>(n) >= height) {
        clear_region(top, left, bottom, right);
        return;
    }
    const int width = right - left + 1;
    if (n > 0) {
        // Going down from the top reads each row before it is overwritten. For rows 5 to 10 and n
        // 2, rows 7 to 10 move to 5 to 8, then 9 and 10 are blanked.
        for (int r = top; r <= bottom - n; ++r)
            std::copy_n(&cells_[r + n][left], width, &cells_[r][left]);
        clear_region(bottom - n + 1, left, bottom, right);
    } else {
        const int m = -n;
        // Scrolling down must start at the bottom for the same reason.
        for (int r = bottom; r >= top + m; --r)
            std::copy_n(&cells_[r - m][left], width, &cells_[r][left]);
        clear_region(top, left, top + m - 1, right);
    }
    ++version_;
}

Region Screen::save(int top, int left, int bottom, int right) const {
    Region g;
    // The empty region returned here has bottom -1, which restore refuses, so a save wholly off
    // the screen can be restored without effect.
    if (!clip(top, left, bottom, right)) return g;
    g.top = top;
    g.left = left;
    g.bottom = bottom;
    g.right = right;
    g.cells.reserve(static_cast<size_t>(bottom - top + 1) * (right - left + 1));
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) g.cells.push_back(cells_[r][c]);
    return g;
}

void Screen::restore(const Region& g) {
    int top = g.top, left = g.left, bottom = g.bottom, right = g.right;
    if (!clip(top, left, bottom, right) || top != g.top || left != g.left || bottom != g.bottom ||
        right != g.right)
        return;   // not a region this screen saved
    const size_t width = static_cast<size_t>(right - left + 1);
    // The copy below reads width cells for each row, so the count must match the corners exactly.
    if (g.cells.size() != width * (bottom - top + 1)) return;
    size_t i = 0;
    for (int r = top; r <= bottom; ++r, i += width) std::copy_n(&g.cells[i], width, &cells_[r][left]);
    ++version_;
}

void Screen::set_cursor(int row, int col) {
    // Column 80 is allowed because say leaves the cursor there after a full row; callers using
    // col() as a cell index must limit it first.
    if (row < 0 || row >= ROWS || col < 0 || col > COLS) return;
    crow_ = row;
    ccol_ = col;
    ++version_;
}

std::string Screen::text(int row) const { return text(row, 0, COLS); }

std::string Screen::text(int row, int col, int len) const {
    std::string s;
    if (row < 0 || row >= ROWS) return s;
    const int from = std::max(col, 0);
    // The end counts from the col given, so col -2 and len 5 return the three characters of
    // columns 0 to 2.
    const long to = std::min<long>(static_cast<long>(col) + len, COLS);
    for (long c = from; c < to; ++c) s += static_cast<char>(cells_[row][c].ch);
    return s;
}

}  // namespace rt
