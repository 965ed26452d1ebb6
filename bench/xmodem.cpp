// Receiving 256 KB by XMODEM from lrzsz sx: our receiver against lrzsz rx
// on the same line from the same sender, in interleaved pairs. The sender
// is a peer that says "CONNECT 57600" and then runs sx (128-byte blocks,
// CRC-16 as the receivers ask with "C") on a pseudo-terminal; the line is a
// relay in this program between that terminal and a second one, which
// holds every byte 1 ms each way before it passes it on; the receiver is on
// the second terminal: ours is the program's own RXXMODEM on the kit's COM1
// opened on it (1030-byte buffers, as the dialler opens the port; the
// carrier comes on with the CONNECT line), or rx runs on it. The latency
// is that of any real line, and more than the moment rx takes between its
// ACK and the flush of its input that follows: on a line without any, the
// next block can come inside that moment and be thrown away, and rx then
// waits out its time-out. The relay reads the blocks and answers as they
// pass and counts, for each run, the receiver's time-outs (a NAK or "C"
// after half a second without a byte from the sender) and the blocks sent
// again; the ratio is taken from the pairs in which neither side stalled
// on a time-out.
// Each side writes the file to the same directory without syncing.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/serial/kit.h"
#include "ending.h"
#include "report.h"
#include "support/headless_backend.h"
#include "support/peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t SIZE = 256 << 10;
constexpr auto LATENCY = std::chrono::microseconds(1000);
constexpr double QUIET_S = 0.5;   // a receiver's answer after this much silence is a time-out

double secs(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One direction of the relay: bytes held until their time comes.
struct Held {
    std::deque<std::pair<Clock::time_point, std::string>> q;
};

// What the relay saw in one run.
struct Seen {
    long blocks = 0, repeated = 0, timeouts = 0;
    long first_repeat = 0;   // which block (counted from 1) came again first; 0 none
};

// The line: two pseudo-terminals, the sender's and the receiver's, and a
// thread that moves bytes between their masters with the latency added,
// reading the XMODEM traffic as it passes.
class Line {
public:
    Line() {
        winsize ws{25, 80, 0, 0};
        if (openpty(&a_, &a_slave_, nullptr, nullptr, &ws) != 0 || openpty(&b_, &b_slave_, nullptr, nullptr, &ws) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        for (int fd : {a_slave_, b_slave_}) {
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            tcsetattr(fd, TCSANOW, &t);
        }
        b_path_ = ttyname(b_slave_);
        relay_ = std::thread([this] { run(); });
    }
    ~Line() {
        cut();
        for (int fd : {a_slave_, b_slave_}) ::close(fd);
    }
    // The line cut: the relay stopped and both masters closed, so that a
    // receiver still waiting on its terminal finds it gone.
    void cut() {
        std::lock_guard<std::mutex> g(cut_);
        done_ = true;
        if (relay_.joinable()) relay_.join();
        for (int* fd : {&a_, &b_}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    int sender_tty() const { return a_slave_; }
    int receiver_tty() const { return b_slave_; }
    const std::string& receiver_path() const { return b_path_; }
    Seen seen() const { return Seen{blocks_, repeated_, timeouts_, first_repeat_}; }

private:
    void run() {
        Held to_b, to_a;
        while (!done_) {
            auto now = Clock::now();
            auto next = now + std::chrono::milliseconds(5);
            for (Held* h : {&to_b, &to_a}) {
                const int fd = h == &to_b ? b_ : a_;
                while (!h->q.empty() && h->q.front().first <= now) {
                    const std::string& s = h->q.front().second;
                    if (::write(fd, s.data(), s.size()) < 0) {}
                    h->q.pop_front();
                }
                if (!h->q.empty()) next = std::min(next, h->q.front().first);
            }
            now = Clock::now();
            const long ns = next > now ? long(std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count()) : 0;
            const timespec ts{0, ns};
            pollfd p[2] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}};
            if (::ppoll(p, 2, &ts, nullptr) <= 0) continue;
            char buf[4096];
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & POLLIN)) continue;
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0) continue;
                const auto at = Clock::now();
                if (i == 0) {
                    from_sender(buf, size_t(n), at);
                    to_b.q.emplace_back(at + LATENCY, std::string(buf, size_t(n)));
                } else {
                    from_receiver(buf, size_t(n), at);
                    to_a.q.emplace_back(at + LATENCY, std::string(buf, size_t(n)));
                }
            }
        }
    }

    // The sender's bytes: the CONNECT line, then blocks (SOH, number, its
    // complement, 128 bytes, CRC), EOT.
    void from_sender(const char* p, size_t n, Clock::time_point at) {
        last_sender_ = at;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (left_ > 0) {
                if (left_ == 132) {
                    if (c == last_block_ && blocks_ > 0 && ++repeated_ == 1) first_repeat_ = distinct_;
                    if (c != last_block_) ++distinct_;
                    last_block_ = c;
                    ++blocks_;
                }
                --left_;
            } else if (c == 1) {
                left_ = 132;
            }
        }
    }
    // The receiver's answers: ACK, NAK, "C", CAN.
    void from_receiver(const char* p, size_t n, Clock::time_point at) {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if ((c == 0x15 || c == 'C') && started_ && secs(last_sender_, at) >= QUIET_S) ++timeouts_;
            if (c == 0x06) started_ = true;
        }
    }

    int a_ = -1, b_ = -1, a_slave_ = -1, b_slave_ = -1;
    std::string b_path_;
    std::thread relay_;
    std::mutex cut_;
    std::atomic<bool> done_{false};
    // Read by the relay thread only until it is joined.
    Clock::time_point last_sender_ = Clock::now();
    size_t left_ = 0;
    int last_block_ = -1;
    bool started_ = false;
    long distinct_ = 0;
    std::atomic<long> blocks_{0}, repeated_{0}, timeouts_{0}, first_repeat_{0};
};

