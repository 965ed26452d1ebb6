// Our XMODEM against lrzsz, the reference pair, over a pseudo-terminal:
// sx sends to our receiver (checksum, CRC, 1K), rx receives from our sender
// (checksum, CRC); a relay in the line drops bytes or flips bits; the
// sender killed, cancelled, Ctrl-X at our end.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/serial/fd_line.h"
#include "platform/serial/xmodem.h"
#include "pty_peer.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

using rt::serial::ByteLine;
using rt::serial::FdLine;

// Sends generated data between the XMODEM code and a real sx or rx, and checks what arrives, the
// statistics and the peer's exit status. The two helpers of the Lrzsz fixture each run one
// transfer from start to the peer's exit, and can put a FaultyLine between the protocol and the
// terminal. The abort, kill and silence tests drive the protocol directly instead, because they
// act on the line or the peer during the transfer.
std::string bytes_of(size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::mt19937 rng(seed);
    // From 256 bytes up the data holds every byte value, so also those the protocol uses as
    // control characters. The same size and seed give the same bytes again.
    for (size_t i = 0; i < n; ++i) s[i] = char(i < 256 ? i : rng() & 0xFF);   // every value first
    return s;
}

// The received bytes are the file followed by padding (SUB) up to a whole block.
void expect_padded(const std::string& got, const std::string& sent) {
    ASSERT_GE(got.size(), sent.size());
    EXPECT_EQ(got.substr(0, sent.size()), sent) << "data differs";
    EXPECT_EQ(got.size() % 128, 0u);
    // Padding stays under one 1K block. With blocks of 128, a file of 129 bytes arrives as 256,
    // 127 of them padding; an empty file may arrive as nothing at all.
    EXPECT_LT(got.size(), sent.size() + 1024);
    EXPECT_EQ(got.find_first_not_of('\x1a', sent.size()), std::string::npos);
}

// A relay on our side of the line: drops or flips the bits of received and
// sent bytes at given rates, from a fixed seed.
class FaultyLine : public ByteLine {
public:
    // The rates are chances per byte, and the two flags choose which direction suffers. The inner
    // line is only referred to, so it must outlive this one.
    FaultyLine(ByteLine& inner, double drop, double flip, bool on_read, bool on_write)
        : in_(inner), drop_(drop), flip_(flip), r_(on_read), w_(on_write) {}
    int read_byte(int timeout_ms) override {
        for (;;) {
            int b = in_.read_byte(timeout_ms);
            // A time-out passes through untouched; only real bytes can be lost or changed.
            if (b == NONE || !r_) return b;
            if (hit(drop_)) {
                ++faults;
                // Reads on for the next byte with the full time-out again, so one call can last
                // longer than timeout_ms.
                continue;
            }
            if (hit(flip_)) {
                ++faults;
                // Flipping exactly one bit means that a hit byte always differs from the original.
                b ^= 1 << (rng_() % 8);
            }
            return b;
        }
    }
    bool write(const uint8_t* p, size_t n) override {
        if (!w_) return in_.write(p, n);
        std::string v;
        for (size_t i = 0; i < n; ++i) {
            if (hit(drop_)) {
                ++faults;
                continue;
            }
            uint8_t b = p[i];
            if (hit(flip_)) {
                ++faults;
                b ^= uint8_t(1 << (rng_() % 8));
            }
            v += char(b);
        }
        // The damaged copy goes out in one write and the inner line's result is returned, so the
        // sender learns of the damage only from the other side's answers.
        return in_.write(reinterpret_cast<const uint8_t*>(v.data()), v.size());
    }
    bool carrier() override { return in_.carrier(); }
    int faults = 0;

private:
    // A rate of zero draws no random number, so a fault that is switched off does not shift the
    // sequence of the other.
    bool hit(double rate) { return rate > 0 && std::uniform_real_distribution<>(0, 1)(rng_) < rate; }
    ByteLine& in_;
    double drop_, flip_;
    bool r_, w_;
    std::mt19937 rng_{42};
};

rt::serial::XmodemTimes quick() {
    rt::serial::XmodemTimes t;
    t.char_ms = 300;
    t.purge_quiet_ms = 200;
    t.crc_request_ms = 1000;
    t.block_ms = 5000;
    t.sender_start_ms = 10000;
    return t;
}

