// The screen-service tests' look inside a wait: the hot key F12, scripted
// among the keys, copies the screen as the wait saw it.
#pragma once
#include <vector>

#include "platform/runtime/runtime.h"
#include "support/screen_snapshot.h"

namespace plavik::test {

// The screen as the hot key F12 saw it inside a wait.
using Seen = ScreenSnapshot;

// Binds F12 to copy the screen into `into` each time a wait reads it.
inline void snap_on_f12(std::vector<Seen>& into) {
    rt::set_key(rt::K::F12, [&into] { into.push_back(take_snapshot()); });
}

}  // namespace plavik::test
