// One keystroke on a main-menu screen: the bar moves by one prompt. Counts
// the bytes the terminal backend writes to a pseudo-terminal for it, against
// a naive full repaint of the same screen, and the CPU time per keystroke
// (the key decoded, two prompt lines re-coloured, the change painted).
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/term/backend.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"
#include "platform/term/terminal.h"

namespace {

constexpr int MOVES = 2000;

const char* PROMPTS[8] = {"Create the jobs Database", "View the jobs Database", "Subset selection",
                          "Print jobs", "Modem: dial the board", "Modem settings", "Unzip a download",
                          "Quit"};

void draw_menu(rt::Screen& s) {
    s.set_color("W/N,N/W");
    s.clear();
    s.say(0, 0, "PLAVIK  Job Opportunity Registry                                  12/23/26");
    s.say(1, 0, std::string(80, '\xc4'));
    s.box(3, 10, 15, 70, rt::Frame::Double);
    s.say(3, 33, "\xb9 MAIN MENU \xcc");
    for (int i = 0; i < 8; ++i) s.say(5 + i, 14, PROMPTS[i]);
    s.say(5, 44, "Job count:      1234", 0x70);
    s.say(6, 44, "Selected:        321", 0x70);
    s.say(8, 44, "Registry:   12/18/26", 0x70);
    s.say(10, 44, "Created:    12/19/26", 0x70);
    s.say(18, 0, std::string(80, '\xb0'));
    s.say(20, 2, "Find all the jobs where the job is marked.");
    s.say(23, 0, "Move the bar with \x18\x19 and select with \x11\xc4\xd9");
}

void put_bar(rt::Screen& s, int i, bool on) {
    s.say(5 + i, 14, PROMPTS[i], on ? s.colors().enhanced : s.colors().standard);
}

// What a program that redraws the whole screen writes: home, then every
// cell, with a colour change where the attribute changes.
size_t naive_full_repaint_bytes(const rt::Screen& s) {
    std::string out = "\033[H";
    int last = -1;
    for (int r = 0; r < rt::ROWS; ++r) {
        out += "\033[" + std::to_string(r + 1) + ";1H";
        for (int c = 0; c < rt::COLS; ++c) {
            const rt::Cell& cell = s.at(r, c);
            if (cell.attr != last) {
                static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
                const int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
                out += "\033[0;" + std::to_string((fg & 8 ? 90 : 30) + ansi[fg & 7]) + ";" +
                       std::to_string(40 + ansi[bg]) + "m";
                last = cell.attr;
            }
            out += rt::cp437_to_utf8(std::string(1, static_cast<char>(cell.ch == 0 ? ' ' : cell.ch)));
        }
    }
    return out.size();
}

double thread_cpu_seconds() {
    rusage u;
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        std::perror("openpty");
        return 1;
    }
    unsetenv("LINES");
    unsetenv("COLUMNS");
    setenv("LC_ALL", "C.UTF-8", 1);

    // Everything the backend writes is read from the master side and counted.
    std::atomic<size_t> written{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buf[65536];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) written += static_cast<size_t>(n);
            }
        }
    });
    // Waits until the terminal side has read all that was written.
    auto settled = [&] {
        size_t last = written;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            if (written == last) return last;
            last = written;
        }
    };

    FILE* out = fdopen(slave, "w");
    FILE* in = fdopen(dup(slave), "r");
    auto backend = rt::make_terminal_backend_on(out, in, "xterm-256color");
    rt::Screen screen;
    draw_menu(screen);
    put_bar(screen, 0, true);
    const size_t start = settled();
    backend->present(screen);
    const size_t first_paint = settled() - start;

    const std::string down = "\033OB";   // the Down arrow in keypad mode
    int bar = 0, keys_seen = 0;
    const size_t before = settled();
    const double cpu0 = thread_cpu_seconds();
    for (int i = 0; i < MOVES; ++i) {
        if (write(master, down.data(), down.size()) != static_cast<ssize_t>(down.size())) break;
        rt::KeyEvent k;
        if (!backend->next_key(k, 1000) || k.code != 24) continue;
        ++keys_seen;
        put_bar(screen, bar, false);
        bar = (bar + 1) % 8;
        put_bar(screen, bar, true);
        backend->present(screen);
    }
    const double cpu = thread_cpu_seconds() - cpu0;
    const size_t moved = settled() - before;
    backend->shutdown();
    backend.reset();
    stop = true;
    reader.join();

    const double per_key = keys_seen ? static_cast<double>(moved) / keys_seen : 0;
    const size_t full = naive_full_repaint_bytes(screen);
    std::printf("keys decoded: %d of %d\n", keys_seen, MOVES);
    std::printf("first paint of the screen by the backend: %zu bytes\n", first_paint);
    std::printf("CPU per keystroke: %.4f ms\n", keys_seen ? cpu * 1000.0 / keys_seen : 0.0);
    std::printf("keystroke: plavik %.1f bytes, full-repaint %zu bytes, ratio %.4f\n", per_key, full,
                full ? per_key / static_cast<double>(full) : 0.0);
    return keys_seen == MOVES ? 0 : 1;
}
