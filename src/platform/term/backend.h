// The backend interface: where the virtual screen is shown and keys, time and
// sound come from. The product has the ncursesw terminal; tests bring their own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/os/clock.h"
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
    // The one clock of the run: the run time's waits, its serial ports and
    // the transfers over them read it and wait through it. The system's,
    // unless the backend brings its own (a test's scripted clock).
    virtual Clock& clock() { return system_clock(); }
    virtual void sleep_ms(int ms) { clock().sleep_ms(ms); }
    double seconds() { return clock().seconds(); }   // monotonic
    // The same clock, read cheaply and less finely (to a few milliseconds):
    // for the checks a long loop makes on every step.
    double coarse_seconds() { return clock().coarse_seconds(); }
    virtual Date today() {   // local date
        const LocalTime t = local_time();
        return Date::from_ymd(t.year, t.month, t.day);
    }
    virtual std::string clock_time() {   // local "hh:mm:ss"
        const LocalTime t = local_time();
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
        return buf;
    }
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
