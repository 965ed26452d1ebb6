// Registry file access: the file prompt, the header test and the line reader.
#pragma once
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
class RegistryLines : public LineSource {
public:
    static constexpr int KEY_POLL_LINES = 32;
    explicit RegistryLines(int h) : h_(h) {}
    std::string_view next() override;
    bool eof() const override { return g_.M_EOF; }
    long line() const override { return g_.M_LINE; }

private:
    LineReaderState& g_ = line_reader();
    int h_;
    int since_poll_ = KEY_POLL_LINES - 1;
};

}  // namespace plavik
