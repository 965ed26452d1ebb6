// The XMODEM engine. The receiver asks with "C" for CRC-16 and falls back to
// NAK (checksum) when the sender does not answer; it acknowledges a repeated
// block without keeping it, NAKs a damaged one after the line goes quiet,
// and cancels on a block out of sequence. An EOT is taken only when it comes
// twice (the first is NAKed), so that a damaged header byte cannot end a
// transfer early.
#include "platform/serial/xmodem.h"

#include <algorithm>
#include <vector>

#include "platform/serial/line.h"
#include "platform/serial/xmodem_block.h"

namespace rt::serial {

long long ByteLine::now_ms() { return static_cast<long long>(now() * 1000.0); }

namespace {

using namespace xmodem_byte;

// What stopped a wait before its time.
enum class Stop { None, Carrier, User };

class Session {
public:
    Session(ByteLine& line, const XmodemTimes& t) : line_(line), t_(t) {}

    // A byte within timeout_ms, or ByteLine::NONE; stop_ says when the
    // carrier went or the user pressed Ctrl-X.
    int get(int timeout_ms) {
        const long long end = line_.now_ms() + std::max(timeout_ms, 0);
        for (;;) {
            const long long now = line_.now_ms();
            if (now - last_check_ >= t_.poll_ms) {
                last_check_ = now;
                if (!check()) return ByteLine::NONE;
            }
            const long long left = std::max<long long>(end - now, 0);
            const int b = line_.read_byte(int(std::min<long long>(left, t_.poll_ms)));
            if (b != ByteLine::NONE) return b;
            if (line_.now_ms() >= end) return ByteLine::NONE;
        }
    }

    void send(uint8_t b) { line_.write(&b, 1); }
    void send(const std::vector<uint8_t>& v) { line_.write(v.data(), v.size()); }

    // Eight CANs end the other side's transfer; the backspaces wipe them
    // from a screen that shows them.
    void cancel() {
        std::vector<uint8_t> v(8, CAN);
        v.insert(v.end(), 8, BS);
        send(v);
    }

    // Reads until the line is quiet (or a bound on the reading), so that
    // the rest of a damaged block is not taken for a new one.
    void purge() {
        const long long end = line_.now_ms() + t_.purge_max_ms;
        while (stop_ == Stop::None && line_.now_ms() < end)
            if (get(t_.purge_quiet_ms) == ByteLine::NONE) break;
    }

    Stop stop() const { return stop_; }
    // The result of a stopped transfer; Ctrl-X cancels the other side.
    int stopped() {
        if (stop_ == Stop::User) cancel();
        return stop_ == Stop::Carrier ? XM_CARRIER_LOST : XM_KEY_ABORT;
    }

private:
    bool check() {
        if (stop_ == Stop::None) {
            if (!line_.carrier()) stop_ = Stop::Carrier;
            else if (line_.user_abort()) stop_ = Stop::User;
        }
        return stop_ == Stop::None;
    }

