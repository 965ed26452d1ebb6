// Calendar dates: day numbers, the mm/dd/yy form and the DOS pivot rules.
#include "platform/core/date.h"

#include <cctype>
#include <cstdio>

namespace rt {

namespace {

// Days from 0001-01-01 (day 1) in the proleptic Gregorian calendar.
int32_t days_from_civil(int y, int m, int d) {
    // January and February count as months of the previous year, so the leap day is the last day
    // of a year that starts in March.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // March gives (153 * 0 + 2) / 5 = 0 days before it and January, shifted to 10, gives 1532 / 5
    // = 306, so no month table is needed.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306 + 1;   // 0001-01-01 -> 1
}

// The inverse of days_from_civil: it undoes the shift to day 1, finds the 400-year era, then the
// year and month that start in March.
void civil_from_days(int32_t n, int& y, int& m, int& d) {
    int32_t z = n - 1 + 306;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365. On the last day of an era,
    // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    // January and February go back to the calendar year they belong to.
    y = yoe + era * 400 + (m <= 2);
}

int days_in_month(int y, int m) {
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, as it indexes the table.
    return m == 2 && leap_year(y) ? 29 : dm[m - 1];
}

}  // namespace

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

Date Date::from_ymd(int y, int m, int d) {
    // The month is tested before days_in_month is called, because the tests stop at the first that
    // holds and the table has no entry for month 0 or 13.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return Date();
    return from_days(days_from_civil(y, m, d));
}

Date Date::from_days(int32_t days) {
    Date r;
    // Anything outside the range leaves r blank, so date arithmetic that runs past either end also
    // gives the blank date.
    if (days >= 1 && days <= 3652059) r.days_ = days;   // 0001-01-01 .. 9999-12-31
    return r;
}

// The conversion runs for the blank date too, but its result is dropped for 0.
int Date::year() const { int y, m, d; civil_from_days(days_, y, m, d); return blank() ? 0 : y; }
int Date::month() const { int y, m, d; civil_from_days(days_, y, m, d); return blank() ? 0 : m; }
int Date::day() const { int y, m, d; civil_from_days(days_, y, m, d); return blank() ? 0 : d; }

std::string Date::mdy() const {
    if (blank()) return "  /  /  ";
    int y, m, d;
    civil_from_days(days_, y, m, d);
    if (y < 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, y % 100);
        return buf;
    }
    const int yy = y % 100;
    const char s[8] = {char('0' + m / 10), char('0' + m % 10), '/', char('0' + d / 10), char('0' + d % 10), '/',
                       char('0' + yy / 10), char('0' + yy % 10)};
    // The array has no terminating zero, so the length must be given.
    return std::string(s, 8);
}

std::string Date::dtos() const {
    if (blank()) return "        ";
    int y, m, d;
    civil_from_days(days_, y, m, d);
    if (y < 0 || y > 9999) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        return buf;
    }
    const char s[8] = {char('0' + y / 1000), char('0' + y / 100 % 10), char('0' + y / 10 % 10), char('0' + y % 10),
                       char('0' + m / 10),   char('0' + m % 10),       char('0' + d / 10),       char('0' + d % 10)};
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
