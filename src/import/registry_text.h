// Columns and line tests of the registry text (columns counted from 1).
#pragma once
#include <string>
#include <string_view>

namespace plavik {

// Columns from..to of a line; text beyond the line's end is empty.
inline std::string_view cols(std::string_view line, size_t from, size_t to) {
    if (from < 1 || to < from || from > line.size()) return {};
    return line.substr(from - 1, to - from + 1);
}
inline std::string_view cols_from(std::string_view line, size_t from) {
    if (from < 1 || from > line.size()) return {};
    return line.substr(from - 1);
}
// Empty or spaces only.
inline bool is_blank(std::string_view s) {
    for (char c : s)
        if (c != ' ') return false;
    return true;
}
// Starts with "-----".
inline bool is_separator(std::string_view line) { return line.substr(0, 5) == "-----"; }
// "(" in columns 1-4.
inline bool is_phone_line(std::string_view line) {
    for (size_t i = 0; i < line.size() && i < 4; ++i)
        if (line[i] == '(') return true;
    return false;
}
// The number at the start of a text after leading blanks; -1 when there is none.
long leading_number(std::string_view s);

}  // namespace plavik
