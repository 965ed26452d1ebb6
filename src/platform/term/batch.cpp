// The backend without a terminal: polls find no key, a wait for one raises
// NoKeyboard, tones are silent.
#include "platform/term/batch.h"

#include <time.h>

namespace rt {

namespace {

struct tm local_now() {
    const time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    return lt;
}

class BatchBackend : public Backend {
public:
    void present(const Screen&) override {}
    bool next_key(KeyEvent&, int timeout_ms) override {
        if (timeout_ms < 0) throw NoKeyboard();
        return false;
    }
    void tone(double, double) override {}
    void sleep_ms(int ms) override {
        if (ms <= 0) return;
        timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }
    double seconds() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    Date today() override {
        const struct tm lt = local_now();
        return Date::from_ymd(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    }
    std::string clock_time() override {
        const struct tm lt = local_now();
        char buf[16];
        strftime(buf, sizeof buf, "%H:%M:%S", &lt);
        return buf;
    }
};

}  // namespace

std::unique_ptr<Backend> make_batch_backend() { return std::make_unique<BatchBackend>(); }

}  // namespace rt
