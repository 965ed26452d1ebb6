// The rules that turn an announcement's title and third line into fields:
// management keywords, grades, number of openings and dates.
#include "import/announcement.h"

#include <cstring>

#include "base/constants.h"

namespace plavik {

bool management_title(std::string_view title) {
    // The words SUPR SUPER MGMT (MAN MANAGER DIRECTOR SUPV DIR. COORDI CHIEF
    // LEADER OFFICER ADVISOR OFFCR anywhere in the title: one pass, each word
    // tried only where its first letter stands.
    for (size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        // Most letters start no word of the list: passed over at once.
        if (c != 'S' && c != 'M' && c != '(' && c != 'D' && c != 'C' && c != 'L' && c != 'O' && c != 'A') continue;
        const std::string_view r(title.data() + i, title.size() - i);
        switch (c) {
            case 'S':
                if (r.starts_with("SUP") && r.size() > 3 &&
                    (r[3] == 'R' || r[3] == 'V' || r.substr(3).starts_with("ER")))
                    return true;
                break;
            case 'M':
                if (r.starts_with("MGMT") || r.starts_with("MANAGER")) return true;
                break;
            case '(':
                if (r.starts_with("(MAN")) return true;
                break;
            case 'D':
                if (r.starts_with("DIR") && r.size() > 3 && (r[3] == '.' || r.substr(3).starts_with("ECTOR")))
                    return true;
                break;
            case 'C':
                if (r.starts_with("COORDI") || r.starts_with("CHIEF")) return true;
                break;
            case 'L':
                if (r.starts_with("LEADER")) return true;
                break;
            case 'O':
                if (r.starts_with("OFFICER") || r.starts_with("OFFCR")) return true;
                break;
            case 'A':
                if (r.starts_with("ADVISOR")) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

namespace {
long number_or_zero(std::string_view s) {
    const long n = leading_number(s);
    return n < 0 ? 0 : n;
}
}  // namespace

bool grades_from(std::string_view g, int& grade1, int& grade2) {
    const size_t slash = g.rfind('/');
    if (slash != std::string_view::npos) {
        grade2 = int(number_or_zero(g.substr(slash + 1)));
        const bool two = slash >= 2 && g[slash - 2] >= '1' && g[slash - 2] <= '9';
        if (two) {
            grade1 = int(number_or_zero(g.substr(slash - 2, 2)));
        } else {
            grade1 = slash >= 1 ? int(number_or_zero(g.substr(slash - 1, 1))) : 0;
        }
        return true;
    }
    const size_t dash = g.rfind('-');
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
bool digit(char c) { return c >= '0' && c <= '9'; }
int two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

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
    // The last dates read, by their text: a registry's dates repeat.
    struct Seen {
        char text[8];
        rt::Date date;
        bool used = false;
    };
    static Seen seen[2];
    static int next = 0;
    if (text.size() == 8) {
        for (const Seen& s : seen)
            if (s.used && std::memcmp(s.text, text.data(), 8) == 0) return s.date;
    }
    const rt::Date d = mm_dd_yy(text);
    if (text.size() == 8) {
        Seen& s = seen[next];
        next = 1 - next;
        std::memcpy(s.text, text.data(), 8);
        s.date = d;
        s.used = true;
    }
    return d;
}

rt::Date closing_date(std::string_view text) {
    const rt::Date d = registry_date(text);
    return d.blank() ? rt::Date::from_ymd(1999, 1, 1) : d;
}

}  // namespace plavik
