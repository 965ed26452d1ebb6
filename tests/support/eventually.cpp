/*
 * Polls a condition against a deadline on the steady clock, which changes to the system's time do
 * not move.
 */
#include "support/eventually.h"

#include <chrono>
#include <thread>

namespace plavik::test {

bool eventually(const std::function<bool()>& done, int timeout_ms, int every_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Asked before the deadline is looked at, so a time-out of 0 still asks once.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(every_ms));
    }
}

}  // namespace plavik::test
