// The last address line of an announcement: the city, state and ZIP laid out
// as "CITY, ST     ZIP", with the registry's trailing F or R mark removed.
#include <algorithm>

#include "import/announcement.h"
#include "platform/core/text.h"

namespace plavik {

namespace {

constexpr size_t ADDR_WIDTH = 28;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A mark stands apart from the text before it: after a blank, or straight
// after the ZIP's digits. A word that merely ends in F or R keeps its letter.
bool mark_stands_apart(std::string_view t, size_t at) {
    return at > 0 && (t[at - 1] == ' ' || is_digit(t[at - 1]));
}

bool is_mark(char c) { return c == 'F' || c == 'R'; }

}  // namespace

std::string city_line(std::string_view address_line) {
    std::string out;
    city_line(address_line, out);
    return out;
}

void city_line(std::string_view address_line, std::string& out) {
    std::string_view t = rt::rtrim_view(address_line);
    const size_t n = t.size();
    if (n >= 1 && is_mark(t[n - 1]) && mark_stands_apart(t, n - 1)) {
        t = rt::rtrim_view(t.substr(0, n - 1));
    } else if (n >= 2 && is_mark(t[n - 2]) && is_digit(t[n - 1]) && mark_stands_apart(t, n - 2)) {
        t = rt::rtrim_view(t.substr(0, n - 2));
    }

    const size_t space = t.rfind(' ');
    const std::string_view word = space == std::string_view::npos ? t : t.substr(space + 1);
    if (!(word.size() >= 3 && word[0] >= 'A' && word[0] <= 'Z' && is_digit(word[2]))) {
        out.assign(t.substr(0, ADDR_WIDTH));
        return;
    }
    // "CITY, ST", the gap, the ZIP, then cut to the field's 28 characters.
    // The city and the ZIP come from a line of at most the field's width
    // in the registry, but may be longer: each is cut to the width first,
    // which leaves the result as it was.
    const std::string_view city = space == std::string_view::npos ? std::string_view() : rt::rtrim_view(t.substr(0, space));
    const std::string_view zip = word.substr(2);
    const long room = long(ADDR_WIDTH) - long(city.size() + 4) - long(zip.size());
    const size_t gap = size_t(room < 1 ? 0 : (room < 5 ? room : 5));
    char field[ADDR_WIDTH + 4 + 5 + ADDR_WIDTH];
    size_t at = std::min(city.size(), ADDR_WIDTH);
    for (size_t i = 0; i < at; ++i) field[i] = city[i];
    field[at++] = ',';
    field[at++] = ' ';
    field[at++] = word[0];
    field[at++] = word[1];
    for (size_t i = 0; i < gap; ++i) field[at++] = ' ';
    for (size_t i = 0, z = std::min(zip.size(), ADDR_WIDTH); i < z; ++i) field[at++] = zip[i];
    out.assign(field, std::min(at, ADDR_WIDTH));
}

}  // namespace plavik
