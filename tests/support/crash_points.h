// Crashes on purpose, for the tests that prove what a killed writer leaves:
// work run in a forked child that is killed (SIGKILL, no clean-up of any
// kind) before its k-th step that changes a table or memo file, after a
// given time or once a condition holds; and work run in a child that ends
// without clean-up.
#pragma once
#include <functional>

namespace plavik::test {

// Runs work in a child killed before its k-th write step (k from 1).
// True when the child was killed; false when the work ended before step k.
bool killed_at_step(long k, const std::function<void()>& work);
// Runs work in a child killed when the k-th file it writes whole (a subset
// file, a table made, a copy) is on disk beside its name, about to take it.
// True when the child was killed; false when the work ended before.
bool killed_at_rename(long k, const std::function<void()>& work);
// Runs work in a child killed after `micros` microseconds (real time).
// True when the child was killed; false when it ended before.
bool killed_after(long micros, const std::function<void()>& work);
// Runs work in a child killed as soon as `ready` holds (asked every 10 ms,
// for up to 10 s). True when it held and the kill ended the child.
bool killed_when(const std::function<bool()>& ready, const std::function<void()>& work);
// Runs work in a forked child that then ends at once (_exit: no clean-up).
// Its exit code: 0 when work returned, 3 when it threw; -1 for a signal.
int exit_of_child(const std::function<void()>& work);

}  // namespace plavik::test
