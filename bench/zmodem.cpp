// Receiving 4 MB by ZMODEM from lrzsz sz on a raw TCP board: the program's
// own download (the kit's internet modem on COM1 with the dialler's 1030-byte
// buffers, the terminal's watch finding the board's start, rz bridged to the
// line into a private folder, the file checked and moved into the data
// directory) against lrzsz rz on the same kind of line (socat connecting it
// to the same board), in the same run, interleaved in pairs. Each side's
// time runs from the dial (the connect) to the file in place; neither syncs.
#include <fcntl.h>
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

#include "app/globals.h"
#include "comm/modem_run.h"
#include "comm/zmodem.h"
#include "platform/core/runtime.h"
#include "platform/serial/kit.h"
#include "report.h"
#include "support/headless_backend.h"
#include "support/peer_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t SIZE = 4u << 20;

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

double ours(const std::string& data) {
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
    const auto t0 = Clock::now();
    serial::SMDIAL(0, "127.0.0.1:" + std::to_string(port));
    while (!serial::STATUSCD(0)) serial::RXCOUNT(0);
    // The terminal's passes until the watch finds the board's start.
    plavik::ZmodemWatch& w = plavik::zmodem_watch();
    w.reset();
    plavik::ZmodemStart start = plavik::ZmodemStart::None;
    while (start == plavik::ZmodemStart::None && serial::STATUSCD(0)) {
        std::string chunk = serial::RXBUF(0, std::min(serial::RXCOUNT(0), 150), 12);
        start = w.scan(chunk);
    }
    // The message at the end takes a key.
    static_cast<rt::HeadlessBackend&>(rt::R().backend()).press("Enter");
    plavik::ZMODEM(start);
    const double s = secs_since(t0);
    serial::CLOSECOMM(0);
    std::filesystem::current_path("..");
    b->wait();
    if (!same("ours/SEND.BIN", data)) {
        std::fprintf(stderr, "plavik: transfer failed\n");
        std::exit(1);
    }
    return s;
}

double theirs(const std::string& data) {
    std::filesystem::remove("theirs/SEND.BIN");
    int port = 0;
    const auto b = board(port);
    std::filesystem::current_path("theirs");
    const auto t0 = Clock::now();
    const pid_t rz = plavik::test::spawn_program({"socat", "TCP:127.0.0.1:" + std::to_string(port), "SYSTEM:exec rz -q -b -R -u"});
    plavik::test::wait_program(rz);
    const double s = secs_since(t0);
    std::filesystem::current_path("..");
    b->wait();
    if (!same("theirs/SEND.BIN", data)) {
        std::fprintf(stderr, "lrzsz: transfer failed\n");
        std::exit(1);
    }
    return s;
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int pairs_wanted = bench::pair_count(9);
    const std::string dir = std::filesystem::temp_directory_path() / ("bench-zmodem-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/ours");
    std::filesystem::create_directories(dir + "/theirs");
    std::filesystem::current_path(dir);
    rt::R().install(std::make_unique<rt::HeadlessBackend>());
    plavik::M().set.PORT = 0;

    std::string data(SIZE, '\0');
    std::mt19937 rng(11);
    for (auto& c : data) c = char(rng());
    std::ofstream("SEND.BIN", std::ios::binary) << data;

    std::printf("peers: lrzsz sz -q -b behind socat TCP-LISTEN (raw TCP); plavik: the internet modem on COM1 "
                "(1030-byte buffers), the watch, rz -R -u -b -vv bridged, the name checked and moved in; "
                "lrzsz: socat TCP to rz -q -b -R -u; %zu random bytes, %d pairs\n",
                SIZE, pairs_wanted);
    std::printf("%s\n", cores.c_str());
    bench::Pairs pairs("zmodem", "KB/s", "lrzsz", true, "%.0f");
    for (int i = 0; i < pairs_wanted; ++i) {
        const double x = ours(data), y = theirs(data);
        pairs.add(SIZE / 1024.0 / x, SIZE / 1024.0 / y);
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    pairs.report();
    return 0;
}
