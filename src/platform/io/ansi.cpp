// The console device "CON" with an ANSI driver: text goes to the screen at
// the cursor, and the screen sequences move the cursor, erase, insert and
// delete lines and characters, scroll a region and set colours. Sequences
// this driver does not know are read to their end and dropped, never shown.
// A sequence may arrive split across any number of writes.
#include "platform/io/ansi.h"

#include <algorithm>
#include <array>

#include "platform/runtime/runtime.h"
#include "platform/core/text.h"

namespace rt {

namespace {

constexpr unsigned char ESC = 27;
constexpr int MAX_PARAMS = 16;     // further parameters are read and ignored
constexpr int MAX_NUMBER = 9999;   // a larger parameter counts as this
constexpr int TAB_STOP = 8;
constexpr size_t REPLY_ROOM = 1024;   // bytes of replies waiting at most for the program to send them

// ANSI colour numbers 0-7 (black red green yellow blue magenta cyan white)
// as DOS colours (black blue green cyan red magenta brown white).
constexpr int DOS_COLOR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// The interpreter of the console device: where it is inside a sequence, the
// colours it has set, the saved cursor, the scrolling region.
struct AnsiDriver {
    enum class State { Text, Escape, EscapeTail, Sequence, String, StringEscape } state = State::Text;
    int params[MAX_PARAMS] = {};
    int count = 0;               // parameters begun (the one being read included)
    bool in_number = false;      // a digit of the last parameter was read
    bool is_private = false;     // "<", "=", ">" or "?" came first
    bool intermediate = false;   // bytes 0x20-0x2F: a sequence this driver does not act on
    int fore = 7, back = 0;      // DOS colours 0-15 and 0-7
    bool bold = false, blink = false, reverse = false;
    int saved_row = 0, saved_col = 0;
    int top = 0, bottom = ROWS - 1;   // scrolling region
    std::string replies;              // answers to status requests, for the program to send on
    bool wrap = true;                 // a character past the last column goes to the next line

    Attr attr() const {
        const int f = reverse ? back : fore, b = reverse ? fore : back;
        return Attr((f & 15) | (bold ? 8 : 0) | ((b & 7) << 4) | (blink ? 0x80 : 0));
    }
    void begin_sequence() {
        count = 0;
        in_number = is_private = intermediate = false;
    }
    int arg(int i, int dflt) const { return i < count && params[i] >= 0 ? params[i] : dflt; }
    // A count parameter: missing or 0 means 1.
    int step() const { return std::max(arg(0, 1), 1); }
};

namespace {

using Driver = AnsiDriver;

Driver& ansi_driver() { return runtime().ansi.get(); }

// Writes characters and carries out the control bytes and sequences on the
// screen, keeping the cursor in local variables while a write lasts.
class Painter {
public:
    Painter(Driver& d) : d_(d), s_(runtime().screen), row_(std::clamp(s_.row(), 0, ROWS - 1)), col_(std::clamp(s_.col(), 0, COLS)) {}
    ~Painter() { s_.set_cursor(row_, col_); }

    void glyph(unsigned char c) {
        if (col_ >= COLS && !d_.wrap) return;   // wrap off: what goes past the edge is dropped
        if (col_ >= COLS) {   // a character past the last column goes to the next line
            col_ = 0;
            line_feed();
        }
        s_.put(row_, col_++, c, d_.attr());
    }

    // A run of characters, none of them a control byte: as glyph() on each.
    void glyphs(const unsigned char* p, int n) {
        const Attr a = d_.attr();
        while (n > 0) {
            if (col_ >= COLS && !d_.wrap) return;   // wrap off: the rest of the run is dropped
            if (col_ >= COLS) {
                col_ = 0;
                line_feed();
            }
            const int k = std::min(n, COLS - col_);
            s_.put_run(row_, col_, p, k, a);
            col_ += k;
            p += k;
            n -= k;
        }
    }

