// Announcements parsed into records for the parser's tests.
#include "parser_fixture.h"

namespace plavik::test {

namespace {
// Columns count from 1. The line is padded with spaces until the text fits and is then overwritten
// in place, so nothing after the text shifts: at("", 31, "X") gives 30 spaces and an X.
std::string at(std::string line, size_t col, const std::string& text) {
    if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
    line.replace(col - 1, text.size(), text);
    return line;
}
}  // namespace

std::string title_line(const std::string& title, const std::string& grade, const std::string& opens,
                       const std::string& closes) {
    // The innermost call runs first, so title characters from column 42 on are overwritten by the
    // grade.
    return at(at(at(at("", 1, title), 42, grade), 56, opens), 65, closes);
}

std::string third_line(const std::string& area, const std::string& openings) {
    return at(at("  WHO MAY APPLY: ALL SOURCES", 52, area), 69, openings);
}

std::string fourth_line(const std::string& addr1, const std::string& announce_no) {
    return at(at("", 1, addr1), 31, announce_no);
}

}  // namespace plavik::test
