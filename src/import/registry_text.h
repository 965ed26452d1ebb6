// Columns and line tests of the registry text (columns counted from 1).
#pragma once
#include <string>
#include <string_view>

namespace plavik {

// Columns from..to of a line; text beyond the line's end is empty.
std::string_view cols(std::string_view line, size_t from, size_t to);
std::string_view cols_from(std::string_view line, size_t from);
bool is_blank(std::string_view s);            // empty or spaces only
bool is_separator(std::string_view line);     // starts with "-----"
bool is_phone_line(std::string_view line);    // "(" in columns 1-4
// The number at the start of a text after leading blanks; -1 when there is none.
long leading_number(std::string_view s);

}  // namespace plavik
