// The console device "CON" with an ANSI driver: text goes to the screen at
// the cursor, and the screen sequences (ESC [ parameters final) move the
// cursor, erase and set colours. Sequences this driver does not know are read
// to their end and dropped, never shown.
#include "platform/screen/ansi.h"
#include "platform/core/text.h"


#include <algorithm>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/screen/console.h"

namespace rt {

namespace {

constexpr unsigned char ESC = 27;
constexpr size_t MAX_PARAMS = 64;   // a longer parameter text is dropped with its sequence

// ANSI colour numbers 0-7 (black red green yellow blue magenta cyan white)
// as DOS colours (black blue green cyan red magenta brown white).
constexpr int DOS_COLOR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// The interpreter of the console device: where it is inside a sequence, the
// colours it has set, the saved cursor.
struct AnsiDriver {
    enum class State { Text, Escape, EscapeTail, Sequence } state = State::Text;
    std::string params;       // parameter and intermediate bytes of the sequence being read
    int fore = 7, back = 0;   // DOS colours
    bool bold = false, blink = false, reverse = false;
    int saved_row = 0, saved_col = 0;

    Attr attr() const {
        const int f = reverse ? back : fore, b = reverse ? fore : back;
        return Attr((f & 7) | (bold ? 8 : 0) | ((b & 7) << 4) | (blink ? 0x80 : 0));
    }
};

namespace {

using Driver = AnsiDriver;

Driver& D() { return R().ansi.get(); }

// The numbers of a parameter text ("2;5"); an empty one is -1 (its default).
std::vector<int> numbers(const std::string& p) {
    std::vector<int> out(1, -1);
    for (char c : p) {
        if (c == ';') {
            out.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& n = out.back();
            n = std::min((n < 0 ? 0 : n) * 10 + (c - '0'), 9999);
        }
    }
    return out;
}

int arg(const std::vector<int>& n, size_t i, int dflt) {
    return i < n.size() && n[i] >= 0 ? n[i] : dflt;
}

void blank(int row, int from, int to, Attr a) {
    for (int c = from; c <= to; ++c) R().screen.put(row, c, ' ', a);
}

void set_graphics(const std::vector<int>& n) {
    Driver& d = D();
    for (int v : n) {
        if (v < 0) v = 0;
        if (v == 0) {
            d.fore = 7, d.back = 0;
            d.bold = d.blink = d.reverse = false;
        } else if (v == 1) d.bold = true;
        else if (v == 5 || v == 6) d.blink = true;
        else if (v == 7) d.reverse = true;
        else if (v == 22) d.bold = false;
        else if (v == 25) d.blink = false;
        else if (v == 27) d.reverse = false;
        else if (v >= 30 && v <= 37) d.fore = DOS_COLOR[v - 30];
        else if (v == 39) d.fore = 7;
        else if (v >= 40 && v <= 47) d.back = DOS_COLOR[v - 40];
        else if (v == 49) d.back = 0;
    }
}

void run_sequence(char final) {
    Driver& d = D();
    Screen& s = R().screen;
    if (!d.params.empty() && std::string("<=>?").find(d.params[0]) != std::string::npos) return;   // private modes
    const std::vector<int> n = numbers(d.params);
    const int row = std::min(s.row(), ROWS - 1), col = std::min(s.col(), COLS - 1);
    const Attr a = d.attr();
    auto step = [&] { return std::max(arg(n, 0, 1), 1); };
    switch (final) {
        case 'H':
        case 'f':
            s.set_cursor(std::clamp(arg(n, 0, 1), 1, ROWS) - 1, std::clamp(arg(n, 1, 1), 1, COLS) - 1);
            break;
        case 'A': s.set_cursor(std::max(row - step(), 0), col); break;
        case 'B': s.set_cursor(std::min(row + step(), ROWS - 1), col); break;
        case 'C': s.set_cursor(row, std::min(col + step(), COLS - 1)); break;
        case 'D': s.set_cursor(row, std::max(col - step(), 0)); break;
        case 's': d.saved_row = row, d.saved_col = col; break;
        case 'u': s.set_cursor(d.saved_row, d.saved_col); break;
        case 'J': {
            const int how = arg(n, 0, 0);
            for (int r = 0; r < ROWS; ++r) {
                if ((how == 0 && r > row) || (how == 1 && r < row) || how == 2) blank(r, 0, COLS - 1, a);
            }
            if (how == 0) blank(row, col, COLS - 1, a);
            if (how == 1) blank(row, 0, col, a);
            if (how == 2) s.set_cursor(0, 0);
            break;
        }
        case 'K': {
            const int how = arg(n, 0, 0);
            blank(row, how == 0 ? col : 0, how == 1 ? col : COLS - 1, a);
            s.set_cursor(row, col);
            break;
        }
        case 'm': set_graphics(n); break;
        default: break;
    }
}

}  // namespace

bool is_console_device(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return iequals(base, "CON") || iequals(base, "CON:");
}

void ansi_console_open() {
    Driver& d = D();
    const Attr a = R().screen.colors().standard;
    d.state = Driver::State::Text;
    d.params.clear();
    d.fore = a & 7, d.back = (a >> 4) & 7;
    d.bold = a & 8, d.blink = a & 0x80, d.reverse = false;
}

void ansi_console_write(const char* bytes, long n) {
    Driver& d = D();
    std::string text;   // plain text waiting to go to the screen
    auto flush = [&] {
        if (!text.empty()) console_write(text, d.attr());
        text.clear();
    };
    for (long i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == ESC) {   // a new sequence, also inside one
            flush();
            d.state = Driver::State::Escape;
            d.params.clear();
            continue;
        }
        switch (d.state) {
            case Driver::State::Text: text += char(c); break;
            case Driver::State::Escape:
                if (c == '[') d.state = Driver::State::Sequence;
                else if (c >= 0x20 && c <= 0x2F) d.state = Driver::State::EscapeTail;   // ESC ( B and the like
                else if (c < 0x20) text += char(c);
                else d.state = Driver::State::Text;
                break;
            case Driver::State::EscapeTail:
                if (c >= 0x30 && c <= 0x7E) d.state = Driver::State::Text;
                else if (c < 0x20) text += char(c);
                break;
            case Driver::State::Sequence:
                if (c < 0x20) {   // control bytes inside a sequence still act
                    text += char(c);
                } else if (c >= 0x40 && c <= 0x7E) {
                    flush();
                    if (d.params.size() <= MAX_PARAMS) run_sequence(char(c));
                    d.state = Driver::State::Text;
                } else if (d.params.size() <= MAX_PARAMS) {
                    d.params += char(c);
                }
                break;
        }
    }
    flush();
}

}  // namespace rt