    void control(unsigned char c) {
        switch (c) {
            case 0: break;   // padding
            case '\r': col_ = 0; break;
            case '\n':
            case 11:
            case 12: line_feed(); break;
            case '\b': col_ = std::max(std::min(col_, COLS - 1) - 1, 0); break;
            case '\t': {
                const int to = std::min((std::min(col_, COLS - 1) / TAB_STOP + 1) * TAB_STOP, COLS - 1);
                while (col_ < to) s_.put(row_, col_++, ' ', d_.attr());
                break;
            }
            case 7:   // one bell a write, and none while a tone sounds: a board ringing without end must not stall the terminal
                if (!rang_ && !tone_sounding()) tone(100, 1);
                rang_ = true;
                break;
            default: glyph(c); break;   // the other control bytes show as their glyphs
        }
    }

    void line_feed() {
        if (row_ == d_.bottom) s_.scroll(d_.top, 0, d_.bottom, COLS - 1, 1);
        else if (row_ < ROWS - 1) ++row_;
    }
    void reverse_line_feed() {
        if (row_ == d_.top) s_.scroll(d_.top, 0, d_.bottom, COLS - 1, -1);
        else if (row_ > 0) --row_;
    }

    void escape(unsigned char c) {
        switch (c) {
            case '7': save(); break;
            case '8': restore(); break;
            case 'D': line_feed(); break;
            case 'E': col_ = 0, line_feed(); break;
            case 'M': reverse_line_feed(); break;
            default: break;
        }
    }

    void sequence(unsigned char final) {
        if (d_.intermediate) return;
        if (d_.is_private) {
            // ESC[?25h/l shows or hides the cursor; ESC[=7h/l (the DOS
            // driver's) and ESC[?7h/l turn wrapping at the right edge on or off.
            if (final != 'h' && final != 'l') return;
            for (int i = 0; i < d_.count; ++i) {
                if (d_.arg(i, 0) == 25) s_.show_cursor(final == 'h');
                if (d_.arg(i, 0) == 7) d_.wrap = final == 'h';
            }
            return;
        }
        const int col = std::min(col_, COLS - 1);
        const int n = d_.step();
        switch (final) {
            case 'H':
            case 'f': move(d_.arg(0, 1) - 1, d_.arg(1, 1) - 1); break;
            case 'A': row_ = std::max(row_ - n, row_ >= d_.top ? d_.top : 0), col_ = col; break;
            case 'B':
            case 'e': row_ = std::min(row_ + n, row_ <= d_.bottom ? d_.bottom : ROWS - 1), col_ = col; break;
            case 'C':
            case 'a': col_ = std::min(col + n, COLS - 1); break;
            case 'D': col_ = std::max(col - n, 0); break;
            case 'E': row_ = std::min(row_ + n, row_ <= d_.bottom ? d_.bottom : ROWS - 1), col_ = 0; break;
            case 'F': row_ = std::max(row_ - n, row_ >= d_.top ? d_.top : 0), col_ = 0; break;
            case 'G':
            case '`': move(row_, d_.arg(0, 1) - 1); break;
            case 'd': move(d_.arg(0, 1) - 1, col); break;
            case 's': save(); break;
            case 'u': restore(); break;
            case 'J': erase_display(d_.arg(0, 0)); break;
            case 'K': erase_line(d_.arg(0, 0)); break;
            case 'L':
                if (row_ >= d_.top && row_ <= d_.bottom) s_.scroll(row_, 0, d_.bottom, COLS - 1, -std::min(n, ROWS));
                col_ = 0;
                break;
            case 'M':
                if (row_ >= d_.top && row_ <= d_.bottom) s_.scroll(row_, 0, d_.bottom, COLS - 1, std::min(n, ROWS));
                col_ = 0;
                break;
            case 'S': s_.scroll(d_.top, 0, d_.bottom, COLS - 1, std::min(n, ROWS)); break;
            case 'T': s_.scroll(d_.top, 0, d_.bottom, COLS - 1, -std::min(n, ROWS)); break;
            case '@': shift_right(col, std::min(n, COLS)); break;
            case 'P': shift_left(col, std::min(n, COLS)); break;
            case 'X': blank(row_, col, std::min(col + n, COLS) - 1); col_ = col; break;
            case 'm': graphics(); break;
            case 'r': margins(); break;
            case 'n': report(d_.arg(0, 0)); break;
            default: break;
        }
    }

private:
    void move(int row, int col) {
        row_ = std::clamp(row, 0, ROWS - 1);
        col_ = std::clamp(col, 0, COLS - 1);
    }
    void save() { d_.saved_row = row_, d_.saved_col = std::min(col_, COLS - 1); }
    void restore() { move(d_.saved_row, d_.saved_col); }

