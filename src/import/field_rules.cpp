// The rules that turn an announcement's title and third line into fields:
// management keywords, grades, number of openings and dates.
#include "import/announcement.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/constants.h"
#include "platform/core/text.h"

namespace plavik {

namespace {

// Does one of the management words start the text?
bool management_word_at(std::string_view r) {
    switch (r[0]) {
        case 'S':
            return r.starts_with("SUP") && r.size() > 3 && (r[3] == 'R' || r[3] == 'V' || r.substr(3).starts_with("ER"));
        case 'M':
            return r.starts_with("MGMT") || r.starts_with("MANAGER");
        case '(':
            return r.starts_with("(MAN");
        case 'D':
            return r.starts_with("DIR") && r.size() > 3 && (r[3] == '.' || r.substr(3).starts_with("ECTOR"));
        case 'C':
            return r.starts_with("COORDI") || r.starts_with("CHIEF");
        case 'L':
            return r.starts_with("LEADER");
        case 'O':
            return r.starts_with("OFFICER") || r.starts_with("OFFCR");
        case 'A':
            return r.starts_with("ADVISOR");
        default:
            return false;
    }
}

// The first two letters of the management words, pair after pair.
constexpr std::string_view MANAGEMENT_PAIRS = "SUMGMA(MDICOCHLEOFAD";

}  // namespace

bool management_title(std::string_view title) {
    // The words SUPR SUPER MGMT (MAN MANAGER DIRECTOR SUPV DIR. COORDI CHIEF
    // LEADER OFFICER ADVISOR OFFCR anywhere in the title. A title fits 48
    // bytes: the places where a word's first two letters stand are found
    // many at a time, and only those are tried in full. The zeros after the
    // title match no letter.
    if (title.empty()) return false;
    if (title.size() <= 48) {
        char t[64] = {};
        std::memcpy(t, title.data(), title.size());
        for (uint64_t places = rt::pair_places48(t, title.size(), MANAGEMENT_PAIRS); places != 0; places &= places - 1)
            if (management_word_at(title.substr(size_t(std::countr_zero(places))))) return true;
        return false;
    }
    for (size_t i = 0; i < title.size(); ++i)
        if (management_word_at(title.substr(i))) return true;
    return false;
}

bool management_title_line(std::string_view line) {
    constexpr size_t TITLE = 38;
    // A line that holds the 48 bytes and one that the search reads (the
    // dates stand after the title) is searched where it stands: the places
    // where a pair would reach past the title are left out.
    if (line.size() <= 48) return management_title(cols(line, 1, TITLE));
    const std::string_view title = line.substr(0, TITLE);
    const uint64_t in_title = (uint64_t(1) << (TITLE - 1)) - 1;
    for (uint64_t places = rt::pair_places48(line.data(), TITLE, MANAGEMENT_PAIRS) & in_title; places != 0;
         places &= places - 1)
        if (management_word_at(title.substr(size_t(std::countr_zero(places))))) return true;
    return false;
}

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
int two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

long number_or_zero(std::string_view s) {
    const long n = leading_number(s);
    return n < 0 ? 0 : n;
}
}  // namespace

bool grades_from(std::string_view g, int& grade1, int& grade2) {
    // The last "/", else the last "-", in one pass from the end.
    size_t slash = std::string_view::npos, dash = std::string_view::npos;
    for (size_t i = g.size(); i-- > 0;) {
        if (g[i] == '/') {
            slash = i;
            break;
        }
        if (g[i] == '-' && dash == std::string_view::npos) dash = i;
    }
    if (slash != std::string_view::npos) {
        grade2 = int(number_or_zero(g.substr(slash + 1)));
        // The two characters before the "/" when the first is a digit 1-9
        // (the second ends the number unless it is a digit too), else the one.
        if (slash >= 2 && g[slash - 2] >= '1' && g[slash - 2] <= '9') {
            grade1 = digit(g[slash - 1]) ? two(g.data() + slash - 2) : g[slash - 2] - '0';
        } else {
            grade1 = slash >= 1 && digit(g[slash - 1]) ? g[slash - 1] - '0' : 0;
        }
        return true;
    }
    if (dash != std::string_view::npos) {
        grade2 = int(number_or_zero(g.substr(dash + 1)));
        grade1 = grade2;
        return true;
    }
    return false;
}

int openings_from(std::string_view third_line) {
    const long n = leading_number(cols_from(third_line, 69));
    // No number, 0, or more than the two-digit field holds: "many".
    return n <= 0 || n > 99 ? 99 : int(n);
}

namespace {
// The date of a registry's usual "MM/DD/YY", read straight from its digits
// as ctod reads it; any other text as ctod reads it.
rt::Date mm_dd_yy(std::string_view t) {
    if (t.size() != 8 || t[2] != '/' || t[5] != '/' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) ||
        !digit(t[4]) || !digit(t[6]) || !digit(t[7]))
        return rt::ctod(std::string(t), YEAR_PIVOT);
    const int yy = two(t.data() + 6);
    return rt::Date::from_ymd(yy < YEAR_PIVOT ? 2000 + yy : 1900 + yy, two(t.data()), two(t.data() + 3));
}
}  // namespace

rt::Date registry_date(std::string_view text) {
    // The dates read so far, by their text: a registry's dates repeat, a
    // few hundred different ones in a file.
    if (text.size() != 8) return mm_dd_yy(text);
    struct Seen {
        uint64_t text = 0;
        rt::Date date;
        bool used = false;
    };
    static Seen seen[256];
    uint64_t key;
    std::memcpy(&key, text.data(), 8);
    Seen& s = seen[(key * 0x9E3779B97F4A7C15ull) >> 56];
    if (!s.used || s.text != key) s = Seen{key, mm_dd_yy(text), true};
    return s.date;
}

rt::Date closing_date(std::string_view text) {
    const rt::Date d = registry_date(text);
    return d.blank() ? rt::Date::from_ymd(1999, 1, 1) : d;
}

}  // namespace plavik
