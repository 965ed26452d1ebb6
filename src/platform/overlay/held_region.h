// Pieces of the screen kept while something is written over them for a time
// and put back afterwards: a held region (a menu message, an entry message on
// row 0), and the guard of a routine that draws over the screen and must
// leave it as it found it.
#pragma once
#include <exception>

#include "platform/runtime/runtime.h"

namespace rt {

class HeldRegion {
public:
    // Keeps the rectangle as it is now; one held before is put back first.
    void hold(int top, int left, int bottom, int right) {
        put_back();
        saved_ = runtime().screen.save(top, left, bottom, right);
        held_ = true;
    }
    void put_back() {
        if (held_) runtime().screen.restore(saved_);
        held_ = false;
    }
    bool held() const { return held_; }

private:
    Region saved_;
    bool held_ = false;
};

// Keeps a rectangle (the whole screen by default, none with CursorOnly),
// the cursor's place and visibility and the colours; puts them all back when the routine returns.
// A routine left by an error leaves the screen as it stands, so that the
// error's own message is what the user sees.
class ScreenGuard {
public:
    ScreenGuard() : ScreenGuard(0, 0, ROWS - 1, COLS - 1) {}
    ScreenGuard(int top, int left, int bottom, int right)
        : region_(runtime().screen.save(top, left, bottom, right)),
          row_(runtime().screen.row()), col_(runtime().screen.col()),
          cursor_(runtime().screen.cursor_shown()), colors_(runtime().screen.colors()),
          unwinding_(std::uncaught_exceptions()) {}
    // The cursor and the colours alone, for a routine whose writing stays
    // on the screen.
    struct CursorOnly {};
    explicit ScreenGuard(CursorOnly)
        : row_(runtime().screen.row()), col_(runtime().screen.col()),
          cursor_(runtime().screen.cursor_shown()), colors_(runtime().screen.colors()),
          unwinding_(std::uncaught_exceptions()) {}
    ~ScreenGuard() {
        if (std::uncaught_exceptions() > unwinding_) return;
        Screen& s = runtime().screen;
        s.restore(region_);
        s.set_cursor(row_, col_);
        s.show_cursor(cursor_);
        s.set_colors(colors_);
    }
    ScreenGuard(const ScreenGuard&) = delete;
    ScreenGuard& operator=(const ScreenGuard&) = delete;

private:
    Region region_;
    int row_, col_;
    bool cursor_;
    Colors colors_;
    int unwinding_;
};

}  // namespace rt
