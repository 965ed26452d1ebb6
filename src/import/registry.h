// Registry file access: the file prompt, the header test and the line reader.
#pragma once
#include <string>
#include <string_view>

#include "app/globals.h"
#include "import/announcement.h"

namespace plavik {

bool REGISTRY(const std::string& name, bool report);
std::string FREADCR(int handle);
// FREADCR into the caller's text, reusing its storage.
void read_registry_line(int handle, std::string& line);
// Empties the line reader's buffers and counts for a new file.
void reset_line_reader();
bool DBNGET(const std::string& mask);

// The registry file's lines, as the parser reads them, through the line
// reader on an open handle.
class RegistryLines : public LineSource {
public:
    explicit RegistryLines(int h) : h_(h) {}
    std::string_view next() override {
        read_registry_line(h_, line_);
        return line_;
    }
    bool eof() const override { return G().M_EOF; }
    long line() const override { return G().M_LINE; }

private:
    int h_;
    std::string line_;
};

}  // namespace plavik
