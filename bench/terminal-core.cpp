// The terminal drawing a board's ANSI screens: a 4 MB stream of board-shaped
// screens (the console device's test streams, repeated) sent by a local raw
// TCP board (socat), dialled through the internet modem, drawn by the
// terminal's passes into the virtual screen and painted by the ncurses
// backend to a pseudo-terminal. The peer is the floor of this work, a
// minimal VT state machine in C (bench/peers/minimal_vt.c): the same bytes
// from the same board over TCP, the same sequences parsed into its own
// 80 x 25 grid of cells, each cursor report answered with one send. A small
// C program over libvterm (bench/peers/vterm.c: code page 437 decoded,
// damage counted, answers dropped) runs beside them for its figure. Runs
// interleaved: ours, the minimal VT, libvterm, ours, ...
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

#include <vterm.h>

#include "comm/modem_run.h"
#include "platform/platform.h"
#include "platform/io/ansi.h"
#include "platform/serial/kit.h"
#include "platform/term/terminal.h"
#include "board_stream.h"
#include "report.h"
#include "support/peer_process.h"

namespace fs = std::filesystem;
using namespace rt::serial;

namespace {

constexpr size_t SIZE = 4u << 20;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

fs::path source_dir() {
    for (fs::path p : {fs::current_path(), fs::canonical("/proc/self/exe").parent_path().parent_path()})
        if (fs::exists(p / "tests/platform/screen/boards")) return p;
    std::fprintf(stderr, "run from the source directory\n");
    std::exit(1);
}

// A raw TCP board on a local port that sends the file to one caller and
// hangs up; what the caller sends (the answers to cursor reports) it reads
// and drops, so that its hang-up loses none of its own bytes.
std::unique_ptr<plavik::test::PeerProcess> board(const std::string& file, int& port) {
    return plavik::test::start_socat("OPEN:" + file + ",rdonly!!OPEN:/dev/null,wronly", port, false);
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
        rt::runtime().install(rt::make_terminal_backend_on(out, in, "xterm-256color"));
    }
    ~Pty() {
        rt::runtime().backend().shutdown();
        done = true;
        drain.join();
        fclose(out);
        fclose(in);
        ::close(slave);
        ::close(master);
    }
};

// The virtual screen above the message line.
std::vector<rt::Cell> screen_rows() {
    std::vector<rt::Cell> v;
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < rt::COLS; ++c) v.push_back(rt::runtime().screen.at(r, c));
    return v;
}

// The screen the whole stream leaves, with the modem's word for the
// hang-up after it: the same interpreter fed every byte in passes of 150,
// off the line. A run that ends on another screen lost bytes.
std::vector<rt::Cell> expected_screen(std::string data) {
    data += "\r\nNO CARRIER\r\n";
    rt::runtime().screen.clear();
    rt::ansi_console_open();
    for (size_t i = 0; i < data.size(); i += 150) {
        const std::string piece = data.substr(i, 150);
        const size_t ff = piece.find('\f');
        const size_t n = ff == std::string::npos ? piece.size() : ff + 1;
        rt::ansi_console_write(piece.data(), long(n));
        if (ff != std::string::npos) {
            rt::runtime().screen.clear();
            i -= piece.size() - n;
        }
    }
    std::vector<rt::Cell> v = screen_rows();
    rt::runtime().queue.clear();
    rt::runtime().screen.clear();
    return v;
}

double ours(Pty& pty, const std::string& file, size_t& painted, std::vector<rt::Cell>& drawn) {
    int port = 0;
    const auto b = board(file, port);
    const size_t before = pty.bytes;
    // The key that answers "Carrier Dropped" comes once the board has hung up.
    const int hook = rt::add_idle_hook([] {
        if (!STATUSCD(0)) rt::runtime().queue.push_back(rt::key_char(' '));
    });
    rt::serial::set_device(0, "modem:internet");
    plavik::ModemRun& m = plavik::modem_run();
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
    drawn = screen_rows();
    rt::remove_idle_hook(hook);
    rt::runtime().queue.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    painted = pty.bytes - before;
    return secs;
}

