// Text helpers of the run time: trimming blanks, letter case (ASCII letters
// only; code page 437 letters keep their case, as on DOS) and comparison
// without regard to case.
#pragma once
#include <string>
#include <string_view>

namespace rt {

// Blanks are spaces; trim_space() also takes tabs, for settings and
// environment texts typed by people.
std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
inline std::string_view rtrim_view(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return s.substr(0, e);
}
inline std::string_view trim_view(std::string_view s) {
    s = rtrim_view(s);
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}
std::string_view trim_space(std::string_view s);

inline char upper_char(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char lower_char(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Equal without regard to the case of ASCII letters.
bool iequals(std::string_view a, std::string_view b);

}  // namespace rt
