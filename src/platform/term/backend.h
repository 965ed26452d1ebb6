// The backend interface: where the virtual screen is shown and keys, time and
// sound come from. The product has the ncursesw terminal; tests bring their own.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/term/keys.h"
#include "platform/screen/screen.h"

namespace rt {

class Backend {
public:
    virtual ~Backend() = default;
    // Show what changed on the screen since the last call.
    virtual void present(const Screen& s) = 0;
    // Next key event: timeout_ms < 0 waits for ever, 0 polls. False when none came.
    virtual bool next_key(KeyEvent& k, int timeout_ms) = 0;
    virtual void tone(double hz, double ticks) = 0;
    virtual void sleep_ms(int ms) = 0;
    virtual double seconds() = 0;     // monotonic clock
    // The same clock, read cheaply and less finely (to a few milliseconds):
    // for the checks a long loop makes on every step.
    virtual double coarse_seconds() { return seconds(); }
    virtual Date today() = 0;         // local date
    virtual std::string clock_time() = 0;   // local "hh:mm:ss"
    // Leave full-screen mode for a while (shell, external command) and come back.
    virtual void suspend() {}
    virtual void resume() {}
    // Restore the terminal; safe to call more than once.
    virtual void shutdown() {}
    // A caller is waiting on something other than a key (a key peek in a loop,
    // a port): give the processor a rest. The terminal sleeps a millisecond.
    virtual void idle() {}
};

}  // namespace rt
