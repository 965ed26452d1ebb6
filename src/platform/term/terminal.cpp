// The ncursesw terminal: the virtual screen painted at the top-left corner,
// only the cells that changed; keys decoded into key events.
//
// A terminal of 24 rows shows rows 0-23 of the 25, or rows 1-24 while the
// cursor or the latest writing is on row 24. A smaller one than 80 x 24
// shows a notice instead, and the keys typed meanwhile are dropped.
//
// The terminal's characters follow the user's locale (LC_ALL, LC_CTYPE,
// LANG), which the backend takes for itself around every curses call: the
// rest of the program keeps the C locale, whose character classes know
// nothing of code page 437 bytes.
//
// Inside, from top to bottom: what a signal handler may touch (the prepared
// reset bytes, the saved terminal modes, the signal flags) and the handlers;
// terminfo and colour helpers; the terminal's locale; TerminalBackend itself
// (start, present, next_key with the escape-sequence reader, tone and sleep,
// clock, suspend and resume for the shell, shutdown); last, the two
// factories.
#include "platform/term/backend.h"
#include "platform/core/errors.h"
#include "platform/term/terminal.h"
#include "platform/term/decode.h"
#include "platform/term/glyphs.h"
#include "platform/term/term_check.h"

// After the run time's headers: curses defines macros with common names.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <cstring>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rt {

namespace {

constexpr int ESC_FOLLOW_MS = 25;   // how long the rest of an escape sequence may take
constexpr int WAIT_SLICE_MS = 100;  // a blocking wait looks at the signal flags this often
constexpr double POLL_INTERVAL_S = 0.004;   // a poll reads the terminal at most this often
constexpr int MIN_ROWS = ROWS - 1;          // a terminal of 24 rows shows 24 of the 25

// --- restoring the terminal from a signal handler ------------------------
// endwin() is not safe in a signal handler: the reset sequences and the
// terminal modes are prepared at start and written with write(2).
char g_reset[256];
size_t g_reset_len = 0;
int g_fd = -1;
struct termios g_saved_modes;
bool g_have_modes = false;
volatile sig_atomic_t g_active = 0;        // full-screen mode is on
volatile sig_atomic_t g_end_signal = 0;    // a termination signal waiting to be acted on
volatile sig_atomic_t g_end_signals_seen = 0;   // set, never counted up: a second signal ends at once
bool g_exit_hooked = false;                // the exit hook is registered once per process

void emergency_restore() {
    if (!g_active) return;
    g_active = 0;
    if (g_fd >= 0) {
        ssize_t w = write(g_fd, g_reset, g_reset_len);
        (void)w;
        if (g_have_modes) tcsetattr(g_fd, TCSANOW, &g_saved_modes);
    }
}

void on_end_signal(int sig) {
    if (g_end_signals_seen) {   // asked twice: leave at once
        emergency_restore();
        _exit(128 + sig);
    }
    g_end_signals_seen = 1;
    g_end_signal = sig;
}

void on_crash_signal(int sig) {
    emergency_restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

// A terminfo string without its padding marks, or the fallback.
std::string cap(const char* name, const char* fallback) {
    const char* s = tigetstr(const_cast<char*>(name));
    if (!s || s == reinterpret_cast<const char*>(-1)) return fallback;
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* e = std::strchr(p, '>');
            if (e) { p = e; continue; }
        }
        out += *p;
    }
    return out;
}

void prepare_emergency_restore(int fd) {
    g_fd = fd;
    const std::string seq = cap("sgr0", "\033[0m") + cap("cnorm", "\033[?25h") + cap("rmcup", "\033[?1049l") + "\r\n";
    g_reset_len = std::min(seq.size(), sizeof g_reset);
    std::memcpy(g_reset, seq.data(), g_reset_len);
}

// A broken pipe or a file grown past its limit is the error of the write
// that met it, never the end of the program. (A handler, not SIG_IGN: the
// programs it starts get the default back.)
void on_write_signal(int) {}

