// Columns and line tests of the registry text.
#include "import/registry_text.h"

namespace plavik {

std::string_view cols(std::string_view line, size_t from, size_t to) {
    if (from < 1 || to < from || from > line.size()) return {};
    // The count is clipped at the line's end: columns 72 to 79 of a 75-character line give its
    // last four characters.
    return line.substr(from - 1, to - from + 1);
}

std::string_view cols_from(std::string_view line, size_t from) {
    if (from < 1 || from > line.size()) return {};
    return line.substr(from - 1);
}

bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool is_separator(std::string_view line) { return line.substr(0, 5) == "-----"; }

bool is_phone_line(std::string_view line) {
    // Starting at 0 is valid even for an empty line, which simply gives false.
    return line.substr(0, 4).find('(') != std::string_view::npos;
}

long leading_number(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos || s[i] < '0' || s[i] > '9') return -1;
    long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Once n has nine digits the rest are skipped, so the result stays at most 999999999 and
        // fits an int.
        if (n < 100000000) n = n * 10 + (s[i] - '0');
    }
    return n;
}

}  // namespace plavik
