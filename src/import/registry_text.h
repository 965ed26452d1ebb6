// Columns and line tests of the registry text (columns counted from 1).
#pragma once
#include <string>

namespace plavik {

// Columns from..to of a line; text beyond the line's end is empty.
std::string cols(const std::string& line, size_t from, size_t to);
std::string cols_from(const std::string& line, size_t from);
bool is_blank(const std::string& s);            // empty or spaces only
bool is_separator(const std::string& line);     // starts with "-----"
bool is_phone_line(const std::string& line);    // "(" in columns 1-4
std::string trim_blanks(const std::string& s);
std::string rtrim_blanks(const std::string& s);
// The number at the start of a text after leading blanks; -1 when there is none.
long leading_number(const std::string& s);

}  // namespace plavik