    void blank(int row, int from, int to) {
        static const std::array<unsigned char, COLS> BLANKS = [] {
            std::array<unsigned char, COLS> b;
            b.fill(' ');
            return b;
        }();
        if (to >= from) s_.put_run(row, from, BLANKS.data(), to - from + 1, d_.attr());
    }
    void erase_display(int how) {
        const int col = std::min(col_, COLS - 1);
        if (how == 0) {
            blank(row_, col, COLS - 1);
            for (int r = row_ + 1; r < ROWS; ++r) blank(r, 0, COLS - 1);
        } else if (how == 1) {
            for (int r = 0; r < row_; ++r) blank(r, 0, COLS - 1);
            blank(row_, 0, col);
        } else if (how == 2 || how == 3) {
            for (int r = 0; r < ROWS; ++r) blank(r, 0, COLS - 1);
            row_ = col_ = 0;   // as the DOS driver does, the cursor goes home
        }
    }
    void erase_line(int how) {
        const int col = std::min(col_, COLS - 1);
        if (how == 0) blank(row_, col, COLS - 1);
        else if (how == 1) blank(row_, 0, col);
        else if (how == 2) blank(row_, 0, COLS - 1);
    }
    void shift_right(int col, int n) {
        for (int c = COLS - 1; c >= col + n; --c) {
            const Cell& from = s_.at(row_, c - n);
            s_.put(row_, c, from.ch, from.attr);
        }
        blank(row_, col, std::min(col + n, COLS) - 1);
        col_ = col;
    }
    void shift_left(int col, int n) {
        for (int c = col; c + n < COLS; ++c) {
            const Cell& from = s_.at(row_, c + n);
            s_.put(row_, c, from.ch, from.attr);
        }
        blank(row_, std::max(COLS - n, col), COLS - 1);
        col_ = col;
    }
    void margins() {
        const int top = std::clamp(d_.arg(0, 1), 1, ROWS) - 1;
        const int bottom = std::clamp(d_.arg(1, ROWS), 1, ROWS) - 1;
        if (bottom <= top) return;
        d_.top = top, d_.bottom = bottom;
        row_ = col_ = 0;
    }
    // A device status request: the answer is for whoever writes to the
    // device (a terminal sends it on to its board), never a key for the
    // screen that has the keyboard. A reply that does not fit whole is
    // dropped, so that a board that asks without end is answered in part.
    void report(int what) {
        std::string answer;
        if (what == 5) answer = "\033[0n";
        if (what == 6) answer = "\033[" + std::to_string(row_ + 1) + ";" + std::to_string(std::min(col_, COLS - 1) + 1) + "R";
        if (d_.replies.size() + answer.size() > REPLY_ROOM) return;
        d_.replies += answer;
    }
    void graphics() {
        if (d_.count == 0) d_.count = 1, d_.params[0] = -1;   // ESC [ m
        for (int i = 0; i < d_.count; ++i) {
            const int v = d_.params[i] < 0 ? 0 : d_.params[i];
            if (v == 0) {
                d_.fore = 7, d_.back = 0;
                d_.bold = d_.blink = d_.reverse = false;
            } else if (v == 1) d_.bold = true;
            else if (v == 5 || v == 6) d_.blink = true;
            else if (v == 7) d_.reverse = true;
            else if (v == 22) d_.bold = false;
            else if (v == 25) d_.blink = false;
            else if (v == 27) d_.reverse = false;
            else if (v >= 30 && v <= 37) d_.fore = DOS_COLOR[v - 30];
            else if (v == 39) d_.fore = 7;
            else if (v >= 40 && v <= 47) d_.back = DOS_COLOR[v - 40];
            else if (v == 49) d_.back = 0;
            else if (v >= 90 && v <= 97) d_.fore = DOS_COLOR[v - 90] | 8;
            else if (v >= 100 && v <= 107) d_.back = DOS_COLOR[v - 100];
            else if (v == 38 || v == 48) {
                // 38;5;n and 48;5;n take the first sixteen colours; 38;2;r;g;b is skipped.
                const int kind = d_.arg(i + 1, 0);
                if (kind == 5) {
                    const int c = d_.arg(i + 2, 16);
                    if (c < 16) {
                        if (v == 38) d_.fore = DOS_COLOR[c & 7] | (c & 8);
                        else d_.back = DOS_COLOR[c & 7];
                    }
                    i += 2;
                } else if (kind == 2) {
                    i += 4;
                } else {
                    i += 1;
                }
            }
        }
    }

