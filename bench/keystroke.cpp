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
#include <vector>

#include "pty_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int KEYS = 400;
constexpr int RUNS = 3;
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
                "  %d Down keys a run, each sent when the answer to the last has come, %d runs\n"
                "peer: plain ncursesw program: erase(), the whole screen drawn again, refresh()\n",
                KEYS, RUNS);
    std::vector<double> ob, oc, pb, pc;
    for (int i = 0; i < RUNS; ++i) {
        {
            bench::PtyRun p({plavik.string()}, dir);
            const PerKey k = drive(p, true);
            ob.push_back(k.bytes);
            oc.push_back(k.cpu_ms);
        }
        {
            bench::PtyRun p({peer.string()}, dir);
            const PerKey k = drive(p, false);
            p.send("q");
            p.wait_exit();
            pb.push_back(k.bytes);
            pc.push_back(k.cpu_ms);
        }
    }
    const bench::Stats a = bench::stats(ob), b = bench::stats(pb), c = bench::stats(oc), d = bench::stats(pc);
    std::printf("plavik: bytes per key min %.1f median %.1f; CPU per key min %.3f median %.3f ms\n", a.min,
                a.median, c.min, c.median);
    std::printf("ncurses: bytes per key min %.1f median %.1f; CPU per key min %.3f median %.3f ms\n", b.min,
                b.median, d.min, d.median);
    std::printf("CPU ratio %.2f\n", d.median > 0 ? c.median / d.median : 0.0);
    fs::remove_all(dir);
    std::printf("keystroke: plavik %.1f bytes, ncurses %.1f bytes, ratio %.2f\n", a.median, b.median,
                a.median / b.median);
    return 0;
}
