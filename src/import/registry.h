// Registry file access: the file prompt, the header test and the line reader.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/globals.h"
#include "import/announcement.h"

namespace plavik {

// The registry reader's own state: the line reader's blocks and counts, and
// the header text the header test reads. A new run starts it afresh.
struct LineReaderState {
    bool M_EOF = false;
    long M_LINE = 0;
    long M_BUFSIZE = 32256;
    std::string M_BUF0;
    std::string M_BUF1;
    size_t M_BUF1POS = 0;                // bytes at the front of M_BUF1 already returned as lines
    long long_line = 0;                  // the number of a line too long for the block (reading ended there)
    std::string M_TEMPDAT;
    // The line ends of M_BUF1, found in one pass as each block is read: for
    // each CR its place times two, plus one when a LF follows it there.
    // line_ends[next_end] .. line_ends[ends - 1] are those at or after
    // M_BUF1POS, in order. (A block is far below 2 GB.) Room for a block's
    // worth of entries, left unwritten until a block needs them.
    std::unique_ptr<uint32_t[]> line_ends;
    size_t line_ends_room = 0, next_end = 0, ends = 0;

    // The next line held in M_BUF1, when a CR ends one: a view into the
    // block, valid until the next read. A LF right after the CR belongs to
    // the line end.
    bool take_line(std::string_view& line) {
        if (next_end >= ends) return false;
        const uint32_t end = line_ends[next_end++];
        const size_t at = end >> 1;
        line = std::string_view(M_BUF1.data() + M_BUF1POS, at - M_BUF1POS);
        M_BUF1POS = at + 1 + (end & 1);
        ++M_LINE;
        return true;
    }
};
LineReaderState& line_reader();

bool REGISTRY(const std::string& name, bool report);
std::string FREADCR(int handle);
// Empties the line reader's buffers and counts for a new file.
void reset_line_reader();
bool DBNGET(const std::string& mask);

// The registry file's lines, as the parser reads them, through the line
// reader on an open handle. The keyboard is polled before the first line
// and then once every KEY_POLL_LINES lines: a key still ends the import
// within a few microseconds of reading, without a poll on every line.
class RegistryLines final : public LineSource {
public:
    static constexpr int KEY_POLL_LINES = 32;
    explicit RegistryLines(int h) : h_(h) {}
    std::string_view next() override {
        // Most lines are held whole already: taken here, without a poll;
        // the reading, the polls and the end of the file are read().
        std::string_view line;
        if (since_poll_ < KEY_POLL_LINES - 1 && g_.take_line(line)) {
            ++since_poll_;
            g_.M_EOF = false;
            return line;
        }
        return read();
    }
    bool eof() const override { return g_.M_EOF; }
    long line() const override { return g_.M_LINE; }

private:
    std::string_view read();
    LineReaderState& g_ = line_reader();
    int h_;
    int since_poll_ = KEY_POLL_LINES - 1;
};

// The same parser, reading the registry's lines without a call through
// LineSource for each.
void parse_announcements(RegistryLines& in, AnnouncementSink& out, const std::string& softcr);

}  // namespace plavik