    Driver& d_;
    Screen& s_;
    int row_, col_;
    bool rang_ = false;
};

}  // namespace

bool is_console_device(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return iequals(base, "CON") || iequals(base, "CON:");
}

void ansi_console_open() {
    Driver& d = ansi_driver();
    const Attr a = runtime().screen.colors().standard;
    d.state = Driver::State::Text;
    d.begin_sequence();
    d.fore = a & 15, d.back = (a >> 4) & 7;
    d.bold = false, d.blink = a & 0x80, d.reverse = false;
    d.top = 0, d.bottom = ROWS - 1;
    d.wrap = true;
}

void ansi_console_close() { ansi_driver().replies.clear(); }

std::string ansi_console_replies() {
    std::string r;
    r.swap(ansi_driver().replies);
    return r;
}

void ansi_console_write(const char* bytes, long n) {
    Driver& d = ansi_driver();
    Painter p(d);
    using S = Driver::State;
    for (long i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == ESC) {   // a new sequence, also inside one (ESC \ ends a string)
            d.state = d.state == S::String ? S::StringEscape : S::Escape;
            continue;
        }
        switch (d.state) {
            case S::Text:
                if (c >= 32) {
                    // Printable bytes up to the next control byte (ESC among them) in one go.
                    long j = i + 1;
                    while (j < n && static_cast<unsigned char>(bytes[j]) >= 32) ++j;
                    p.glyphs(reinterpret_cast<const unsigned char*>(bytes) + i, int(j - i));
                    i = j - 1;
                } else {
                    p.control(c);
                }
                break;
            case S::Escape:
                if (c == '[') {
                    d.begin_sequence();
                    d.state = S::Sequence;
                } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
                    d.state = S::String;   // operating system command, device control string ...
                } else if (c >= 0x20 && c <= 0x2F) {
                    d.state = S::EscapeTail;   // ESC ( B and the like
                } else if (c < 0x20) {
                    p.control(c);
                } else {
                    p.escape(c);
                    d.state = S::Text;
                }
                break;
            case S::EscapeTail:
                if (c >= 0x30 && c <= 0x7E) d.state = S::Text;
                else if (c < 0x20) p.control(c);
                break;
            case S::String:
                if (c == 7) d.state = S::Text;
                break;
            case S::StringEscape:   // ESC \ ends the string; another sequence begins after it
                d.state = S::Escape;
                if (c == '\\') d.state = S::Text;
                else --i;
                break;
            case S::Sequence:
                if (c >= '0' && c <= '9') {
                    if (d.count == 0) d.count = 1, d.params[0] = -1;
                    if (d.count <= MAX_PARAMS) {
                        int& v = d.params[d.count - 1];
                        v = std::min((v < 0 ? 0 : v) * 10 + (c - '0'), MAX_NUMBER);
                    }
                    d.in_number = true;
                } else if (c == ';' || c == ':') {
                    if (d.count == 0) d.count = 1, d.params[0] = -1;
                    if (d.count < MAX_PARAMS) d.params[d.count] = -1;
                    if (d.count <= MAX_PARAMS) ++d.count;
                } else if (c >= 0x3C && c <= 0x3F) {
                    d.is_private = true;
                } else if (c >= 0x20 && c <= 0x2F) {
                    d.intermediate = true;
                } else if (c >= 0x40 && c <= 0x7E) {
                    d.count = std::min(d.count, MAX_PARAMS);
                    p.sequence(c);
                    d.state = S::Text;
                } else if (c == 24 || c == 26) {   // CAN and SUB abandon the sequence
                    d.state = S::Text;
                } else if (c < 0x20) {   // control bytes inside a sequence still act
                    p.control(c);
                } else {   // a byte that belongs in no sequence abandons it
                    d.state = S::Text;
                }
                break;
        }
    }
}

}  // namespace rt
