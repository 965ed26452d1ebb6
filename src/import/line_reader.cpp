// The registry line reader: the file in blocks of M_BUFSIZE bytes, split into
// lines at CR (a LF right after a CR belongs to the line end), each line a
// view into the block. The CRs of each block are found in one pass as it
// is read, not searched for line by line. A key pressed while the file is
// read ends the program.
#include <bit>
#include <cstring>

#include "base/globals.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/core/text.h"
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

// The line ends of M_BUF1 from `from` on: the block is compared 64 bytes
// at a time, each CR's place taken from the mask of the bytes that
// matched. The byte after a CR is always there to test for a LF: after
// the last byte held stands the string's closing zero.
void find_line_ends(LineReaderState& g, size_t from) {
    const std::string& buf = g.M_BUF1;
    const size_t size = buf.size();
    // Room for two entries past the last line end: they are written before
    // it is known how many of them a chunk holds.
    if (g.line_ends_room < size + 2) {
        g.line_ends.reset(new uint32_t[size + 2]);
        g.line_ends_room = size + 2;
    }
    uint32_t* out = g.line_ends.get();
    size_t n = 0;
    const char* d = buf.data();
    size_t i = from;
    const auto entry = [d](size_t at) { return uint32_t(at * 2 + (d[at + 1] == '\n')); };
    // The entry of the lowest CR of a mask of the chunk at i; one for its
    // last byte when there is none.
    const auto lowest = [&](uint64_t m) { return entry(i + size_t(std::countr_zero(m | (uint64_t(1) << 63)))); };
    for (; i + 64 <= size; i += 64) {
        // Most chunks hold at most two CRs (a line is longer than 32
        // bytes): their entries are written without a branch on the count,
        // the rest in a loop seldom run.
        uint64_t m = rt::byte_places64(d + i, '\r');
        out[n] = lowest(m);
        n += m != 0;
        m &= m - 1;
        out[n] = lowest(m);
        n += m != 0;
        m &= m - 1;
        for (; m != 0; m &= m - 1) out[n++] = lowest(m);
    }
    for (; i < size; ++i)
        if (d[i] == '\r') out[n++] = entry(i);
    g.next_end = 0;
    g.ends = n;
}

void forget_line_ends(LineReaderState& g) { g.next_end = g.ends = 0; }

// Reads the next block after the held text, straight into M_BUF1. A CR
// that was the last byte held takes a LF that starts the new block with it.
// The held text moves to the front and the block is read behind it in
// place: the buffer keeps its length between blocks, so that no byte of it
// is cleared before it is read into. The held text has no CR (else a line
// would have been taken from it): only the block's line ends are new.
void read_block(LineReaderState& g, int handle) {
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

void refill(LineReaderState& g, int handle) {
    read_block(g, handle);
    find_line_ends(g, g.M_BUF1POS);
}

// The next line, a view valid until the next call; the keyboard is polled
// first when `poll`.
std::string_view read_view(LineReaderState& g, int handle, bool poll) {
    g.M_EOF = false;
    if (poll) poll_keyboard();

    std::string_view line;
    if (g.M_BUF1POS != ENDED) {
        if (g.take_line(line)) return line;
        refill(g, handle);
        if (g.take_line(line)) return line;
        if (g.M_BUF1POS < g.M_BUF1.size()) {
            // No line end held: either the block is full (a line too long
            // for it) or the file ends without a line end. The held text is
            // the line, and the next call reports the end of the file. A
            // block read after a CR starts with that CR's LF: it is full
            // with the LF, and the line one byte shorter.
            if (long(g.M_BUF1.size()) >= g.M_BUFSIZE) g.long_line = g.M_LINE + 1;
            g.M_BUF0.swap(g.M_BUF1);   // kept there while the caller reads it
            line = std::string_view(g.M_BUF0).substr(g.M_BUF1POS);
            g.M_BUF1.clear();
            g.M_BUF1POS = ENDED;
            forget_line_ends(g);
            ++g.M_LINE;
            return line;
        }
    }
    g.M_BUF1.clear();
    g.M_BUF1POS = ENDED;
    forget_line_ends(g);
    g.M_EOF = true;
    ++g.M_LINE;
    return line;
}

}  // namespace

LineReaderState& line_reader() { return run_local<LineReaderState>(); }

std::string FREADCR(int handle) { return std::string(read_view(line_reader(), handle, true)); }

std::string_view RegistryLines::read() {
    // The keyboard is polled before every KEY_POLL_LINES-th line.
    const bool poll = ++since_poll_ >= KEY_POLL_LINES;
    if (poll) since_poll_ = 0;
    return read_view(g_, h_, poll);
}

void reset_line_reader() {
    LineReaderState& g = line_reader();
    g.M_BUF0.clear();
    g.M_BUF1.clear();
    g.M_BUF1POS = 0;
    forget_line_ends(g);
    g.M_EOF = false;
    g.M_LINE = 0;
    g.long_line = 0;
}

}  // namespace plavik
