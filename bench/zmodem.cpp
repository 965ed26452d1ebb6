// Receiving 4 MB, then 32 MB, by ZMODEM from lrzsz sz on a raw TCP board: the program's
// own download (the kit's internet modem on COM1 with the dialler's 1030-byte
// buffers, the terminal's watch finding the board's start, rz bridged to the
// line into a private folder, the file checked and moved into the data
// directory) against lrzsz rz on the same kind of line (socat connecting it
// to the same board), in the same run, interleaved in pairs. Each side's
// time runs from the dial (the connect) to the file in place; neither syncs.
// No run is waited on without a limit: a run past its limit is cut (its
// processes ended) and counted as a stall, and a board still running once
// the file is in place is given a moment and then ended. Each run's CPU
// time is printed too: the program's own (the line, the watch, the bridge),
// and all of each side (with the board's, the same on both), on the cores
// the run is pinned to.
#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "comm/modem_run.h"
#include "comm/zmodem.h"
#include "platform/runtime/runtime.h"
#include "platform/serial/kit.h"
#include "ending.h"
#include "report.h"
#include "support/headless_backend.h"
#include "support/peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double BOARD_GRACE_S = 2;   // the board's moment to end by itself once the file is in place

// One run: its seconds, whether it was cut at its limit, whether its board
// was ended by the benchmark.
struct Run {
    double secs = 0;
    bool stalled = false, board_ended = false;
    double own_ms = 0, all_ms = 0;   // CPU time: this process's, and with every process of the run
};

double cpu_ms(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) /
           1000.0;
}

// CPU time from here on: this process's and its ended children's. On
// lrzsz's side this process only waits for rz (`self_counts` false): its
// time is none of the peer's work and is left out of the peer's whole.
class CpuSince {
public:
    CpuSince() : self_(cpu_ms(RUSAGE_SELF)), children_(cpu_ms(RUSAGE_CHILDREN)) {}
    // Once the run's processes are all ended and waited for.
    void into(Run& r, bool self_counts) const {
        r.own_ms = cpu_ms(RUSAGE_SELF) - self_;
        r.all_ms = (self_counts ? r.own_ms : 0) + cpu_ms(RUSAGE_CHILDREN) - children_;
    }

private:
    double self_, children_;
};

// A run this long stalled: ten times what a slow line takes.
double limit_for(size_t size) { return 10.0 + double(size) / (1u << 20); }

double secs_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool same(const std::string& file, const std::string& data) {
    std::ifstream f(file, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(f)), {});
    return got == data;
}

// The board: socat on a free local port, running sz on the first caller's connection.
std::unique_ptr<plavik::test::PeerProcess> board(int& port) {
    return plavik::test::start_socat("SYSTEM:exec sz -q -b SEND.BIN 2>/dev/null", port, false);
}

Run ours(const std::string& data) {
    namespace serial = rt::serial;
    std::filesystem::remove("ours/SEND.BIN");
    int port = 0;
    const auto b = board(port);
    std::filesystem::current_path("ours");
    rt::serial::set_device(0, "modem:internet");
    if (serial::OPENCOMM(0, 1030, 1030) != 0) {
        std::fprintf(stderr, "plavik: COM1 does not open\n");
        std::exit(1);
    }
    const CpuSince cpu;
    const auto t0 = Clock::now();
    // Past the limit the board and the bridged rz are ended: the call drops.
    bench::Watchdog limit(limit_for(data.size()));
    serial::SMDIAL(0, "127.0.0.1:" + std::to_string(port));
    while (!serial::STATUSCD(0) && !limit.fired()) serial::RXCOUNT(0);
    // The terminal's passes until the watch finds the board's start.
    plavik::ZmodemWatch& w = plavik::zmodem_watch();
    w.reset();
    plavik::ZmodemStart start = plavik::ZmodemStart::None;
    while (start == plavik::ZmodemStart::None && serial::STATUSCD(0)) {
        std::string chunk = serial::RXBUF(0, std::min(serial::RXCOUNT(0), 150), 12);
        start = w.scan(chunk);
    }
    // The message at the end takes a key.
    static_cast<rt::HeadlessBackend&>(rt::runtime().backend()).press("Enter");
    if (start != plavik::ZmodemStart::None) plavik::ZMODEM(start);
    Run run{secs_since(t0), false, false};
    limit.stop();
    run.stalled = limit.fired();
    serial::CLOSECOMM(0);
    std::filesystem::current_path("..");
    run.board_ended = b->wait_for(BOARD_GRACE_S) < 0;
    cpu.into(run, true);
    if (!run.stalled && !same("ours/SEND.BIN", data)) {
        std::fprintf(stderr, "plavik: transfer failed\n");
        std::exit(1);
    }
    return run;
}

