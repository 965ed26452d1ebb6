// Calendar dates: day numbers, the mm/dd/yy form and the DOS pivot rules.
#include "platform/core/date.h"

#include <cctype>
#include <chrono>

namespace rt {

namespace {

namespace chr = std::chrono;

// Day 1 is 0001-01-01 of the proleptic Gregorian calendar; day 0 (the day
// before it) is the blank date and is never a calendar day.
constexpr chr::sys_days day_zero = chr::sys_days{chr::year{1} / chr::January / 1} - chr::days{1};

chr::year_month_day calendar_of(int32_t days) { return chr::year_month_day{day_zero + chr::days{days}}; }

// Two decimal digits of v (0..99) at out.
void two_digits(char* out, unsigned v) {
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
}

}  // namespace

bool leap_year(int y) { return chr::year{y}.is_leap(); }

Date Date::from_ymd(int y, int m, int d) {
    // Range first: chrono keeps a month or day in a byte, and 257 would pass as 1.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return Date();
    const chr::year_month_day ymd{chr::year{y}, chr::month{unsigned(m)}, chr::day{unsigned(d)}};
    if (!ymd.ok()) return Date();
    return from_days(static_cast<int32_t>((chr::sys_days{ymd} - day_zero).count()));
}

Date Date::from_days(int32_t days) {
    Date r;
    // Anything outside the range leaves r blank, so date arithmetic that runs past either end also
    // gives the blank date.
    if (days >= 1 && days <= 3652059) r.days_ = days;   // 0001-01-01 .. 9999-12-31
    return r;
}

int Date::year() const { return blank() ? 0 : int(calendar_of(days_).year()); }
int Date::month() const { return blank() ? 0 : int(unsigned(calendar_of(days_).month())); }
int Date::day() const { return blank() ? 0 : int(unsigned(calendar_of(days_).day())); }

std::string Date::mdy() const {
    if (blank()) return "  /  /  ";
    const chr::year_month_day ymd = calendar_of(days_);
    char s[8] = {0, 0, '/', 0, 0, '/', 0, 0};
    two_digits(s, unsigned(ymd.month()));
    two_digits(s + 3, unsigned(ymd.day()));
    two_digits(s + 6, unsigned(int(ymd.year())) % 100);
    return std::string(s, 8);
}

void Date::dtos(char out[8]) const {
    if (blank()) {
        for (int i = 0; i < 8; ++i) out[i] = ' ';
        return;
    }
    const chr::year_month_day ymd = calendar_of(days_);
    const unsigned y = unsigned(int(ymd.year()));   // 1..9999: from_days keeps to them
    two_digits(out, y / 100);
    two_digits(out + 2, y % 100);
    two_digits(out + 4, unsigned(ymd.month()));
    two_digits(out + 6, unsigned(ymd.day()));
}

std::string Date::dtos() const {
    char s[8];
    dtos(s);
    return std::string(s, 8);
}

Date Date::from_dtos(const std::string& s) {
    // Only the first eight characters are read; a longer text is not refused.
    if (s.size() < 8) return Date();
    int v[8];
    for (int i = 0; i < 8; ++i) {
        // A blank field ends here at its first space. The cast is needed because isdigit is
        // undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return Date();
        v[i] = s[i] - '0';
    }
    return from_ymd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

Date ctod(const std::string& text, int pivot) {
    // month / day / year, each a run of digits, blanks allowed around them.
    int part[3] = {0, 0, 0};
    // Digits are counted apart from the value, so that "00" differs from an absent part.
    int digits[3] = {0, 0, 0};
    int k = 0;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isdigit(c)) {
            // Four digits at most also keep each part within 9999.
            if (digits[k] >= 4) return Date();
            part[k] = part[k] * 10 + (c - '0');
            ++digits[k];
        } else if (c == '/' || c == '-' || c == '.') {
            // k is tested right after the step, so it never indexes past the third part.
            if (++k > 2) return Date();
        } else if (c != ' ') {
            return Date();
        }
    }
    if (k != 2 || digits[0] == 0 || digits[1] == 0 || digits[2] == 0) return Date();
    int y = part[2];
    // The count of digits decides, not the value: "3/5/93" is 1993, while "3/5/0093" stays in the
    // year 93.
    if (digits[2] <= 2) y = (pivot >= 0 && y < pivot) ? 2000 + y : 1900 + y;
    return Date::from_ymd(y, part[0], part[1]);
}

}  // namespace rt
