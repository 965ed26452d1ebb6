// The last address line of an announcement: the city, state and ZIP laid out
// as "CITY, ST     ZIP", with the registry's trailing F or R mark removed.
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
    // "CITY, ST", the gap, the ZIP: laid out in the field's 28 characters,
    // what passes them cut.
    const std::string_view city = space == std::string_view::npos ? std::string_view() : rt::rtrim_view(t.substr(0, space));
    const std::string_view zip = word.substr(2);
    out.assign(city.substr(0, ADDR_WIDTH));
    const auto put = [&out](char c) {
        if (out.size() < ADDR_WIDTH) out.push_back(c);
    };
    put(',');
    put(' ');
    put(word[0]);
    put(word[1]);
    const long room = long(ADDR_WIDTH) - long(city.size() + 4) - long(zip.size());
    for (long k = room < 1 ? 0 : (room < 5 ? room : 5); k > 0; --k) put(' ');
    for (char c : zip) put(c);
}

}  // namespace plavik