    ByteLine& line_;
    const XmodemTimes& t_;
    Stop stop_ = Stop::None;
    long long last_check_ = -(1LL << 60);
};

// Hands the statistics to the caller however the transfer ends.
struct Report {
    const XmodemStats& st;
    XmodemStats* out;
    ~Report() {
        if (out) *out = st;
    }
};

}  // namespace

int xmodem_receive(ByteLine& line, const XmodemSink& sink, const XmodemTimes& t,
                   const XmodemProgress& progress, XmodemStats* out) {
    Session s(line, t);
    XmodemStats st;
    st.crc = t.ask_crc;
    bool started = false;      // a block header has come: the check is fixed
    int requests = 0;          // "C"s or NAKs sent before the first block
    int errors = 0;            // errors in a row
    bool eot_once = false;
    int cans = 0;
    uint8_t expected = 1;
    std::vector<uint8_t> body(block_body_size(1024, true));

    const Report report{st, out};
    // An error in a row: a NAK asks again, until too many.
    auto fail_once = [&]() -> bool {
        if (++errors >= t.retries) {
            s.cancel();
            return false;
        }
        s.send(NAK);
        return true;
    };

    s.send(st.crc ? C : NAK);
    ++requests;
    for (;;) {
        // Wait for a header.
        const int wait = started || !st.crc ? t.block_ms : t.crc_request_ms;
        const long long deadline = line.now_ms() + wait;
        int header = ByteLine::NONE;
        while (header == ByteLine::NONE) {
            const long long left = deadline - line.now_ms();
            if (left <= 0) break;
            const int b = s.get(int(left));
            if (s.stop() != Stop::None) return s.stopped();
            if (b == ByteLine::NONE) break;
            if (b == CAN) {
                if (++cans >= 2) return XM_REMOTE_CANCEL;
                continue;
            }
            cans = 0;
            if (b == SOH || b == STX || b == EOT) header = b;
            // Anything else between blocks is noise.
        }
        if (header == ByteLine::NONE) {
            if (!started) {
                if (++requests > t.retries) {
                    s.cancel();
                    return XM_TIMEOUT;
                }
                if (st.crc && requests > t.crc_requests) st.crc = false;
                s.send(st.crc ? C : NAK);
                continue;
            }
            if (!fail_once()) return XM_TIMEOUT;
            continue;
        }
        if (header == EOT) {
            if (!eot_once) {
                eot_once = true;
                s.send(NAK);
                continue;
            }
            s.send(ACK);
            return XM_DONE;
        }
        eot_once = false;
        started = true;

        // The block after its header.
        const size_t data_size = block_data_size(uint8_t(header));
        const size_t need = block_body_size(data_size, st.crc);
        size_t got = 0;
        while (got < need) {
            const int b = s.get(t.char_ms);
            if (s.stop() != Stop::None) return s.stopped();
            if (b == ByteLine::NONE) break;
            body[got++] = uint8_t(b);
        }
        if (got < need) {
            if (!fail_once()) return XM_TIMEOUT;
            continue;
        }
        if (check_block(body.data(), need, data_size, st.crc) != BlockCheck::Good) {
            s.purge();
            if (s.stop() != Stop::None) return s.stopped();
            if (!fail_once()) return XM_FAILED;
            continue;
        }
        const uint8_t number = body[0];
        if (number == expected) {
            if (!sink(body.data() + 2, data_size)) {
                s.cancel();
                return XM_FILE_ERROR;
            }
            ++expected;
            ++st.blocks;
            st.bytes += static_cast<long long>(data_size);
            errors = 0;
            s.send(ACK);
            if (progress) progress(st);
        } else if (number == uint8_t(expected - 1)) {
            // Our ACK was lost and the sender repeats the block: take it again
            // without keeping it. A sender that repeats for ever is stopped
            // by the error count.
            if (++errors >= t.retries) {
                s.cancel();
                return XM_FAILED;
            }
            s.send(ACK);
        } else {
            s.cancel();
            return XM_FAILED;
        }
    }
}

int xmodem_send(ByteLine& line, const XmodemSource& source, const XmodemTimes& t,
                const XmodemProgress& progress, XmodemStats* out) {
    Session s(line, t);
    XmodemStats st;
    const Report report{st, out};

    // The receiver's request chooses the check.
    {
        const long long deadline = line.now_ms() + t.sender_start_ms;
        int cans = 0;
        bool asked = false;
        while (!asked) {
            const long long left = deadline - line.now_ms();
            if (left <= 0) return XM_TIMEOUT;
            const int b = s.get(int(left));
            if (s.stop() != Stop::None) return s.stopped();
            if (b == ByteLine::NONE) return XM_TIMEOUT;
            if (b == CAN) {
                if (++cans >= 2) return XM_REMOTE_CANCEL;
                continue;
            }
            cans = 0;
            if (b == NAK || b == C) {
                st.crc = b == C;
                asked = true;
            }
        }
    }

    // The answer to what was just sent.
    enum class Answer { Ack, Nak, Quiet, Cancel, Stopped };
    auto answer = [&]() -> Answer {
        const long long deadline = line.now_ms() + t.block_ms;
        int cans = 0;
        for (;;) {
            const long long left = deadline - line.now_ms();
            if (left <= 0) return Answer::Quiet;
            const int b = s.get(int(left));
            if (s.stop() != Stop::None) return Answer::Stopped;
            if (b == ByteLine::NONE) return Answer::Quiet;
            if (b == ACK) return Answer::Ack;
            if (b == CAN) {
                if (++cans >= 2) return Answer::Cancel;
                continue;
            }
            cans = 0;
            if (b == NAK || b == C) return Answer::Nak;
            // Noise: wait on.
        }
    };
    // Sends until acknowledged; a result < 0 ends the transfer, 0 goes on.
    auto deliver = [&](const std::vector<uint8_t>& what) -> int {
        for (int errors = 0;;) {
            for (int stale = 0; stale < 2048 && s.get(t.settle_ms) != ByteLine::NONE;) ++stale;
            if (s.stop() != Stop::None) return s.stopped();
            s.send(what);
            const Answer a = answer();
            if (a == Answer::Ack) return XM_DONE;
            if (a == Answer::Stopped) return s.stopped();
            if (a == Answer::Cancel) return XM_REMOTE_CANCEL;
            if (++errors >= t.retries) {
                s.cancel();
                return a == Answer::Quiet ? XM_TIMEOUT : XM_FAILED;
            }
        }
    };

    uint8_t number = 1;
    std::vector<uint8_t> data(128);
    for (;;) {
        long n = source(data.data(), data.size());
        if (n < 0 || n > long(data.size())) {
            s.cancel();
            return XM_FILE_ERROR;
        }
        if (n == 0) break;
        const int r = deliver(build_block(number, data.data(), size_t(n), 128, st.crc));
        if (r != XM_DONE) return r;
        ++number;
        ++st.blocks;
        st.bytes += n;
        if (progress) progress(st);
    }

    // Every block is acknowledged. A receiver that hangs up on our EOT
    // without its ACK reaching us (lrzsz flushes its output as it exits)
    // has the whole file.
    const int r = deliver({EOT});
    return r == XM_CARRIER_LOST ? XM_DONE : r;
}

long xmodem_send_seconds(long long bytes, long bps, int block_size) {
    if (bps <= 0 || block_size <= 0 || bytes < 0) return -1;
    const long long blocks = (bytes + block_size - 1) / block_size;
    const long long line_bytes = blocks * (block_size + 5 + 1) + 2;   // and EOT, ACK
    return long((line_bytes * 10 + bps - 1) / bps);
}

}  // namespace rt::serial
