// Registry files written for the reader's tests.
#include "registry_fixture.h"

#include "parser_fixture.h"

namespace plavik::test {

// The literal is laid out so that "FEDERAL " begins at offset 32, and the padding to 71 bytes puts
// the date right behind it, so changing the wording moves the marker.
std::string header_line(const std::string& date) {
    std::string h = " JOB INFORMATION CENTER LISTING FEDERAL JOB OPPORTUNITIES";
    h.resize(71, ' ');
    return h + date;
}

// Each announcement is nine lines closed by a row of 79 dashes; n = 0 leaves just the header, the
// headings and the row of equals signs.
std::string small_registry(int n, const std::string& date) {
    std::string out = header_line(date) + "\r\n COLUMN HEADINGS\r\n" + std::string(79, '=') + "\r\n";
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i);
        for (const std::string& l :
             {title_line("JOB " + k, "GS-0301-09/12", "01/05/26", "02/27/26"), std::string("  FULL-TIME"),
              third_line("DENVER METRO", "  2"), fourth_line("AGENCY " + k, "ANN-" + k),
              std::string("OFFICE"), std::string("DENVER CO80202"), std::string("(303) 555-0100"),
              "REMARKS: TEXT " + k, std::string(79, '-')})
            out += l + "\r\n";
    }
    return out;
}

std::string sample_registry_path() { return std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt"; }

}  // namespace plavik::test
