// Columns and line tests of the registry text.
#include "import/registry_text.h"

namespace plavik {

std::string cols(const std::string& line, size_t from, size_t to) {
    if (from < 1 || to < from || from > line.size()) return "";
    return line.substr(from - 1, to - from + 1);
}

std::string cols_from(const std::string& line, size_t from) {
    if (from < 1 || from > line.size()) return "";
    return line.substr(from - 1);
}

bool is_blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

bool is_separator(const std::string& line) {
    return line.compare(0, 5, "-----") == 0;
}

bool is_phone_line(const std::string& line) {
    return line.substr(0, 4).find('(') != std::string::npos;
}

std::string trim_blanks(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string rtrim_blanks(const std::string& s) {
    const size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

long leading_number(const std::string& s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos || s[i] < '0' || s[i] > '9') return -1;
    long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (n < 100000000) n = n * 10 + (s[i] - '0');
    }
    return n;
}

}  // namespace plavik
