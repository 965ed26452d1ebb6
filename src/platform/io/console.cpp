// Console output: lines written at the cursor that scroll the whole screen up
// at the last row, and a copy of them in the alternate text file.
#include "platform/io/ansi.h"
#include "platform/overlay/error_line.h"
#include "platform/io/files.h"
#include "platform/runtime/runtime.h"
#include "platform/io/console.h"

namespace rt {

// The copy of console output in a text file; a fresh run time closes it.
struct AlternateFile {
    int handle = -1;
    bool on = false;
    std::string name;
    ~AlternateFile() {
        if (handle >= 0 && runtime().files.made()) file_close(handle);
    }
};

namespace {

constexpr int TAB_STOP = 8;

using Alternate = AlternateFile;

Alternate& alt() { return runtime().alternate.get(); }

void new_line(Screen& s, int& row, int& col) {
    col = 0;
    if (++row >= ROWS) {
        s.scroll(0, 0, ROWS - 1, COLS - 1, 1);
        row = ROWS - 1;
    }
}

// A byte that shows as a glyph (every byte but those console_write acts on).
bool glyph(unsigned char c) { return c != '\r' && c != '\n' && c != '\b' && c != '\t' && c != 7; }

}  // namespace

void console_write(const std::string& text, Attr a) {
    Screen& s = runtime().screen;
    int row = s.row(), col = s.col();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = bytes[i];
        switch (c) {
            case '\r': col = 0; break;
            case '\n': {
                const int keep = col;
                new_line(s, row, col);
                col = keep;
                break;
            }
            case '\b':
                if (col > 0) --col;
                break;
            case '\t': {
                const int to = std::min((col / TAB_STOP + 1) * TAB_STOP, COLS);
                while (col < to) s.put(row, col++, ' ', a);
                if (col >= COLS) new_line(s, row, col);
                break;
            }
            case 7:   // a bell never waits for the one before it
                if (!tone_sounding()) tone(100, 1);
                break;
            default: {
                // The glyphs that follow, as far as the row goes, at once.
                if (col >= COLS) new_line(s, row, col);
                size_t n = 1;
                while (i + n < text.size() && col + int(n) < COLS && glyph(bytes[i + n])) ++n;
                s.put_run(row, col, bytes + i, int(n), a);
                col += int(n);
                i += n - 1;
                break;
            }
        }
    }
    s.set_cursor(row, std::min(col, COLS));
}

namespace {

void out(const std::string& text) {
    Alternate& a = alt();
    if (a.on && a.handle >= 0) file_write(a.handle, text);
    if (runtime().set.console) console_write(text, runtime().screen.colors().standard);
}

}  // namespace

void qout(const std::string& text) { out("\r\n" + text); }
void qqout(const std::string& text) { out(text); }

void set_alternate(const std::string& name) {
    Alternate& a = alt();
    if (a.handle >= 0) file_close(a.handle);
    a.handle = -1;
    a.name.clear();
    if (name.empty()) return;
    // The extension .TXT unless the name brings its own.
    const size_t slash = name.find_last_of('/');
    const bool has_ext = name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
    a.name = has_ext ? name : name + ".TXT";
    for (;;) {
        a.handle = file_create(a.name);
        if (a.handle >= 0) return;
        error_retry("Create error " + a.name);
    }
}

void alternate_on(bool on) { alt().on = on; }
void console_on(bool on) { runtime().set.console = on; }

}  // namespace rt
