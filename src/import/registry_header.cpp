// The header test that proves a file is a job registry: "FEDERAL " at
// offset 32 and the issue date text at offset 71.
#include "base/globals.h"
#include "base/message_line.h"
#include "import/registry.h"
#include "platform/io/files.h"

namespace plavik {

bool REGISTRY(const std::string& name, bool report) {
    LineReaderState& g = line_reader();
    const int h = rt::is_regular_file(name) ? rt::file_open(name, rt::FO_READ) : -1;
    g.M_TEMPDAT = std::string(8, ' ');
    long got = 0;
    if (h >= 0 && rt::file_seek(h, 32, rt::FS_SET) == 32) got = rt::file_read(h, g.M_TEMPDAT.data(), 8);
    if (got < 8 || g.M_TEMPDAT != "FEDERAL ") {
        if (h >= 0) rt::file_close(h);
        if (report) MSG("Bad job registry file format");
        return false;
    }
    // A header cut short leaves blanks, never the bytes read before.
    g.M_TEMPDAT = std::string(8, ' ');
    if (rt::file_seek(h, 31, rt::FS_RELATIVE) >= 0) rt::file_read(h, g.M_TEMPDAT.data(), 8);
    rt::file_close(h);
    return true;
}

}  // namespace plavik
