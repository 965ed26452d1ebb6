// Receiving 1 MB by XMODEM from lrzsz sx over pseudo-terminals: our
// receiver against lrzsz rx taking the same file from sx in the same run.
// Both sides see the same road: sx on a pseudo-terminal, socat relaying it
// raw to a second pseudo-terminal, the receiver on that one (our receiver
// opens it as the kit opens a port; rx runs on it). sx sends 128-byte
// blocks with CRC-16 (the receivers ask with "C"); each side writes the
// file to the same directory without syncing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/fd_line.h"
#include "platform/serial/xmodem_file.h"
#include "support/headless_backend.h"
#include "platform/core/runtime.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RUNS = 5;
constexpr size_t SIZE = 1 << 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

pid_t spawn(const std::vector<std::string>& argv) {
    std::vector<char*> a;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int wait_for(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

bool same_prefix(const std::string& file, const std::string& data) {
    std::ifstream f(file, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(f)), {});
    return got.size() >= data.size() && got.compare(0, data.size(), data) == 0;
}

const char* const SX = "EXEC:sx -q SEND.BIN,pty,raw,echo=0";

// Ours: socat puts sx's terminal through to a second terminal whose name
// it links; we open that one.
double ours(const std::string& data) {
    std::filesystem::remove("OURS.BIN");
    std::filesystem::remove("link");
    const pid_t socat = spawn({"socat", SX, "PTY,link=link,raw,echo=0,wait-slave"});
    while (!std::filesystem::exists("link")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int fd = open("link", O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    rt::serial::FdLine line(fd);
    const auto t0 = Clock::now();
    const int r = rt::serial::xmodem_receive_file(line, "OURS.BIN");
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    close(fd);
    kill(socat, SIGTERM);
    wait_for(socat);
    if (r != 0 || !same_prefix("OURS.BIN", data)) {
        std::fprintf(stderr, "plavik: transfer failed (%d)\n", r);
        std::exit(1);
    }
    return s;
}

// lrzsz: the same road with rx at the far end.
double theirs(const std::string& data) {
    std::filesystem::remove("RX.BIN");
    const auto t0 = Clock::now();
    const pid_t socat = spawn({"socat", SX, "EXEC:rx -q -c RX.BIN,pty,raw,echo=0"});
    wait_for(socat);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!same_prefix("RX.BIN", data)) {
        std::fprintf(stderr, "lrzsz: transfer failed\n");
        std::exit(1);
    }
    return s;
}

}  // namespace

int main() {
    const std::string dir = std::filesystem::temp_directory_path() / ("bench-xmodem-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    rt::R().install(std::make_unique<rt::HeadlessBackend>());

    std::string data(SIZE, '\0');
    std::mt19937 rng(7);
    for (auto& c : data) c = char(rng());
    std::ofstream("SEND.BIN", std::ios::binary) << data;

    std::printf("peers: lrzsz sx -q (128-byte blocks, CRC-16 asked for), socat pty relay, rx -q -c; %zu bytes, %d runs\n",
                SIZE, RUNS);
    std::vector<double> a, b, ratio;
    for (int i = 0; i < RUNS; ++i) {
        const double x = ours(data), y = theirs(data);
        a.push_back(SIZE / 1024.0 / x);
        b.push_back(SIZE / 1024.0 / y);
        ratio.push_back(a.back() / b.back());
        std::printf("run %d: plavik %.0f KB/s, lrzsz %.0f KB/s\n", i + 1, a.back(), b.back());
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    std::printf("xmodem: plavik %.0f KB/s, lrzsz %.0f KB/s, ratio %.2f\n", median(a), median(b), median(ratio));
    return 0;
}