bool same_prefix(const std::string& file, const std::string& data) {
    std::ifstream f(file, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(f)), {});
    return got.size() >= data.size() && got.compare(0, data.size(), data) == 0;
}

struct Run {
    double kb_s = 0;
    Seen seen;
    bool stalled = false;       // cut at the run's limit
    bool sender_ended = false;  // the sender still ran once the receiver was done, and was ended
};

constexpr double RUN_LIMIT_S = 20;   // a run this long stalled (a good one takes well under a second)
constexpr double SENDER_GRACE_S = 1; // the sender's moment to end by itself once the receiver is done

// Ours: the kit's COM1 on the receiver's terminal, the sender started.
Run ours(const std::string& data) {
    std::filesystem::remove("OURS.BIN");
    Line line;
    namespace serial = rt::serial;
    rt::serial::set_device(0, line.receiver_path().c_str());
    if (serial::OPENCOMM(0, 1030, 1030) != 0 || serial::SETBAUD(0, 56000, 0, 1, 8) != 0) {
        std::fprintf(stderr, "plavik: COM1 does not open\n");
        std::exit(1);
    }
    const auto t0 = Clock::now();
    const pid_t sender = plavik::test::spawn_program({"./peer.sh"}, line.sender_tty());
    bench::Watchdog limit(RUN_LIMIT_S, [&] {
        bench::signal_children(SIGKILL);
        line.cut();
    });
    while (!serial::STATUSCD(0) && !limit.fired()) {
        serial::RXCOUNT(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    serial::RXFLUSH(0);
    const int r = limit.fired() ? -1 : serial::RXXMODEM(0, "OURS.BIN");
    const auto t1 = Clock::now();
    limit.stop();
    serial::CLOSECOMM(0);
    Run run{SIZE / 1024.0 / secs(t0, t1), line.seen(), limit.fired(), false};
    run.sender_ended = !bench::end_within(sender, SENDER_GRACE_S);
    if (run.stalled) return run;
    if (r != 0 || !same_prefix("OURS.BIN", data)) {
        std::fprintf(stderr, "plavik: transfer failed (%d)\n", r);
        std::exit(1);
    }
    return run;
}

// lrzsz: rx on the receiver's terminal, the same sender.
Run theirs(const std::string& data) {
    std::filesystem::remove("RX.BIN");
    Line line;
    const auto t0 = Clock::now();
    const pid_t rx = plavik::test::spawn_program({"rx", "-q", "-c", "RX.BIN"}, line.receiver_tty());
    const pid_t sender = plavik::test::spawn_program({"./peer.sh"}, line.sender_tty());
    const bool ended = bench::end_within(rx, RUN_LIMIT_S);
    const auto t1 = Clock::now();
    Run run{SIZE / 1024.0 / secs(t0, t1), line.seen(), !ended, false};
    run.sender_ended = !bench::end_within(sender, SENDER_GRACE_S);
    if (run.stalled) return run;
    if (!same_prefix("RX.BIN", data)) {
        std::fprintf(stderr, "lrzsz: transfer failed\n");
        std::exit(1);
    }
    return run;
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int PAIRS = bench::pair_count();
    ::signal(SIGPIPE, SIG_IGN);
    const std::string dir = std::filesystem::temp_directory_path() / ("bench-xmodem-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    auto backend = std::make_unique<rt::HeadlessBackend>();
    backend->keep_real_time();   // the peer keeps real time
    rt::runtime().install(std::move(backend));

    std::string data(SIZE, '\0');
    std::mt19937 rng(7);
    for (auto& c : data) c = char(rng());
    std::ofstream("SEND.BIN", std::ios::binary) << data;
    {
        std::ofstream peer("peer.sh");
        peer << "#!/bin/sh\nprintf 'CONNECT 57600\\r\\n'\nexec sx -q SEND.BIN\n";
    }
    std::filesystem::permissions("peer.sh", std::filesystem::perms::owner_all);

    std::printf("sender: lrzsz sx -q after a CONNECT line (128-byte blocks, CRC-16 asked for); line: two\n"
                "  pseudo-terminals and a relay holding each byte %lld us each way; receivers: plavik RXXMODEM\n"
                "  on COM1 (1030-byte buffers), lrzsz rx -q -c; %zu bytes; interleaved pairs until %d with\n"
                "  no time-out on either side (a stall); blocks sent again are counted, not left out\n%s\n",
                static_cast<long long>(LATENCY.count()), SIZE, PAIRS, cores.c_str());
    bench::Pairs pairs("xmodem", "KB/s", "lrzsz", true, "%.0f");
    int stalled = 0, cut = 0, senders_ended = 0;
    for (int i = 0; int(pairs.size()) < PAIRS && i < 3 * PAIRS; ++i) {
        const Run a = ours(data), b = theirs(data);
        auto again = [](const Seen& s) {
            return std::to_string(s.repeated) + " blocks again" +
                   (s.repeated ? ", the first after block " + std::to_string(s.first_repeat) : "");
        };
        auto ending = [](const Run& r) {
            return std::string(r.stalled ? ", cut at the limit" : "") + (r.sender_ended ? ", sx ended by the benchmark" : "");
        };
        std::printf("  run %d: plavik %.0f KB/s (%ld time-outs, %s%s), lrzsz %.0f KB/s (%ld time-outs, %s%s)\n", i + 1,
                    a.kb_s, a.seen.timeouts, again(a.seen).c_str(), ending(a).c_str(), b.kb_s, b.seen.timeouts,
                    again(b.seen).c_str(), ending(b).c_str());
        senders_ended += a.sender_ended + b.sender_ended;
        if (a.stalled || b.stalled) {
            ++cut;
            continue;
        }
        if (a.seen.timeouts || b.seen.timeouts) {
            ++stalled;
            continue;
        }
        pairs.add(a.kb_s, b.kb_s);
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    std::printf("pairs left out for a time-out on either side: %d; pairs cut at the %.0f s limit (stalled): %d;\n"
                "  senders still running %.0f s after their receiver was done, ended by the benchmark: %d\n",
                stalled, RUN_LIMIT_S, cut, SENDER_GRACE_S, senders_ended);
    if (pairs.size() == 0) {
        std::printf("MISMATCH: no pair ran without a time-out\n");
        return 1;
    }
    pairs.report();
    return 0;
}
