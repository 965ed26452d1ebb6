// Key scripts for the screen-service tests: "<Name>" presses a named key
// ("<Enter>", "<Ctrl-W>", "<F12>"), anything else types its characters.
#pragma once
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/runtime.h"

namespace plavik::test {

inline void script(rt::HeadlessBackend& keys, const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
        if (s.size() > 2 && s.front() == '<' && s.back() == '>') keys.press(s.substr(1, s.size() - 2));
        else keys.type(s);
    }
}

// The screen as the hot key F12 saw it inside a wait.
struct Seen {
    std::vector<std::string> rows;
    std::vector<std::vector<rt::Attr>> attrs;
    int crow = 0, ccol = 0;
    const std::string& row(int r) const { return rows[size_t(r)]; }
};

// Binds F12 to copy the screen into `into` each time a wait reads it.
inline void snap_on_f12(std::vector<Seen>& into) {
    rt::set_key(rt::K::F12, [&into] {
        Seen s;
        for (int r = 0; r < rt::ROWS; ++r) {
            s.rows.push_back(rt::R().screen.text(r));
            std::vector<rt::Attr> a;
            for (int c = 0; c < rt::COLS; ++c) a.push_back(rt::R().screen.at(r, c).attr);
            s.attrs.push_back(a);
        }
        s.crow = rt::R().screen.row();
        s.ccol = rt::R().screen.col();
        into.push_back(std::move(s));
    });
}

}  // namespace plavik::test
