// Text helpers: blanks, letter case and case-blind comparison.
#include "platform/core/text.h"

namespace rt {

// The result is a view into the characters of s, so it is valid only as long as they are. A text
// of blanks alone comes out empty.
std::string_view trim_space(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string trim(std::string_view s) { return std::string(trim_view(s)); }
std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }

std::string ltrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return std::string(s.substr(b));
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper_char(c);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower_char(c);
    return out;
}

// The length test also keeps b[i] in range in the loop. Both sides are folded to capitals, so
// "Con" equals "CON", while bytes outside a-z must match exactly.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper_char(a[i]) != upper_char(b[i])) return false;
    return true;
}

}  // namespace rt
