// The system's clock: the monotonic clock, poll() for the waits, and the
// local date and time.
#include "platform/os/clock.h"

#include <time.h>

#include <cmath>

namespace rt {

namespace {

double seconds_of(const timespec& ts) { return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9; }

class SystemClock final : public Clock {
public:
    double seconds() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return seconds_of(ts);
    }
    // A third of the cost of the fine clock, to 4 ms or so.
    double coarse_seconds() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return seconds_of(ts);
    }
    int wait(pollfd* fds, size_t n, int ms) override { return ::poll(fds, nfds_t(n), ms); }
};

}  // namespace

void Clock::sleep_ms(int ms) {
    if (ms <= 0) return;
    const double end = seconds() + ms / 1000.0;
    for (;;) {
        const double left = end - seconds();
        if (left <= 0) return;
        wait(nullptr, 0, int(std::ceil(left * 1000.0)));
    }
}

Clock& system_clock() {
    static SystemClock c;
    return c;
}

// Worked out again only when the second changes: a table stamps the date
// in its header at every record it appends.
LocalTime local_time() {
    thread_local time_t worked = -1;
    thread_local LocalTime then{};
    const time_t t = time(nullptr);
    if (t != worked) {
        struct tm lt {};
        localtime_r(&t, &lt);
        then = {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec};
        worked = t;
    }
    return then;
}

}  // namespace rt
