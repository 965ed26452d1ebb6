// The terminal drawing a board's ANSI screens: a 4 MB stream of board-shaped
// screens (the console device's test streams, repeated) sent by a local raw
// TCP board (socat), dialled through the internet modem, drawn by the
// terminal's passes into the virtual screen and painted by the ncurses
// backend to a pseudo-terminal. The peer, pyte, reads the same bytes from
// the same kind of board over TCP into its own 80 x 25 screen.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "comm/modem_run.h"
#include "platform/platform.h"
#include "platform/serial/kit.h"
#include "platform/term/terminal.h"

namespace fs = std::filesystem;
using namespace rt::serial;

namespace {

constexpr size_t SIZE = 4u << 20;
constexpr int RUNS = 5;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

fs::path source_dir() {
    for (fs::path p : {fs::current_path(), fs::canonical("/proc/self/exe").parent_path().parent_path()})
        if (fs::exists(p / "tests/platform/screen/boards")) return p;
    std::fprintf(stderr, "run from the source directory\n");
    std::exit(1);
}

std::string stream_of_boards(const fs::path& dir) {
    std::vector<std::string> screens;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".ans") {
            std::ifstream f(e.path(), std::ios::binary);
            screens.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    std::sort(screens.begin(), screens.end());
    std::string s;
    for (size_t i = 0; s.size() < SIZE; ++i) s += screens[i % screens.size()];
    s.resize(SIZE);
    return s;
}

int free_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// A raw TCP board on a local port that sends the file to one caller and hangs up.
pid_t board(int port, const std::string& file) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr";
        const std::string open = "OPEN:" + file + ",rdonly";
        execlp("socat", "socat", "-u", open.c_str(), listen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // A probe would take the board's one call: wait until the port listens.
    const std::string probe = "ss -ltn 2>/dev/null | grep -q '127.0.0.1:" + std::to_string(port) + " '";
    for (int i = 0; i < 500 && std::system(probe.c_str()) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pid;
}

// Ours: dial, then the terminal until the board hangs up. Seconds, and the
// bytes the pseudo-terminal received.
// The pseudo-terminal the backend paints to, its output counted.
struct Pty {
    int master = -1, slave = -1;
    std::atomic<bool> done{false};
    std::atomic<size_t> bytes{0};
    std::thread drain;
    FILE *out = nullptr, *in = nullptr;
    Pty() {
        winsize ws{25, 80, 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) std::exit(1);
        drain = std::thread([this] {
            char buf[65536];
            while (!done) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    const ssize_t n = ::read(master, buf, sizeof buf);
                    if (n > 0) bytes += size_t(n);
                }
            }
        });
        out = fdopen(dup(slave), "w");
        in = fdopen(dup(slave), "r");
        rt::R().install(rt::make_terminal_backend_on(out, in, "xterm-256color"));
    }
    ~Pty() {
        rt::R().backend().shutdown();
        done = true;
        drain.join();
        fclose(out);
        fclose(in);
        ::close(slave);
        ::close(master);
    }
};

double ours(Pty& pty, const std::string& file, size_t& painted) {
    const int port = free_port();
    const pid_t b = board(port, file);
    const size_t before = pty.bytes;
    // The key that answers "Carrier Dropped" comes once the board has hung up.
    const int hook = rt::add_idle_hook([] {
        if (!STATUSCD(0)) rt::R().queue.push_back(rt::key_char(' '));
    });
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    plavik::ModemRun& m = plavik::M();
    m = plavik::ModemRun{};
    m.set.PORT = 0;
    m.set.ANSI = true;
    m.set.DELAY = 0;
    if (OPENCOMM(0, 1030, 1030) != OK) std::exit(1);
    SMDIAL(0, "127.0.0.1:" + std::to_string(port));
    const double t0 = now();
    while (!STATUSCD(0) && now() - t0 < 10) SWDELAY(1);
    if (!STATUSCD(0)) {
        std::fprintf(stderr, "the board did not answer\n");
        std::exit(1);
    }
    const double start = now();
    plavik::TERMINAL();
    const double secs = now() - start;
    rt::remove_idle_hook(hook);
    rt::R().queue.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    painted = pty.bytes - before;
    waitpid(b, nullptr, 0);
    return secs;
}

// pyte: the same bytes from the same kind of board.
double theirs(const std::string& file) {
    const int port = free_port();
    const pid_t b = board(port, file);
    const std::string script =
        "import socket,time,codecs,pyte\n"
        "s=pyte.Screen(80,25); st=pyte.Stream(s); d=codecs.getincrementaldecoder('cp437')()\n"
        "c=socket.create_connection(('127.0.0.1'," + std::to_string(port) + "))\n"
        "t=time.monotonic(); n=0\n"
        "while True:\n"
        "    b=c.recv(65536)\n"
        "    if not b: break\n"
        "    n+=len(b); st.feed(d.decode(b))\n"
        "print(time.monotonic()-t, n)\n";
    FILE* p = popen(("/usr/bin/python3 - <<'EOF'\n" + script + "EOF\n").c_str(), "r");
    double secs = -1;
    size_t n = 0;
    if (p) {
        if (std::fscanf(p, "%lf %zu", &secs, &n) != 2) secs = -1;
        pclose(p);
    }
    waitpid(b, nullptr, 0);
    if (n != SIZE) std::fprintf(stderr, "pyte read %zu bytes\n", n);
    return secs;
}

}  // namespace

int main() {
    const fs::path src = source_dir();
    const std::string data = stream_of_boards(src / "tests/platform/screen/boards");
    const fs::path work = fs::temp_directory_path() / ("plavik-bench-terminal-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string file = (work / "BOARD.ANS").string();
    std::ofstream(file, std::ios::binary) << data;
    fs::current_path(work);
    std::printf("stream: %zu bytes of board screens (%s), raw TCP board socat -u, %d runs\n", data.size(),
                "tests/platform/screen/boards", RUNS);
    std::printf("plavik: internet modem, 1030-byte buffers, passes of 150 bytes, ANSI console, ncurses on a pty\n");
    std::printf("pyte: Screen(80,25) + Stream, cp437 incremental decoder, recv(65536)\n");
    std::vector<double> a, b, r;
    Pty pty;
    for (int i = 0; i < RUNS; ++i) {
        size_t painted = 0;
        const double x = ours(pty, file, painted);
        const double y = theirs(file);
        const double mx = SIZE / 1e6 / x, my = SIZE / 1e6 / y;
        std::printf("run %d: plavik %.2f MB/s (%zu bytes painted), pyte %.2f MB/s\n", i + 1, mx, painted, my);
        a.push_back(mx);
        b.push_back(my);
        r.push_back(mx / my);
    }
    fs::current_path("/");
    fs::remove_all(work);
    std::printf("terminal: plavik %.2f MB/s, pyte %.2f MB/s, ratio %.2f\n", median(a), median(b), median(r));
}
