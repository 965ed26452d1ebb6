// Registry file access: the file prompt, the header test and the line reader.
#pragma once
#include <string>
#include <string_view>

#include "app/globals.h"
#include "import/announcement.h"

namespace plavik {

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
    Globals& g_ = G();
    int h_;
    int since_poll_ = KEY_POLL_LINES - 1;
};

}  // namespace plavik
