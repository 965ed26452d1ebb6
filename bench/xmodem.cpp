// Receiving 1 MB by XMODEM from lrzsz sx over pseudo-terminals: our
// receiver against lrzsz rx taking the same file from sx in the same run.
// Both sides see the same road: a peer that says "CONNECT 57600" and then
// runs sx on a pseudo-terminal, socat relaying it raw to a second
// pseudo-terminal, the receiver on that one: ours is the program's own
// RXXMODEM on the kit's COM1 opened on it (1030-byte buffers, as the
// dialler opens the port; the carrier comes on with the CONNECT line), rx
// runs on it. sx sends 128-byte blocks with CRC-16 (the receivers ask with
// "C"); each side writes the file to the same directory without syncing.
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

#include "platform/serial/kit.h"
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

const char* const SX = "EXEC:./peer.sh,pty,raw,echo=0";

// Ours: socat puts sx's terminal through to a second terminal whose name
// it links; we open that one.
double ours(const std::string& data) {
    std::filesystem::remove("OURS.BIN");
    std::filesystem::remove("link");
    const pid_t socat = spawn({"socat", SX, "PTY,link=link,raw,echo=0,wait-slave"});
    while (!std::filesystem::exists("link")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    namespace ks = rt::serial;
    ::setenv("PLAVIK_COM1", (std::filesystem::current_path() / "link").c_str(), 1);
    if (ks::OPENCOMM(0, 1030, 1030) != 0 || ks::SETBAUD(0, 56000, 0, 1, 8) != 0) {
        std::fprintf(stderr, "plavik: COM1 does not open\n");
        std::exit(1);
    }
    const auto t0 = Clock::now();
    while (!ks::STATUSCD(0)) {
        ks::RXCOUNT(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ks::RXFLUSH(0);
    const int r = ks::RXXMODEM(0, "OURS.BIN");
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    ks::CLOSECOMM(0);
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
    {
        std::ofstream peer("peer.sh");
        peer << "#!/bin/sh\nprintf 'CONNECT 57600\\r\\n'\nexec sx -q SEND.BIN\n";
    }
    std::filesystem::permissions("peer.sh", std::filesystem::perms::owner_all);

    std::printf("peers: lrzsz sx -q after a CONNECT line (128-byte blocks, CRC-16 asked for), socat pty relay; "
                "plavik RXXMODEM on COM1 (1030-byte buffers), lrzsz rx -q -c; %zu bytes, %d runs\n",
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
