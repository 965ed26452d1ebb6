// Helpers of the serial kit's tests: result words, exact reads, all byte values.
#pragma once
#include <chrono>
#include <string>

#include "platform/serial/kit.h"

namespace plavik::test {

inline double wall() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The next non-empty line from the modem (echoed commands included), or ""
// when none came within the time.
inline std::string next_line(int port, int timeout_s = 5) {
    const double until = wall() + timeout_s;
    while (wall() < until) {
        std::string s = rt::serial::RXSTRING(port, 200, 13, 1, 0, 0, 0);
        if (!s.empty() && rt::serial::RXSTRINGER() == rt::serial::RX_STOP_BYTE) return s;
    }
    return "";
}

// Lines until one equals or starts with `word`; false when none came in time.
inline bool await_line(int port, const std::string& word, int timeout_s = 5, std::string* got = nullptr) {
    const double until = wall() + timeout_s;
    while (wall() < until) {
        const std::string s = next_line(port, 1);
        if (s.rfind(word, 0) == 0) {
            if (got) *got = s;
            return true;
        }
    }
    return false;
}

// Exactly n received bytes (fewer when the time ran out).
inline std::string read_exact(int port, size_t n, int timeout_ms = 5000) {
    std::string s;
    rt::serial::Port* p = rt::serial::port_of(port);
    if (!p) return s;
    const double until = wall() + timeout_ms / 1000.0;
    char buf[4096];
    while (s.size() < n && wall() < until) {
        const size_t k = p->read(buf, std::min(sizeof buf, n - s.size()), 100);
        s.append(buf, k);
    }
    return s;
}

inline std::string all_bytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

}  // namespace plavik::test
