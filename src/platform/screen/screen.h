// The virtual 25 x 80 screen of code page 437 cells with attributes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/color.h"

namespace rt {

constexpr int ROWS = 25;
constexpr int COLS = 80;

struct Cell {
    uint8_t ch = ' ';
    Attr attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// A saved rectangle, restored where it came from.
struct Region {
    int top = 0, left = 0, bottom = -1, right = -1;
    std::vector<Cell> cells;
};

// Box frames: single "\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3", double "\xc9\xcd\xbb\xba\xbc\xcd\xc8\xba".
enum class Frame { Single, Double };

class Screen {
public:
    Screen();

    // Colours in force for text ("say") and for entry fields and the bar ("get").
    void set_color(const std::string& text);
    void set_colors(Colors c) { colors_ = c; }
    Colors colors() const { return colors_; }

    // Writes text from (row, col) in the standard colour (or the given
    // attribute), cut at the right edge; the cursor ends after the text.
    // Rows and columns out of the screen are ignored, never an error.
    void say(int row, int col, const std::string& text);
    void say(int row, int col, const std::string& text, Attr attr);
    void say_enhanced(int row, int col, const std::string& text);
    void put(int row, int col, uint8_t ch, Attr attr);
    // n characters from (row, col) on one row, as n puts (cut at the edges).
    void put_run(int row, int col, const uint8_t* chars, int n, Attr attr);

    void box(int top, int left, int bottom, int right, Frame f);
    void clear();                                            // all blank, standard colour, cursor 0,0
    void clear_region(int top, int left, int bottom, int right);   // blanks in the standard colour
    // Scroll the rectangle up by n rows (down when n < 0), blanking what comes in; 0 blanks it.
    void scroll(int top, int left, int bottom, int right, int n);
    Region save(int top, int left, int bottom, int right) const;
    Region save() const { return save(0, 0, ROWS - 1, COLS - 1); }
    void restore(const Region& r);

    void set_cursor(int row, int col);
    int row() const { return crow_; }
    int col() const { return ccol_; }
    void show_cursor(bool on) { cursor_on_ = on; }
    bool cursor_shown() const { return cursor_on_; }

    const Cell& at(int row, int col) const { return cells_[row][col]; }
    // Row as text (CP437 bytes), and from col for len characters.
    std::string text(int row) const;
    std::string text(int row, int col, int len) const;

    // Incremented on every change, so a backend knows when to paint.
    uint64_t version() const { return version_; }
    // The row written last (say, put); -1 after a clear. A terminal shorter
    // than the screen shows the rows around it.
    int last_row() const { return last_row_; }

private:
    std::array<std::array<Cell, COLS>, ROWS> cells_;
    Colors colors_;
    // The last colour texts parsed, by their text: a message line switches
    // between two on every job of a run.
    struct ParsedColors {
        std::string text;
        Colors colors;
        bool used = false;
    };
    std::array<ParsedColors, 2> parsed_;
    size_t parsed_next_ = 0;
    int crow_ = 0, ccol_ = 0;
    bool cursor_on_ = false;
    uint64_t version_ = 0;
    int last_row_ = -1;
};

}  // namespace rt
