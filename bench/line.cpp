// 16 MB of random bytes from a local telnet board, through the kit's
// internet modem in telnet mode (binary both ways, every byte 255 doubled on
// the wire), into the kit's receive buffer and out of it; against a lean
// telnet client on the same library (bench/peers/telnet_client.c: reads of
// 64 KB, one write of each read's data) receiving the same bytes from the
// same board into /dev/null, in interleaved pairs. Each side's time runs
// from the dial (the client's connect, by its own clock) to the last byte
// taken (the client's write of it).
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
// buffer; with `check`, compare them with the file (the untimed first run,
// as the client's output is compared once).
double plavik_run(const std::string& file, const std::string& data, bool check) {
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
        if (check && std::memcmp(buf.data(), data.data() + got, std::min(n, data.size() - got)) != 0)
            fail("bytes differ after " + std::to_string(got));
        got += std::min(n, data.size() - got);     // "NO CARRIER" may follow the data
    }
    const double t = secs_since(t0);
    CLOSECOMM(0);
    if (got != data.size()) fail("received " + std::to_string(got) + " bytes");
    return t;
}

// The lean client: binary both ways, its input /dev/null, its output into
// `out`. Seconds from its connect to its write of the last byte, as it
// reports them (on its standard error, into `times`).
std::string client_path() {
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / "peer_telnet_client").string();
}

double client_run(const std::string& file, const std::string& out, const std::string& times) {
    const auto board = plavik::test::start_telnet_board({"--send", file});
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, times.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string path = client_path(), host = "127.0.0.1", port = board->line(), bytes = std::to_string(BYTES);
    char* args[] = {path.data(), host.data(), port.data(), bytes.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), &fa, nullptr, args, environ) != 0) fail("no peer_telnet_client");
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("the client failed");
    double t = -1;
    if (std::FILE* f = std::fopen(times.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &t) != 1) t = -1;
        std::fclose(f);
    }
    if (t <= 0) fail("the client told no time");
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
    std::printf("line: %zu random bytes (%zu of them 255), %d interleaved pairs, loopback TCP, the same\n"
                "  telnet board (tests/peers/telnet_board --send: binary both ways once agreed)\n",
                BYTES, size_t(std::count(data.begin(), data.end(), '\xff')), RUNS);
    std::printf("  plavik: the kit's internet modem, receive buffer %d bytes, read out in %d-byte pieces\n"
                "          (compared with the file in an untimed first run)\n",
                RX_BUFFER, RX_BUFFER);
    std::printf("  libtelnet-client: bench/peers/telnet_client.c 127.0.0.1 PORT BYTES on libtelnet (WILL/DO\n"
                "          BINARY and SGA, other options refused), recv of 65536 bytes, one write of each\n"
                "          read's data, input /dev/null, output /dev/null; its time from its connect to its write\n"
                "          of the last byte, by its own clock\n");
    std::printf("%s\n", cores.c_str());
    bench::Pairs pairs("line", "MB/s", "libtelnet-client", true);
    try {
        // Once each, untimed, checked: each side receives the whole file.
        plavik_run(file, data, true);
        const std::string times = dir + "/client.time";
        client_run(file, dir + "/client.out", times);
        std::ifstream f(dir + "/client.out", std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (got != data) fail("the telnet client did not receive the file");
        for (int i = 0; i < RUNS; ++i) {
            const double a = plavik_run(file, data, false);
            const double b = client_run(file, "/dev/null", times);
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