class Lrzsz : public TempDirTest {
protected:
    // Our receiver against `sx [options] FILE` sending `data`.
    int receive_from_sx(const std::string& data, const std::vector<std::string>& options,
                        std::string& got, rt::serial::XmodemTimes t = quick(),
                        ByteLine* (*wrap)(ByteLine&) = nullptr) {
        put("out.bin", data);
        std::vector<std::string> argv{"sx", "-q"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("out.bin");
        PtyPeer sx;
        EXPECT_TRUE(sx.start(argv, dir_));
        FdLine fd(sx.master);
        // The wrapped line is allocated by wrap and refers to fd, so it is deleted below while fd
        // still exists.
        ByteLine* line = wrap ? wrap(fd) : &fd;
        got.clear();
        const int r = rt::serial::xmodem_receive(
            *line, [&](const uint8_t* p, size_t n) { got.append(reinterpret_cast<const char*>(p), n); return true; },
            t, {}, &stats);
        sx_status = sx.wait();
        if (wrap) delete line;
        return r;
    }
    // Our sender against `rx [options] in.bin`; what rx wrote comes back in `got`.
    int send_to_rx(const std::string& data, const std::vector<std::string>& options, std::string& got,
                   rt::serial::XmodemTimes t = quick(), double flip = 0) {
        std::vector<std::string> argv{"rx", "-q"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("in.bin");
        PtyPeer rx;
        EXPECT_TRUE(rx.start(argv, dir_));
        FdLine fd(rx.master);
        // Only our writes are damaged; the answers from rx arrive intact. With flip at 0 the relay
        // changes nothing.
        FaultyLine faulty(fd, 0, flip, false, true);
        size_t pos = 0;
        const int r = rt::serial::xmodem_send(
            faulty,
            [&](uint8_t* p, size_t n) {
                const size_t k = std::min(n, data.size() - pos);
                std::copy(data.begin() + long(pos), data.begin() + long(pos + k), p);
                // The position only moves forward, so a block that rx refuses has to be repeated
                // from the sender's own copy. At the end of the data the source returns 0.
                pos += k;
                return long(k);
            },
            t, {}, &stats);
        // Waits for rx to exit before reading the file, which could otherwise still be incomplete.
        rx_status = rx.wait();
        got = slurp("in.bin");
        return r;
    }
    rt::serial::XmodemStats stats;
    // These and stats describe the latest transfer only, so a test checks them before it runs
    // another.
    int sx_status = -1, rx_status = -1;
};

struct Size { size_t n; };

TEST_F(Lrzsz, ReceiverTakesEverySizeFromSxWithCrcChecksumAnd1K) {
    struct Mode { const char* name; std::vector<std::string> sx; bool ask_crc; bool crc; };
    const Mode modes[] = {
        {"crc", {}, true, true},
        {"checksum", {}, false, false},
        {"1k", {"-k"}, true, true},
    };
    for (const Mode& m : modes) {
        // 127, 128 and 129 lie around the block boundary. A million bytes make the block number
        // wrap many times.
        for (size_t n : {0u, 1u, 127u, 128u, 129u, 1000000u}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(n) + " bytes");
            const std::string data = bytes_of(n, unsigned(n));
            rt::serial::XmodemTimes t = quick();
            t.ask_crc = m.ask_crc;
            std::string got;
            EXPECT_EQ(receive_from_sx(data, m.sx, got, t), rt::serial::XM_DONE);
            EXPECT_EQ(sx_status, 0);
            EXPECT_EQ(stats.crc, m.crc);
            expect_padded(got, data);
            // The receiver counts padding too: 129 bytes of data give 256 here. The sender's count
            // in the next test is the file's own size.
            EXPECT_EQ(stats.bytes, (long long)got.size());
        }
    }
}

TEST_F(Lrzsz, SenderDeliversEverySizeToRxWithChecksumAndCrc) {
    for (bool crc : {false, true}) {
        // 40,000 bytes are 313 blocks: the block number wraps past 255.
        for (size_t n : {0u, 1u, 127u, 128u, 129u, 40000u}) {
            SCOPED_TRACE(std::string(crc ? "crc " : "checksum ") + std::to_string(n) + " bytes");
            const std::string data = bytes_of(n, unsigned(n) + 7);
            std::string got;
            EXPECT_EQ(send_to_rx(data, crc ? std::vector<std::string>{"-c"} : std::vector<std::string>{}, got),
                      rt::serial::XM_DONE);
            EXPECT_EQ(rx_status, 0);
            EXPECT_EQ(stats.crc, crc);
            EXPECT_EQ(stats.bytes, (long long)n);
            expect_padded(got.size() >= data.size() ? got : got + std::string(), data);
        }
    }
}

// About one byte in 3000 is hit, so some twenty over the 60000 bytes of the test below. The caller
// owns the returned line.
ByteLine* dropping(ByteLine& l) { return new FaultyLine(l, 1.0 / 3000, 0, true, false); }
ByteLine* flipping(ByteLine& l) { return new FaultyLine(l, 0, 1.0 / 3000, true, false); }

TEST_F(Lrzsz, ReceiverRecoversFromDroppedAndFlippedBytes) {
    const std::string data = bytes_of(60000, 3);
    // A dropped byte leaves a block short, while a flipped one keeps its length but spoils its
    // content, so the receiver has to notice each in a different way.
    for (auto wrap : {dropping, flipping}) {
        std::string got;
        EXPECT_EQ(receive_from_sx(data, {}, got, quick(), wrap), rt::serial::XM_DONE);
        expect_padded(got, data);
    }
}

TEST_F(Lrzsz, SenderRecoversFromFlippedBytes) {
    const std::string data = bytes_of(30000, 4);
    std::string got;
    EXPECT_EQ(send_to_rx(data, {"-c"}, got, quick(), 1.0 / 3000), rt::serial::XM_DONE);
    expect_padded(got, data);
}

// Ends the transfer from our side after a few blocks.
class AbortingLine : public FdLine {
public:
    using FdLine::FdLine;
    // While this is empty the line never aborts.
    std::function<bool()> when;
    std::vector<uint8_t> sent_tail;   // the last write
    bool user_abort() override { return when && when(); }
    bool write(const uint8_t* p, size_t n) override {
        sent_tail.assign(p, p + n);
        return FdLine::write(p, n);
    }
};

TEST_F(Lrzsz, CtrlXEndsTheReceiveAndCancelsSx) {
    put("out.bin", bytes_of(500000, 9));
    PtyPeer sx;
    ASSERT_TRUE(sx.start({"sx", "-q", "out.bin"}, dir_));
    AbortingLine line(sx.master);
    long blocks = 0;
    // Reads the count that the progress callback below keeps up to date. Twenty blocks are far
    // from the end, as 500000 bytes make 3907 blocks of 128.
    line.when = [&] { return blocks >= 20; };
    const int r = rt::serial::xmodem_receive(
        line, [](const uint8_t*, size_t) { return true; }, quick(),
        [&](const rt::serial::XmodemStats& s) { blocks = s.blocks; });
    EXPECT_EQ(r, rt::serial::XM_KEY_ABORT);
    EXPECT_NE(sx.wait(), 0);   // sx saw the cancel
}

TEST_F(Lrzsz, CtrlXEndsTheSendAndCancelsRx) {
    PtyPeer rx;
    ASSERT_TRUE(rx.start({"rx", "-q", "-c", "in.bin"}, dir_));
    AbortingLine line(rx.master);
    long blocks = 0;
    line.when = [&] { return blocks >= 20; };
    const int r = rt::serial::xmodem_send(
        line, [](uint8_t* p, size_t n) { std::fill(p, p + n, 'x'); return long(n); }, quick(),
        [&](const rt::serial::XmodemStats& s) { blocks = s.blocks; });
    EXPECT_EQ(r, rt::serial::XM_KEY_ABORT);
    const std::string tail(reinterpret_cast<const char*>(line.sent_tail.data()), line.sent_tail.size());
    // The data is all 'x', so eight 0x18 bytes in a row cannot come from a block's contents.
    EXPECT_NE(tail.find(std::string(8, '\x18')), std::string::npos);   // the cancel went out
}

TEST_F(Lrzsz, SenderKilledDropsTheCarrier) {
    put("out.bin", bytes_of(500000, 10));
    PtyPeer sx;
    ASSERT_TRUE(sx.start({"sx", "-q", "out.bin"}, dir_));
    FdLine line(sx.master);
    const int r = rt::serial::xmodem_receive(
        line, [](const uint8_t*, size_t) { return true; }, quick(),
        [&](const rt::serial::XmodemStats& s) { if (s.blocks == 10) sx.kill_now(SIGKILL); });
    EXPECT_EQ(r, rt::serial::XM_CARRIER_LOST);
}

TEST_F(Lrzsz, ReceiverTimesOutOnASilentLine) {
    PtyPeer quiet;
    // The sleeping program holds the terminal open without a word, so the result must be a
    // time-out and not a lost carrier. It outlasts both calls, whose waits are cut short below.
    ASSERT_TRUE(quiet.start({"sleep", "20"}, dir_));
    FdLine line(quiet.master);
    rt::serial::XmodemTimes t = quick();
    t.crc_request_ms = 100;
    t.block_ms = 100;
    EXPECT_EQ(rt::serial::xmodem_receive(line, [](const uint8_t*, size_t) { return true; }, t),
              rt::serial::XM_TIMEOUT);
    t.sender_start_ms = 300;
    EXPECT_EQ(rt::serial::xmodem_send(line, [](uint8_t*, size_t) { return 0L; }, t), rt::serial::XM_TIMEOUT);
}

}  // namespace
}  // namespace plavik::test
