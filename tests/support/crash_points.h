// Crashes on purpose, for the tests that prove what a killed writer leaves:
// work run in a forked child that is killed (SIGKILL, no clean-up of any
// kind) before its k-th step that changes a table or memo file, or after a
// given time.
#pragma once
#include <functional>

namespace plavik::test {

// Runs work in a child killed before its k-th write step (k from 1).
// True when the child was killed; false when the work ended before step k.
bool killed_at_step(long k, const std::function<void()>& work);
// Runs work in a child killed after `micros` microseconds (real time).
// True when the child was killed; false when it ended before.
bool killed_after(long micros, const std::function<void()>& work);

}  // namespace plavik::test
