// A scripted byte line for the XMODEM tests: bytes waiting to be read, a
// reaction to every write (so a script can play the other side), and a
// clock of its own that advances by each time-out and by a set cost per byte
// read, so that no test waits in real time.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "platform/serial/xmodem.h"

namespace plavik::test {

class ScriptLine : public rt::serial::ByteLine {
public:
    std::deque<uint8_t> in;                 // bytes the other side has sent
    std::vector<uint8_t> out;               // everything we wrote
    // Called with each write; may push answers into `in`.
    std::function<void(ScriptLine&, const std::vector<uint8_t>&)> on_write;
    // Called when `in` runs dry during a read; may push more (an endless sender).
    std::function<void(ScriptLine&)> on_empty;
    bool up = true;
    std::function<bool()> abort;
    long long clock = 0;
    int ms_per_byte = 0;

    int read_byte(int timeout_ms) override {
        if (in.empty() && on_empty) on_empty(*this);
        if (in.empty()) {
            clock += timeout_ms > 0 ? timeout_ms : 1;
            return NONE;
        }
        clock += ms_per_byte;
        const int b = in.front();
        in.pop_front();
        return b;
    }
    bool write(const uint8_t* p, size_t n) override {
        std::vector<uint8_t> v(p, p + n);
        out.insert(out.end(), v.begin(), v.end());
        if (on_write) on_write(*this, v);
        return true;
    }
    bool carrier() override { return up; }
    bool user_abort() override { return abort && abort(); }
    long long now_ms() override { return clock; }

    void push(const std::vector<uint8_t>& v) { in.insert(in.end(), v.begin(), v.end()); }
};

}  // namespace plavik::test
