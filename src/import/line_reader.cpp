// The registry line reader: the file in blocks of M_BUFSIZE bytes, split into
// lines at CR (a LF right after a CR belongs to the line end), each line a
// view into the block. A key pressed while the file is read ends the
// program.
#include <cstring>

#include "base/globals.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/io/files.h"
#include "platform/runtime/runtime.h"

namespace plavik {

namespace {

// M_BUF1POS once the end of the file has been reported: every further call
// reports it again without reading (a line too long for the block ends the
// reading even though bytes follow it).
constexpr size_t ENDED = std::string::npos;

// Any key but the function keys F2..F10 (negative codes) ends the program;
// those are taken from the keyboard and ignored.
void poll_keyboard() {
    const int key = rt::inkey();
    if (key > 0) {
        rt::runtime().screen.show_cursor(true);
        throw rt::ProgramEnd{0};
    }
}

// The next line held in M_BUF1 from the read position, when a CR ends one:
// a view into the block, valid until the next call.
inline bool take_line(LineReaderState& g, std::string_view& line) {
    const std::string& buf = g.M_BUF1;
    const size_t from = g.M_BUF1POS;
    if (from >= buf.size()) return false;
    const void* cr = std::memchr(buf.data() + from, '\r', buf.size() - from);
    if (!cr) return false;
    const size_t at = size_t(static_cast<const char*>(cr) - buf.data());
    line = std::string_view(buf.data() + from, at - from);
    size_t next = at + 1;
    if (next < buf.size() && buf[next] == '\n') ++next;
    g.M_BUF1POS = next;
    ++g.M_LINE;
    return true;
}

// Reads the next block after the held text, straight into M_BUF1. A CR
// that was the last byte held takes a LF that starts the new block with it.
// The held text moves to the front and the block is read behind it in
// place: the buffer keeps its length between blocks, so that no byte of it
// is cleared before it is read into.
void refill(LineReaderState& g, int handle) {
    std::string& buf = g.M_BUF1;
    bool cr_last = g.M_BUF1POS > 0 && g.M_BUF1POS == buf.size() && buf.back() == '\r';
    for (;;) {
        const size_t held = buf.size() - g.M_BUF1POS;
        const long room = g.M_BUFSIZE - long(held);
        if (room <= 0) {
            buf.erase(0, g.M_BUF1POS);
            g.M_BUF1POS = 0;
            return;
        }
        if (buf.size() < held + size_t(room)) buf.resize(held + size_t(room));
        std::memmove(buf.data(), buf.data() + g.M_BUF1POS, held);
        g.M_BUF1POS = 0;
        const long got = rt::file_read(handle, buf.data() + held, room);
        buf.resize(held + size_t(got > 0 ? got : 0));
        if (got <= 0 || !cr_last || buf[held] != '\n') return;
        g.M_BUF1POS = 1;               // that LF belongs to the line end before it
        if (got > 1) return;
        cr_last = false;               // the block was that LF alone
    }
}

// The next line, a view valid until the next call; the keyboard is polled
// first when `poll`.
std::string_view read_view(LineReaderState& g, int handle, bool poll) {
    g.M_EOF = false;
    if (poll) poll_keyboard();

    std::string_view line;
    if (g.M_BUF1POS != ENDED) {
        if (take_line(g, line)) return line;
        refill(g, handle);
        if (take_line(g, line)) return line;
        if (g.M_BUF1POS < g.M_BUF1.size()) {
            // No line end held: either the block is full (a line too long
            // for it) or the file ends without a line end. The held text is
            // the line, and the next call reports the end of the file.
            if (long(g.M_BUF1.size() - g.M_BUF1POS) >= g.M_BUFSIZE) g.long_line = g.M_LINE + 1;
            g.M_BUF0.swap(g.M_BUF1);   // kept there while the caller reads it
            line = std::string_view(g.M_BUF0).substr(g.M_BUF1POS);
            g.M_BUF1.clear();
            g.M_BUF1POS = ENDED;
            ++g.M_LINE;
            return line;
        }
    }
    g.M_BUF1.clear();
    g.M_BUF1POS = ENDED;
    g.M_EOF = true;
    ++g.M_LINE;
    return line;
}

}  // namespace

LineReaderState& line_reader() { return run_local<LineReaderState>(); }

std::string FREADCR(int handle) { return std::string(read_view(line_reader(), handle, true)); }

std::string_view RegistryLines::next() {
    // The keyboard is polled before every KEY_POLL_LINES-th line.
    const bool poll = ++since_poll_ >= KEY_POLL_LINES;
    if (poll) {
        since_poll_ = 0;
    } else if (g_.M_BUF1POS != ENDED) {
        // Most lines are held whole already: taken here, the reading and
        // its end of file left to read_view.
        std::string_view line;
        if (take_line(g_, line)) {
            g_.M_EOF = false;
            return line;
        }
    }
    return read_view(g_, h_, poll);
}

void reset_line_reader() {
    LineReaderState& g = line_reader();
    g.M_BUF0.clear();
    g.M_BUF1.clear();
    g.M_BUF1POS = 0;
    g.M_EOF = false;
    g.M_LINE = 0;
    g.long_line = 0;
}

}  // namespace plavik
