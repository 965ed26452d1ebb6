// The clock and the waits: the one place where the run time reads the time
// or rests. The program's clock is the system's; the backend hands it out
// (Backend::clock()), so that a test's backend can give a scripted one whose
// waits move its time on instead of passing.
#pragma once
#include <poll.h>

#include <cstddef>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    // A monotonic time in seconds.
    virtual double seconds() = 0;
    // The same, read cheaply and less finely (to a few milliseconds).
    virtual double coarse_seconds() { return seconds(); }
    // Waits up to ms (0: only looks) for one of the n descriptors to be
    // ready, as poll() does; with none it rests that long, or less when a
    // signal comes. poll()'s result.
    virtual int wait(pollfd* fds, size_t n, int ms) = 0;
    // Rests ms in all, whatever signals come meanwhile.
    void sleep_ms(int ms);
};

// The operating system's clock.
Clock& system_clock();

// The date and time of day where the user is.
struct LocalTime {
    int year, month, day;
    int hour, minute, second;
};
LocalTime local_time();

}  // namespace rt
