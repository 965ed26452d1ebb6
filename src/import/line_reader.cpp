// The registry line reader: the file in blocks of M_BUFSIZE bytes, split into
// lines at CR (a LF right after a CR belongs to the line end). A key pressed
// while the file is read ends the program.
#include <cstring>

#include "app/globals.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/io/files.h"
#include "platform/core/runtime.h"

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
        rt::R().screen.show_cursor(true);
        throw rt::ProgramEnd{0};
    }
}

// The next line held in M_BUF1 from the read position, when a CR ends one.
bool take_line(Globals& g, std::string& line) {
    std::string& buf = g.M_BUF1;
    const size_t from = g.M_BUF1POS;
    if (from >= buf.size()) return false;
    const void* cr = std::memchr(buf.data() + from, '\r', buf.size() - from);
    if (!cr) return false;
    const size_t at = size_t(static_cast<const char*>(cr) - buf.data());
    line.assign(buf, from, at - from);
    size_t next = at + 1;
    if (next < buf.size() && buf[next] == '\n') ++next;
    g.M_BUF1POS = next;
    if (next == buf.size()) {   // all held text returned
        buf.clear();
        g.M_BUF1POS = 0;
    }
    ++g.M_LINE;
    return true;
}

// Reads the next block after the held text. A CR that was the last byte held takes a LF that starts the new
// block with it.
void refill(Globals& g, int handle, bool cr_ended_held) {
    std::string& buf = g.M_BUF1;
    if (g.M_BUF1POS >= buf.size()) {
        buf.clear();
    } else if (g.M_BUF1POS > 0) {
        buf.erase(0, g.M_BUF1POS);
    }
    g.M_BUF1POS = 0;
    const long room = g.M_BUFSIZE - long(buf.size());
    if (room <= 0) return;
    g.M_BUF0.resize(size_t(room));
    long got = rt::file_read(handle, g.M_BUF0.data(), room);
    if (got <= 0) {
        g.M_BUF0.clear();
        return;
    }
    g.M_BUF0.resize(size_t(got));
    if (cr_ended_held && g.M_BUF0[0] == '\n') {
        if (got == 1) return refill(g, handle, false);   // the block was that LF alone
        buf.append(g.M_BUF0, 1, std::string::npos);
        return;
    }
    buf.append(g.M_BUF0);
}

}  // namespace

void read_registry_line(int handle, std::string& line) {
    Globals& g = G();
    g.M_EOF = false;
    poll_keyboard();

    if (g.M_BUF1POS != ENDED) {
        if (take_line(g, line)) return;
        // Held text all returned: the last byte returned is the last of the
        // block read before, and a CR there may have its LF in the next block.
        const bool cr_last = g.M_BUF1.empty() && !g.M_BUF0.empty() && g.M_BUF0.back() == '\r';
        refill(g, handle, cr_last);
        if (take_line(g, line)) return;
        if (!g.M_BUF1.empty()) {
            // No line end held: either the block is full (a line too long
            // for it) or the file ends without a line end. The held text is
            // the line, and the next call reports the end of the file.
            if (long(g.M_BUF1.size()) >= g.M_BUFSIZE) g.long_line = g.M_LINE + 1;
            line.swap(g.M_BUF1);
            g.M_BUF1.clear();
            g.M_BUF1POS = ENDED;
            ++g.M_LINE;
            return;
        }
    }
    g.M_BUF1.clear();
    g.M_BUF1POS = ENDED;
    g.M_EOF = true;
    ++g.M_LINE;
    line.clear();
}

std::string FREADCR(int handle) {
    std::string line;
    read_registry_line(handle, line);
    return line;
}

void reset_line_reader() {
    Globals& g = G();
    g.M_BUF0.clear();
    g.M_BUF1.clear();
    g.M_BUF1POS = 0;
    g.M_EOF = false;
    g.M_LINE = 0;
    g.long_line = 0;
}

}  // namespace plavik
