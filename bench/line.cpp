// 16 MB of random bytes from a local telnet board, through the kit's
// internet modem in telnet mode (binary both ways, every byte 255 doubled on
// the wire), into the kit's receive buffer and out of it; against socat
// moving the same bytes over TCP from a listening socat to a connecting one,
// in the same run. Each side's time runs from the dial (the connect) to the
// last byte taken.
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
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/serial/kit.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RUNS = 5;
constexpr size_t BYTES = 16u << 20;
constexpr int RX_BUFFER = 65536;

double secs_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A peer started with its standard output (or errors) on a pipe; the first
// line holding `marker` is its answer.
struct Peer {
    pid_t pid = -1;
    int out = -1;
    std::string line;
    Peer(const std::vector<std::string>& argv, bool from_stderr, const std::string& marker) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], from_stderr ? 2 : 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(fds[1]);
        out = fds[0];
        std::string buf;
        char c;
        while (pid > 0 && ::read(out, &c, 1) == 1) {
            if (c != '\n') {
                buf += c;
                continue;
            }
            if (buf.find(marker) != std::string::npos) {
                line = buf;
                break;
            }
            buf.clear();
        }
    }
    ~Peer() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
};

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

std::string here() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

// The internet modem: dial the board, take every byte out of the receive
// buffer, check it against the file.
double plavik_run(const std::string& file, const std::string& data) {
    Peer board({here() + "/telnet_board", "--send", file}, false, "");
    if (board.line.empty()) fail("telnet_board did not start");
    using namespace rt::serial;
    if (OPENCOMM(0, RX_BUFFER, 4096) != OK || SETBAUD(0, 56000, 0, 1, 8) != OK) fail("the port did not open");
    const auto t0 = Clock::now();
    SMDIAL(0, "127.0.0.1:" + board.line);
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

// socat: a listening socat sends the file to a connecting one.
double socat_run(const std::string& file) {
    Peer sender({"socat", "-d", "-d", "-u", "OPEN:" + file, "TCP4-LISTEN:0,bind=127.0.0.1,reuseaddr"}, true,
                "listening on");
    const std::string port = sender.line.substr(sender.line.rfind(':') + 1);
    const auto t0 = Clock::now();
    pid_t pid;
    std::vector<std::string> argv{"socat", "-u", "TCP4:127.0.0.1:" + port, "OPEN:/dev/null"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid, "socat", nullptr, nullptr, args.data(), environ) != 0) fail("no socat");
    int status = 0;
    ::waitpid(pid, &status, 0);
    return secs_since(t0);
}

}  // namespace

int main() {
    ::signal(SIGPIPE, SIG_IGN);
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
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    std::printf("line: %zu random bytes (%zu of them 255), %d runs, loopback TCP\n", BYTES,
                size_t(std::count(data.begin(), data.end(), '\xff')), RUNS);
    std::printf("  plavik: telnet_board sends the file after binary transmission is agreed;\n"
                "          the kit's internet modem, receive buffer %d bytes, read out in %d-byte pieces\n"
                "          and compared with the file\n",
                RX_BUFFER, RX_BUFFER);
    std::printf("  socat:  socat -u OPEN:file TCP4-LISTEN (default 8192-byte buffers) to\n"
                "          socat -u TCP4:... OPEN:/dev/null\n");
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < RUNS; ++i) {
        double a = 0, b = 0;
        try {
            a = plavik_run(file, data);
            b = socat_run(file);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "line: %s\n", e.what());
            std::filesystem::remove_all(dir);
            return 1;
        }
        ours.push_back(BYTES / 1e6 / a);
        theirs.push_back(BYTES / 1e6 / b);
        ratios.push_back(ours.back() / theirs.back());
        std::printf("  run %d: plavik %.1f MB/s, socat %.1f MB/s\n", i + 1, ours.back(), theirs.back());
    }
    std::filesystem::remove_all(dir);
    std::printf("line: plavik %.1f MB/s, socat %.1f MB/s, ratio %.2f\n", median(ours), median(theirs),
                median(ratios));
}
