// 16 MB of random bytes from a local telnet board, through the kit's
// internet modem in telnet mode (binary both ways, every byte 255 doubled on
// the wire), into the kit's receive buffer and out of it; against a real
// telnet client (inetutils telnet) receiving the same bytes from the same
// board into /dev/null, in interleaved pairs. Each side's time runs from the
// dial (the client's start) to the last byte taken (the client's end).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/serial/kit.h"
#include "report.h"
#include "support/peer_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t BYTES = 16u << 20;
constexpr int RX_BUFFER = 65536;

double secs_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// The internet modem: dial the board, take every byte out of the receive
// buffer, check it against the file.
double plavik_run(const std::string& file, const std::string& data) {
    const auto board = plavik::test::start_telnet_board({"--send", file});
    using namespace rt::serial;
    if (OPENCOMM(0, RX_BUFFER, 4096) != OK || SETBAUD(0, 56000, 0, 1, 8) != OK) fail("the port did not open");
    const auto t0 = Clock::now();
    SMDIAL(0, "127.0.0.1:" + board->line());
    for (;;) {
        const std::string s = RXSTRING(0, 80, 13, 10, 0, 0, 0);
        if (RXSTRINGER() != RX_STOP_BYTE) fail("no CONNECT");
        if (s.rfind("CONNECT", 0) == 0) break;
    }
    Port* p = port_of(0);
    std::vector<char> buf(RX_BUFFER);
    size_t got = 0;
    // The line feed after the CONNECT line comes first.
    while (p->read(buf.data(), 1, 1000) == 1 && buf[0] != '\n') {}
    while (got < data.size()) {
        const size_t n = p->read(buf.data(), buf.size(), 2000);
        if (n == 0) break;
        if (std::memcmp(buf.data(), data.data() + got, std::min(n, data.size() - got)) != 0)
            fail("bytes differ after " + std::to_string(got));
        got += std::min(n, data.size() - got);     // "NO CARRIER" may follow the data
    }
    const double t = secs_since(t0);
    CLOSECOMM(0);
    if (got != data.size()) fail("received " + std::to_string(got) + " bytes");
    return t;
}

// The telnet client: binary both ways as the board offers it, no escape
// character, its input an open pipe that sends nothing, its output into
// `out`. Seconds from its start to its end, after the board hung up.
const char* const TELNET[] = {"telnet", "-8", "-E", "-L"};

double telnet_run(const std::string& file, const std::string& out) {
    const auto board = plavik::test::start_telnet_board({"--send", file});
    int in[2];
    if (::pipe(in) != 0) fail("no pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv(std::begin(TELNET), std::end(TELNET));
    argv.push_back("127.0.0.1");
    argv.push_back(board->line());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "telnet", &fa, nullptr, args.data(), environ) != 0) fail("no telnet");
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double t = secs_since(t0);
    ::close(in[1]);
    return t;
}

}  // namespace

int main() {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const std::string dir = std::filesystem::temp_directory_path() / ("plavik-line-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/random.bin";
    std::string data(BYTES, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < BYTES; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        data[i] = char(x >> 24);
    }
    std::ofstream(file, std::ios::binary) << data;
    rt::serial::set_device(0, "modem:internet");
    std::string telnet;
    for (const char* a : TELNET) telnet += std::string(telnet.empty() ? "" : " ") + a;
    std::printf("line: %zu random bytes (%zu of them 255), %d interleaved pairs, loopback TCP, the same\n"
                "  telnet board (tests/peers/telnet_board --send: binary both ways once agreed)\n",
                BYTES, size_t(std::count(data.begin(), data.end(), '\xff')), RUNS);
    std::printf("  plavik: the kit's internet modem, receive buffer %d bytes, read out in %d-byte pieces\n"
                "          and compared with the file\n",
                RX_BUFFER, RX_BUFFER);
    std::printf("  telnet: inetutils %s 127.0.0.1 PORT (8-bit data path both ways, binary as the board\n"
                "          offers it, no escape character), input an open pipe, output /dev/null\n",
                telnet.c_str());
    std::printf("%s\n", cores.c_str());
    bench::Pairs pairs("line", "MB/s", "telnet", true);
    try {
        // Once, untimed, into a file: the client receives the whole file.
        telnet_run(file, dir + "/telnet.out");
        std::ifstream f(dir + "/telnet.out", std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (got.find(data) == std::string::npos) fail("the telnet client did not receive the file");
        for (int i = 0; i < RUNS; ++i) {
            const double a = plavik_run(file, data);
            const double b = telnet_run(file, "/dev/null");
            pairs.add(BYTES / 1e6 / a, BYTES / 1e6 / b);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "line: %s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    pairs.report();
}
