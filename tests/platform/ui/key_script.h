// Key scripts for the screen-service tests as lists of steps: "<Name>"
// presses a named key ("<Enter>", "<Ctrl-W>", "<F12>"), read by the one key
// script reader (support/key_script.h); anything else types its characters.
#pragma once
#include <string>
#include <vector>

#include "support/headless_backend.h"
#include "platform/runtime/runtime.h"
#include "support/screen_snapshot.h"

namespace plavik::test {

inline void script(rt::HeadlessBackend& keys, const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
        if (s.size() > 2 && s.front() == '<' && s.back() == '>') keys.script("{" + s.substr(1, s.size() - 2) + "}");
        else keys.type(s);
    }
}

// The screen as the hot key F12 saw it inside a wait.
using Seen = ScreenSnapshot;

// Binds F12 to copy the screen into `into` each time a wait reads it.
inline void snap_on_f12(std::vector<Seen>& into) {
    rt::set_key(rt::K::F12, [&into] { into.push_back(take_snapshot()); });
}

}  // namespace plavik::test
