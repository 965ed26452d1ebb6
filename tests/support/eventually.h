// Waiting in a test for something that sends no word of its own when it
// happens (a file a peer writes, a carrier raised, a child at a point):
// the condition asked again every few milliseconds until it holds or the
// time is up.
#pragma once
#include <functional>

namespace plavik::test {

// Whether `done` came to hold within `timeout_ms` (asked every `every_ms`).
bool eventually(const std::function<bool()>& done, int timeout_ms = 5000, int every_ms = 10);

}  // namespace plavik::test
