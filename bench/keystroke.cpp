// One keystroke on the main menu as a user meets it: the real binary on a
// pseudo-terminal moves its bar down by one prompt per Down key; the peer is
// a plain ncurses program (bench/peers/menu.cpp) that draws the same screen
// and erases and redraws its whole window on each key. Each key is sent when
// the answer to the one before has come; counted are the bytes written to
// the terminal per key and the CPU time (user + system) per key.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pty_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEYS = 400;
const std::string DOWN = "\033OB";   // the Down arrow in keypad mode (xterm)

struct PerKey {
    double bytes = 0, cpu_ms = 0;
};

// Moves the bar KEYS times once the main menu is up.
PerKey drive(bench::PtyRun& p, bool plavik) {
    if (plavik) {
        if (p.wait_for("Hit any key") < 0) std::exit(1);
        p.settle(30);
        const size_t from = p.bytes();
        p.send(" ");
        if (p.wait_for("Job count:", from) < 0) std::exit(1);
    } else if (p.wait_for("Job count:") < 0) {
        std::exit(1);
    }
    p.settle(30);
    const size_t b0 = p.bytes();
    const double c0 = p.cpu_ms();
    for (int i = 0; i < KEYS; ++i) {
        const size_t before = p.bytes();
        p.send(DOWN);
        while (p.bytes() == before && p.pump(1000)) {}
        p.settle(2);
    }
    p.settle(30);
    PerKey r;
    r.bytes = double(p.bytes() - b0) / KEYS;
    r.cpu_ms = (p.cpu_ms() - c0) / KEYS;
    return r;
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const fs::path dir = fs::temp_directory_path() / ("plavik-bench-keys-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path plavik = bench::build_dir() / "plavik", peer = bench::build_dir() / "peer_menu";
    {
        // A jobs table of the sample registry's announcements.
        bench::PtyRun p({plavik.string(), (bench::source_dir() / "samples/wao.txt").string()}, dir);
        if (p.wait_for("Job count:") < 0) return 1;
        p.settle(30);
    }
    std::printf("both on a pseudo-terminal, 80 x 25, TERM=xterm-256color, LC_ALL=C.UTF-8;\n"
                "  %d Down keys a run, each sent when the answer to the last has come, %d interleaved pairs\n"
                "  (plavik, ncurses, plavik, ...)\n"
                "peer: plain ncursesw program: erase(), the whole screen drawn again, refresh()\n%s\n",
                KEYS, RUNS, cores.c_str());
    bench::Pairs bytes("keystroke", "bytes", "ncurses", false), cpu("keystroke CPU", "ms", "ncurses", false, "%.3f");
    for (int i = 0; i < RUNS; ++i) {
        PerKey ours, theirs;
        {
            bench::PtyRun p({plavik.string()}, dir);
            ours = drive(p, true);
        }
        {
            bench::PtyRun p({peer.string()}, dir);
            theirs = drive(p, false);
            p.send("q");
            p.wait_exit();
        }
        bytes.add(ours.bytes, theirs.bytes);
        cpu.add(ours.cpu_ms, theirs.cpu_ms);
    }
    std::printf("bytes written to the terminal per key:\n");
    bytes.spread();
    std::printf("CPU time per key (user + system):\n");
    cpu.spread();
    fs::remove_all(dir);
    bytes.last_line();
    return 0;
}