// A peer program on the same bytes from the same board: its seconds, and
// the count it reports after them (libvterm's damaged rectangles, the
// minimal VT's answers).
double peer_run(const char* program, const std::string& file, long& count) {
    int port = 0;
    const auto b = board(file, port);
    const std::string cmd = (fs::canonical("/proc/self/exe").parent_path() / program).string() + " " +
                            std::to_string(port);
    FILE* p = popen(cmd.c_str(), "r");
    double secs = -1;
    size_t n = 0;
    if (p) {
        if (std::fscanf(p, "%lf %zu %ld", &secs, &n, &count) != 3) secs = -1;
        pclose(p);
    }
    if (n != SIZE || secs <= 0) {
        std::fprintf(stderr, "%s read %zu bytes\n", program, n);
        std::exit(1);
    }
    return secs;
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const fs::path src = source_dir();
    const std::string data = bench::stream_of_boards(src / "tests/platform/screen/boards", SIZE);
    const fs::path work = fs::temp_directory_path() / ("plavik-bench-terminal-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string file = (work / "BOARD.ANS").string();
    std::ofstream(file, std::ios::binary) << data;
    fs::current_path(work);
    std::printf("stream: %zu bytes of board screens (%s), raw TCP board socat\n  (OPEN:file!!OPEN:/dev/null), %d interleaved pairs; plavik's last screen checked\n",
                data.size(), "tests/platform/screen/boards", RUNS);
    std::printf("plavik: internet modem, 1030-byte buffers, passes of 150 bytes, ANSI console, ncurses on a pty\n");
    std::printf("minimal-vt: bench/peers/minimal_vt.c, recv(65536), the same CSI sequences into an 80 x 25\n"
                "  grid of cells, each cursor report answered with one send; paints nothing\n");
    std::printf("libvterm %d.%d (figure only): vterm_new(25, 80), UTF-8 input from a code page 437 table, damage callback\n"
                "  counting (VTERM_DAMAGE_SCROLL merge), vterm_screen_flush_damage after each recv(65536),\n"
                "  answers dropped, CSI parameters past the 16th dropped in its loop; paints nothing\n",
                VTERM_VERSION_MAJOR, VTERM_VERSION_MINOR);
    std::printf("%s\n", cores.c_str());
    bench::Pairs pairs("terminal-core", "MB/s", "minimal-vt", true, "%.2f");
    bench::Pairs vterm("terminal-core against libvterm", "MB/s", "libvterm", true, "%.2f");
    Pty pty;
    const std::vector<rt::Cell> expected = expected_screen(data);
    for (int i = 0; i < RUNS; ++i) {
        size_t painted = 0;
        long damage = 0;
        std::vector<rt::Cell> drawn;
        const double x = ours(pty, file, painted, drawn);
        if (drawn != expected) {
            std::printf("MISMATCH: plavik's run %d ended on another screen than the whole stream leaves\n", i + 1);
            for (int r = 0; r < 23; ++r) {
                std::string a, b;
                for (int c = 0; c < rt::COLS; ++c) {
                    a += char(drawn[size_t(r * rt::COLS + c)].ch);
                    b += char(expected[size_t(r * rt::COLS + c)].ch);
                }
                if (a != b) std::printf("  row %2d: %s\n     not: %s\n", r, a.c_str(), b.c_str());
            }
            fs::current_path("/");
            fs::remove_all(work);
            return 1;
        }
        long answers = 0;
        const double y = peer_run("peer_minimal_vt", file, answers);
        const double z = peer_run("peer_vterm", file, damage);
        std::printf("  (plavik painted %zu bytes to its pty; the minimal VT sent %ld answers; libvterm counted %ld\n"
                    "   damaged rectangles)\n",
                    painted, answers, damage);
        pairs.add(SIZE / 1e6 / x, SIZE / 1e6 / y);
        vterm.add(SIZE / 1e6 / x, SIZE / 1e6 / z);
    }
    fs::current_path("/");
    fs::remove_all(work);
    std::printf("-- against libvterm (its figure)\n");
    vterm.report();
    std::printf("-- against the minimal VT (the floor)\n");
    pairs.report();
}