Run theirs(const std::string& data) {
    std::filesystem::remove("theirs/SEND.BIN");
    int port = 0;
    const auto b = board(port);
    std::filesystem::current_path("theirs");
    const CpuSince cpu;
    const auto t0 = Clock::now();
    const pid_t rz = plavik::test::spawn_program({"socat", "TCP:127.0.0.1:" + std::to_string(port), "SYSTEM:exec rz -q -b -R -u"});
    const bool ended = bench::end_within(rz, limit_for(data.size()));
    Run run{secs_since(t0), !ended, false};
    std::filesystem::current_path("..");
    run.board_ended = b->wait_for(BOARD_GRACE_S) < 0;
    cpu.into(run, false);
    if (!run.stalled && !same("theirs/SEND.BIN", data)) {
        std::fprintf(stderr, "lrzsz: transfer failed\n");
        std::exit(1);
    }
    return run;
}

// Interleaved pairs of one size; the pairs with a stall on either side are
// printed and left out.
bench::Pairs pairs_of(const std::string& name, size_t size, int wanted) {
    std::string data(size, '\0');
    std::mt19937 rng(11);
    for (auto& c : data) c = char(rng());
    std::ofstream("SEND.BIN", std::ios::binary | std::ios::trunc) << data;
    std::printf("-- %zu random bytes, %d pairs (a run past %.0f s is cut and counted as a stall)\n", size, wanted,
                limit_for(size));
    bench::Pairs pairs(name, "KB/s", "lrzsz", true, "%.0f");
    int stalls = 0, boards_ended = 0;
    std::vector<double> own, all, peer_all;
    for (int i = 0; i < wanted; ++i) {
        const Run x = ours(data), y = theirs(data);
        boards_ended += x.board_ended + y.board_ended;
        if (x.stalled || y.stalled) {
            ++stalls;
            std::printf("  run %d: stalled (%s%s%s), left out\n", i + 1, x.stalled ? "plavik" : "",
                        x.stalled && y.stalled ? " and " : "", y.stalled ? "lrzsz" : "");
            continue;
        }
        pairs.add(double(size) / 1024.0 / x.secs, double(size) / 1024.0 / y.secs);
        own.push_back(x.own_ms);
        all.push_back(x.all_ms);
        peer_all.push_back(y.all_ms);
    }
    std::printf("CPU time a run, median: plavik %.0f ms (the program itself %.0f ms, rz and the board the rest), "
                "lrzsz %.0f ms (socat, rz and the board)\n",
                bench::median(all), bench::median(own), bench::median(peer_all));
    std::printf("pairs stalled: %d; boards still running %.0f s after the file was in place, ended: %d\n", stalls,
                BOARD_GRACE_S, boards_ended);
    return pairs;
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int pairs_wanted = bench::pair_count(9);
    const std::string dir = std::filesystem::temp_directory_path() / ("bench-zmodem-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/ours");
    std::filesystem::create_directories(dir + "/theirs");
    std::filesystem::current_path(dir);
    auto backend = std::make_unique<rt::HeadlessBackend>();
    backend->keep_real_time();   // the peer keeps real time
    rt::runtime().install(std::move(backend));
    plavik::modem_run().set.PORT = 0;
    ::signal(SIGPIPE, SIG_IGN);

    std::printf("peers: lrzsz sz -q -b behind socat TCP-LISTEN (raw TCP); plavik: the internet modem on COM1 "
                "(1030-byte buffers), the watch, rz -R -u -b -vv bridged, the name checked and moved in; "
                "lrzsz: socat TCP to rz -q -b -R -u\n");
    std::printf("%s\n", cores.c_str());
    const bench::Pairs small = pairs_of("zmodem 4 MB", 4u << 20, pairs_wanted);
    const bench::Pairs large = pairs_of("zmodem", 32u << 20, bench::pair_count());
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (small.size() == 0 || large.size() == 0) {
        std::printf("MISMATCH: every pair of a size stalled\n");
        return 1;
    }
    std::printf("-- 4 MB\n");
    small.report();
    std::printf("-- 32 MB\n");
    large.report();
    return 0;
}
