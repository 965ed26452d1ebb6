// A copy of the virtual screen taken from inside a wait (usually by a hot
// key), for tests that need to see a screen the routine has left again.
#pragma once
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/screen/screen.h"

namespace plavik::test {

struct ScreenSnapshot {
    std::vector<std::string> rows;
    std::vector<std::vector<rt::Attr>> attrs;
    int crow = 0, ccol = 0;

    const std::string& row(int r) const { return rows[size_t(r)]; }
    // Two snapshots are the same screen when their cells are the same.
    bool operator==(const ScreenSnapshot& o) const { return rows == o.rows && attrs == o.attrs; }
    std::string text() const {
        std::string s;
        for (size_t r = 0; r < rows.size(); ++r) s += std::to_string(r) + "|" + rows[r] + "|\n";
        return s;
    }
};

inline ScreenSnapshot take_snapshot() {
    const rt::Screen& screen = rt::runtime().screen;
    ScreenSnapshot s;
    for (int r = 0; r < rt::ROWS; ++r) {
        s.rows.push_back(screen.text(r));
        std::vector<rt::Attr> a;
        for (int c = 0; c < rt::COLS; ++c) a.push_back(screen.at(r, c).attr);
        s.attrs.push_back(a);
    }
    s.crow = screen.row();
    s.ccol = screen.col();
    return s;
}

}  // namespace plavik::test
