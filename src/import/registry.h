// Registry file access: the file prompt, the header test and the line reader.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // Where the CRs of M_BUF1 stand, found in one pass as each block is
    // read: cr_at[cr_next] .. cr_at[cr_end - 1] are those at or after
    // M_BUF1POS, in order. Nothing else is held there.
    std::vector<uint32_t> cr_at;
    size_t cr_next = 0, cr_end = 0;

    // The next line held in M_BUF1, when a CR ends one: a view into the
    // block, valid until the next read. A LF right after the CR belongs to
    // the line end (after a CR that is the last byte held, the string's
    // closing zero stands there).
    bool take_line(std::string_view& line) {
        if (cr_next >= cr_end) return false;
        const size_t at = cr_at[cr_next++];
        const char* d = M_BUF1.data();
        line = std::string_view(d + M_BUF1POS, at - M_BUF1POS);
        M_BUF1POS = at + 1 + (d[at + 1] == '\n');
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