// Every signal whose default ends the process: the ones that ask it to end
// end it cleanly (tables closed, terminal restored) at the next slice of a
// wait; the ones that say it failed restore the terminal and end it at once.
void install_signal_handlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_end_signal;
    for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                  SIGPOLL, SIGPWR, SIGSTKFLT})
        sigaction(s, &sa, nullptr);
    sa.sa_handler = on_write_signal;
    for (int s : {SIGPIPE, SIGXFSZ}) sigaction(s, &sa, nullptr);
    sa.sa_handler = on_crash_signal;
    sa.sa_flags = SA_RESETHAND;
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigaction(s, &sa, nullptr);
}

// DOS colour numbers to curses colours.
constexpr short CURSES_COLOR[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// --- the terminal's locale ------------------------------------------------
// The character type of the user's locale. One that is not installed is
// taken as C.UTF-8 when its name says UTF-8 (the terminal surely is), else
// as C: ASCII and the alternate character set.
locale_t terminal_locale(const char* name) {
    locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t(0));
    if (l) return l;
    std::string n = name;
    if (n.empty()) {
        for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* e = std::getenv(v);
            if (e && *e) {
                n = e;
                break;
            }
        }
    }
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool utf8 = n.find("utf-8") != std::string::npos || n.find("utf8") != std::string::npos;
    l = newlocale(LC_CTYPE_MASK, utf8 ? "C.UTF-8" : "C", locale_t(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
}

// A locale freed with its owner, also when the owner's constructor throws.
struct OwnedLocale {
    locale_t l;
    explicit OwnedLocale(locale_t x) : l(x) {}
    ~OwnedLocale() {
        if (l) freelocale(l);
    }
    OwnedLocale(const OwnedLocale&) = delete;
    OwnedLocale& operator=(const OwnedLocale&) = delete;
};

// The terminal's locale in force on this thread while a scope lasts.
class LocaleScope {
public:
    explicit LocaleScope(const OwnedLocale& o) : before_(o.l ? uselocale(o.l) : locale_t(0)) {}
    ~LocaleScope() {
        if (before_) uselocale(before_);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    locale_t before_;
};

// Whether the locale in force can write a character.
bool locale_shows(char32_t c) {
    char buf[MB_LEN_MAX];
    std::mbstate_t st{};
    const wchar_t wc = static_cast<wchar_t>(c);
    return std::iswprint(static_cast<wint_t>(wc)) && std::wcrtomb(buf, wc, &st) != static_cast<size_t>(-1);
}

// The VT100 letters the terminal's alternate character set has: the first
// of each pair of its acsc.
std::string acs_letters() {
    const std::string acsc = cap("acsc", "");
    std::string letters;
    for (size_t i = 0; i < acsc.size(); i += 2) letters += acsc[i];
    return letters;
}

// The screen's rows a terminal of h rows shows: how many, and the first.
struct View {
    int rows = ROWS, first = 0;
};

View view_of(const Screen& s, int h) {
    if (h >= ROWS) return {};
    const bool low = s.row() == ROWS - 1 || s.last_row() == ROWS - 1;
    return {h, low ? ROWS - h : 0};
}

class TerminalBackend;
TerminalBackend* g_live = nullptr;   // the process's own terminal, for the exit hook

class TerminalBackend : public Backend {
public:
    TerminalBackend(FILE* out, FILE* in, const char* term_type, bool own, const char* locale_name)
        : own_(own), locale_(terminal_locale(locale_name)) {
        const LocaleScope in_locale(locale_);
        const char* t = term_type ? term_type : std::getenv("TERM");
        const std::string refused = term::terminal_refusal(t);
        if (!refused.empty()) throw std::runtime_error(refused);
        fd_ = fileno(out);
        in_fd_ = fileno(in);
        if (own_) g_have_modes = tcgetattr(fd_, &g_saved_modes) == 0;   // before curses changes them
        scr_ = newterm(term_type, out, in);
        if (!scr_) throw std::runtime_error(std::string("cannot use the terminal \"") + (t ? t : "") + "\"");
        set_term(scr_);
        make_glyphs();
        if (own_) prepare_emergency_restore(fd_);
        set_escdelay(ESC_FOLLOW_MS);
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        meta(stdscr, TRUE);
        scrollok(stdscr, FALSE);
        idlok(stdscr, FALSE);
        leaveok(stdscr, FALSE);
        if (has_colors()) {
            start_color();
            colors16_ = COLORS >= 16;
        }
        curs_set(0);
        if (own_) {
            g_active = 1;
            install_signal_handlers();
            g_live = this;
            if (!g_exit_hooked) {
                g_exit_hooked = true;
                std::atexit([] {
                    if (g_live) g_live->shutdown();
                });
            }
        }
    }

    ~TerminalBackend() override {
        shutdown();
        if (scr_) {
            const LocaleScope in_locale(locale_);
            delscreen(scr_);
        }
        if (g_live == this) g_live = nullptr;
    }

    void present(const Screen& s) override {
        last_ = &s;
        if (down_ || suspended_) return;
        const LocaleScope in_locale(locale_);
        set_term(scr_);
        int h, w;
        getmaxyx(stdscr, h, w);
        if (h < MIN_ROWS || w < COLS) {
            show_too_small(h, w);
            return;
        }
        if (too_small_) {
            too_small_ = false;
            shadow_valid_ = false;
            werase(stdscr);
        }
        // The shadow holds what each row of the terminal shows: when the
        // view moves by a row, only the cells that differ are drawn again.
        const View v = view_of(s, h);
        bool changed = false;
        for (int r = 0; r < v.rows; ++r)
            for (int c = 0; c < COLS; ++c) {
                const Cell& cell = s.at(v.first + r, c);
                if (shadow_valid_ && shadow_[r][c] == cell) continue;
                draw(r, c, cell);
                shadow_[r][c] = cell;
                changed = true;
            }
        shadow_valid_ = true;
        const int cr = s.row() - v.first, cc = std::min(s.col(), COLS - 1);
        const bool shown = s.cursor_shown() && cr >= 0 && cr < v.rows;
        if (shown != cursor_on_ || !cursor_known_) {
            cursor_on_ = shown;
            cursor_known_ = true;
            curs_set(cursor_on_ ? 1 : 0);
            changed = true;
        }
        if (cursor_on_) {
            if (cr != cur_row_ || cc != cur_col_) changed = true;
            cur_row_ = cr;
            cur_col_ = cc;
            wmove(stdscr, cr, cc);
        }
        if (changed) wrefresh(stdscr);
    }

    bool next_key(KeyEvent& k, int timeout_ms) override {
        if (down_) throw ProgramEnd{1};
        if (pending_) {
            k = *pending_;
            pending_.reset();
            return true;
        }
        if (timeout_ms == 0) {
            // Long loops poll once per step; asking the terminal more often
            // than every few milliseconds only costs system calls.
            take_end_signal();
            const double now = coarse_seconds();
            if (now >= last_poll_ && now - last_poll_ < POLL_INTERVAL_S) return false;
            last_poll_ = now;
        }
        const double start = seconds();
        const LocaleScope in_locale(locale_);
        set_term(scr_);
        for (;;) {
            take_end_signal();
            int slice = WAIT_SLICE_MS;
            if (timeout_ms == 0) {
                slice = 0;
            } else if (timeout_ms > 0) {
                const int left = timeout_ms - static_cast<int>((seconds() - start) * 1000.0);
                if (left <= 0) return false;
                slice = std::min(slice, left);
            }
            wtimeout(stdscr, slice);
            wint_t wc = 0;
            const int r = wget_wch(stdscr, &wc);
            if (r == ERR) {
                // A terminal that hung up reads as "no key" at once, without
                // end: it ends the program as the hang-up's signal would.
                if (own_ && terminal_gone()) throw ProgramEnd{128 + SIGHUP};
                if (timeout_ms == 0) return false;
                continue;
            }
            std::optional<KeyEvent> ev;
            if (r == KEY_CODE_YES) {
                if (wc == KEY_RESIZE) {
                    repaint_all();
                    continue;
                }
                ev = curses_key(static_cast<int>(wc));
            } else if (wc == 27) {
                ev = escape_sequence();
            } else {
                ev = term::decode_char(static_cast<char32_t>(wc));
            }
            // Nobody can see what a key would act on: it is dropped.
            if (too_small_ && !grown_enough()) {
                pending_.reset();
                continue;
            }
            if (ev) {
                k = *ev;
                return true;
            }
        }
    }

    // The terminal's bell has no length: the tone's length only keeps
    // tones that follow one another apart. The program goes on at once; a
    // tone sounded while the one before lasts waits for its end.
    void tone(double, double ticks) override {
        if (down_ || suspended_) return;
        const double now = seconds();
        if (now < tone_end_) sleep_ms(static_cast<int>((tone_end_ - now) * 1000.0 + 0.5));
        const LocaleScope in_locale(locale_);
        set_term(scr_);
        beep();
        tone_end_ = seconds() + std::clamp(ticks, 0.0, 36.0) / 18.2;
    }

    void idle() override { sleep_ms(1); }

    // Rests in slices, looking at the signal flags after each.
    void sleep_ms(int ms) override {
        const double end = seconds() + ms / 1000.0;
        for (;;) {
            const double left = end - seconds();
            if (left <= 0) return;
            const double step = std::min(left, WAIT_SLICE_MS / 1000.0);
            clock().wait(nullptr, 0, static_cast<int>(std::ceil(step * 1000.0)));
            take_end_signal();
        }
    }

    void suspend() override {
        if (down_ || suspended_) return;
        const LocaleScope in_locale(locale_);
        set_term(scr_);
        def_prog_mode();
        endwin();
        suspended_ = true;
        if (own_) g_active = 0;
    }

    void resume() override {
        if (down_ || !suspended_) return;
        const LocaleScope in_locale(locale_);
        set_term(scr_);
        suspended_ = false;
        reset_prog_mode();
        if (own_) g_active = 1;
        repaint_all();
    }

    void shutdown() override {
        if (down_) return;
        down_ = true;
        if (own_) g_active = 0;
        if (!scr_) return;
        const LocaleScope in_locale(locale_);
        set_term(scr_);
        if (!suspended_) {
            curs_set(1);
            endwin();
        }
    }

private:
    bool terminal_gone() {
        pollfd p{in_fd_, POLLIN, 0};
        return clock().wait(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    // Ends the program cleanly when a termination signal came.
    void take_end_signal() {
        if (!own_ || !g_end_signal) return;
        const int sig = g_end_signal;
        g_end_signal = 0;
        throw ProgramEnd{128 + sig};
    }

    void draw(int r, int c, const Cell& cell) {
        const Shown& g = glyphs_[cell.ch];
        attr_t a = g.attrs;
        const short pair = pair_of(cell.attr, a);
        wchar_t wc[2] = {g.ch, 0};
        cchar_t cc;
        setcchar(&cc, wc, a, pair, nullptr);
        mvwadd_wch(stdscr, r, c, &cc);
    }

    // What each code page 437 byte is written as: a character of the
    // terminal's locale, or an entry of ncursesw's alternate character set
    // (which terminfo maps to the terminal's own line drawing, or to ASCII
    // where the terminal has none).
    void make_glyphs() {
        const char* cs = nl_langinfo(CODESET);
        const bool utf8 = cs && std::strcmp(cs, "UTF-8") == 0;
        const auto table = term::glyph_table(utf8, acs_letters(), locale_shows);
        for (int b = 0; b < 256; ++b) {
            const term::Glyph& g = table[b];
            Shown& out = glyphs_[b];
            out = Shown{static_cast<wchar_t>(g.ch), A_NORMAL};
            if (!g.acs) continue;
            wchar_t wch[CCHARW_MAX + 1] = {};
            attr_t attrs = A_NORMAL;
            short pair = 0;
            if (getcchar(NCURSES_WACS(static_cast<unsigned char>(g.ch)), wch, &attrs, &pair, nullptr) != ERR && wch[0])
                out = Shown{wch[0], attrs & (A_ALTCHARSET | A_CHARTEXT)};
            else
                out = Shown{static_cast<wchar_t>(term::nearest_ascii(static_cast<uint8_t>(b))), A_NORMAL};
        }
    }

    // The colour pair of a DOS attribute (made on first use) and the video
    // attributes that go with it.
    short pair_of(Attr attr, attr_t& a) {
        const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
        if (attr & 0x80) a |= A_BLINK;
        if (!has_colors()) {
            if (bg != 0) a |= A_REVERSE;
            if (fg & 8) a |= A_BOLD;
            return 0;
        }
        if ((fg & 8) && !colors16_) a |= A_BOLD;
        short& p = pairs_[fg][bg];
        if (p == 0 && !pairs_full_) {
            if (next_pair_ >= COLOR_PAIRS) {
                pairs_full_ = true;
                return 0;
            }
            const short cf = static_cast<short>(CURSES_COLOR[fg & 7] + (colors16_ && (fg & 8) ? 8 : 0));
            init_pair(static_cast<short>(next_pair_), cf, CURSES_COLOR[bg]);
            p = static_cast<short>(next_pair_++);
        }
        return p;
    }

    void show_too_small(int h, int w) {
        too_small_ = true;
        shadow_valid_ = false;
        werase(stdscr);
        const std::string a = "PLAVIK needs a terminal of at least 80 x 24.";
        const std::string b = "This one is " + std::to_string(w) + " x " + std::to_string(h) + ": please enlarge it.";
        mvwaddnstr(stdscr, 0, 0, a.c_str(), w);
        if (h > 1) mvwaddnstr(stdscr, 1, 0, b.c_str(), w);
        curs_set(0);
        cursor_known_ = false;
        wrefresh(stdscr);
    }

    // Whether a terminal too small a moment ago is big enough now, though
    // curses has not told yet (a key typed just after the resize comes
    // before the resize); if so it is painted at its new size.
    bool grown_enough() {
        winsize ws{};
        if (ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row < MIN_ROWS || ws.ws_col < COLS) return false;
        resizeterm(ws.ws_row, ws.ws_col);
        repaint_all();
        return !too_small_;
    }

    void repaint_all() {
        shadow_valid_ = false;
        cursor_known_ = false;
        cur_row_ = cur_col_ = -1;
        clearok(curscr, TRUE);
        if (last_) present(*last_);
    }

    std::optional<KeyEvent> curses_key(int code) {
        const char* name = keyname(code);
        return term::decode_curses_key(name ? name : "");
    }

    // After an ESC: the rest of a sequence ncurses left undecoded, an Alt key, or Esc.
    std::optional<KeyEvent> escape_sequence() {
        std::u32string seq;
        while (!term::escape_complete(seq)) {
            wtimeout(stdscr, ESC_FOLLOW_MS);
            wint_t wc = 0;
            const int r = wget_wch(stdscr, &wc);
            if (r == ERR) break;
            if (r == KEY_CODE_YES) {
                // ESC before a key ncurses decoded: Esc typed quickly before
                // that key (Esc, then Down), so both are kept, in order.
                if (wc == KEY_RESIZE) { repaint_all(); break; }
                if (seq.empty()) pending_ = curses_key(static_cast<int>(wc));
                break;
            }
            seq += static_cast<char32_t>(wc);
        }
        return term::decode_escape(seq);
    }

    // A byte's glyph: the character and the video attributes it brings (the alternate set).
    struct Shown {
        wchar_t ch = ' ';
        attr_t attrs = A_NORMAL;
    };

    SCREEN* scr_ = nullptr;
    int fd_ = -1;
    int in_fd_ = -1;   // where keys are read
    bool own_;
    OwnedLocale locale_;
    std::array<Shown, 256> glyphs_{};
    bool down_ = false, suspended_ = false, too_small_ = false;
    bool colors16_ = false;
    bool pairs_full_ = false;
    short pairs_[16][8] = {};
    int next_pair_ = 1;
    std::array<std::array<Cell, COLS>, ROWS> shadow_{};
    bool shadow_valid_ = false;
    bool cursor_on_ = false, cursor_known_ = false;
    int cur_row_ = -1, cur_col_ = -1;
    const Screen* last_ = nullptr;
    std::optional<KeyEvent> pending_;   // a key read together with the Esc before it
    double last_poll_ = -1;             // when a poll last read the terminal
    double tone_end_ = 0;               // when the last tone is over
};

}  // namespace

std::unique_ptr<Backend> make_terminal_backend() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("plavik: needs a terminal (standard input and output)\n", stderr);
        std::exit(1);
    }
    try {
        return std::make_unique<TerminalBackend>(stdout, stdin, nullptr, true, "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plavik: %s\n", e.what());
        std::exit(1);
    }
}

std::unique_ptr<Backend> make_terminal_backend_on(FILE* out, FILE* in, const char* term_type, const char* locale) {
    return std::make_unique<TerminalBackend>(out, in, term_type, false, locale);
}

}  // namespace rt
