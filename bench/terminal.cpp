// The terminal as a user runs it: the real plavik binary on a pseudo-terminal
// of 80 x 25 dials a local raw TCP board through the internet modem and
// draws the board's 4 MB of ANSI screens; against minicom (Debian's terminal
// for a modem line) on an equal pseudo-terminal, connected to the same board
// through a pseudo-terminal that socat links to it. Both draw on their
// terminal, and this program drains each terminal as fast as it can. Each
// side's time runs from the board's accepting the call to the moment the
// stream's last screen (a marker that the board draws last) shows in the
// drained output. Same TERM, same size, same bytes; interleaved in pairs,
// and each side's bytes written to its terminal are printed. A run that does
// not show the marker within its limit is a stall: counted, printed, left
// out; every program is ended once its run is over.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "board_stream.h"
#include "data/tables.h"
#include "ending.h"
#include "platform/platform.h"
#include "pty_run.h"
#include "report.h"
#include "support/headless_backend.h"
#include "support/peer_process.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t SIZE = 4u << 20;
constexpr int RUN_LIMIT_MS = 60000;
// The last screen: the board clears the screen and draws this text on it.
const std::string MARKER = "LAST SCREEN OF THE BENCHMARK STREAM";

struct Run {
    double ms = -1;         // from the call to the marker; -1 a stall
    size_t bytes = 0;       // written to its terminal meanwhile
};

double ms_since(std::chrono::steady_clock::time_point t, double at_ms) {
    using namespace std::chrono;
    return at_ms - duration<double, std::milli>(t.time_since_epoch()).count();
}

// The program's data directory: the modem on COM1, the board's address to
// dial, ANSI on, no pauses.
void settings(const fs::path& dir, int port) {
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    plavik::create_settings();
    {
        auto t = rt::Table::open("PLAVIK.INI");
        t->set("PORT", rt::Value(0));
        t->set("DIALNO", rt::Value("127.0.0.1:" + std::to_string(port)));
        t->set("ANSI", rt::Value(true));
        t->set("DELAY", rt::Value(0));
        t->set("SEC2SIT4CD", rt::Value(10));
        t->flush();
    }
    fs::current_path(back);
}

Run ours(bench::TcpBoard& board, const fs::path& dir) {
    Run r;
    board.serve();
    {
        bench::PtyRun p({(bench::build_dir() / "plavik").string()}, dir, {"PLAVIK_COM1=modem:internet"});
        if (p.wait_for("Would you like to create the jobs database (Y/N)?", 0, 20000) < 0 ||
            (p.send("n\r"), p.wait_for("MAIN MENU", 0, 20000) < 0)) {
            std::fprintf(stderr, "plavik: no main menu\n");
            std::exit(1);
        }
        p.settle(200);
        const size_t before = p.bytes();
        p.send("d");
        const double at = p.drain_until(MARKER, before, RUN_LIMIT_MS);
        if (at >= 0 && board.connected()) {
            r.ms = ms_since(board.connected_at(), at);
            r.bytes = p.bytes() - before;
        }
    }
    board.finish();
    return r;
}

Run theirs(bench::TcpBoard& board, const fs::path& dir) {
    Run r;
    board.serve();
    const std::string link = (dir / "ttyBOARD").string();
    fs::remove(link);
    // socat connects to the board once minicom opens the terminal's slave.
    const pid_t socat = plavik::test::spawn_program(
        {"socat", "PTY,link=" + link + ",rawer,wait-slave", "TCP:127.0.0.1:" + std::to_string(board.port())});
    for (int i = 0; i < 2000 && !fs::exists(link); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        bench::PtyRun p({"minicom", "-D", link, "-b", "57600", "-o", "-c", "on", "-8"}, dir,
                        {"MINICOM=", "HOME=" + dir.string()});
        const double at = p.drain_until(MARKER, 0, RUN_LIMIT_MS);
        if (at >= 0 && board.connected()) {
            r.ms = ms_since(board.connected_at(), at);
            r.bytes = p.bytes();
        }
    }
    bench::end_within(socat, 2);
    board.finish();
    return r;
}

}  // namespace

int main() {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string cores = bench::pin_cpus();
    const int PAIRS = bench::pair_count();
    const fs::path src = bench::source_dir();
    std::string data = bench::stream_of_boards(src / "tests/platform/screen/boards", SIZE);
    data += "\033[0m\033[2J\033[12;23H" + MARKER;
    const fs::path work = fs::temp_directory_path() / ("plavik-bench-terminal-" + std::to_string(::getpid()));
    fs::create_directories(work / "plavik");
    fs::create_directories(work / "minicom");
    rt::runtime().install(std::make_unique<rt::HeadlessBackend>());
    bench::TcpBoard board(data);
    settings(work / "plavik", board.port());

    std::printf("stream: %zu bytes of board screens (tests/platform/screen/boards) and a last screen with\n"
                "  a marker, from a raw TCP board in this program (answers read and dropped); %d pairs\n",
                data.size(), PAIRS);
    std::printf("plavik: the real binary on an 80 x 25 pty, TERM=xterm-256color, PLAVIK_COM1=modem:internet,\n"
                "  dialling the board from the main menu (ANSI on)\n");
    std::printf("minicom: minicom -D PTY -b 57600 -o -c on -8 on an 80 x 25 pty, TERM=xterm-256color, the PTY\n"
                "  linked to the board by socat PTY,rawer,wait-slave TCP:127.0.0.1:PORT\n");
    std::printf("time: from the board's accepting the call to the marker in the drained output\n%s\n",
                cores.c_str());
    bench::Pairs pairs("terminal", "MB/s", "minicom", true, "%.2f");
    int stalls = 0;
    for (int i = 0; int(pairs.size()) < PAIRS && i < 2 * PAIRS; ++i) {
        const Run a = ours(board, work / "plavik");
        const Run b = theirs(board, work / "minicom");
        std::printf("  run %d: plavik wrote %zu bytes to its terminal, minicom %zu\n", i + 1, a.bytes, b.bytes);
        if (a.ms <= 0 || b.ms <= 0) {
            ++stalls;
            std::printf("  run %d: stalled (%s%s%s), left out\n", i + 1, a.ms <= 0 ? "plavik" : "",
                        a.ms <= 0 && b.ms <= 0 ? " and " : "", b.ms <= 0 ? "minicom" : "");
            continue;
        }
        pairs.add(data.size() / 1e3 / a.ms, data.size() / 1e3 / b.ms);
    }
    fs::remove_all(work);
    std::printf("runs stalled (no marker within %d s): %d\n", RUN_LIMIT_MS / 1000, stalls);
    if (pairs.size() == 0) {
        std::printf("MISMATCH: no pair ran to the marker\n");
        return 1;
    }
    pairs.report();
    return 0;
}
