// Calendar dates of the run time: a day number, or blank.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

class Date {
public:
    Date() = default;                        // the blank date
    static Date from_ymd(int y, int m, int d);   // blank when the day does not exist
    static Date from_days(int32_t days);     // days since 0001-01-01 (1 = that day)

    bool blank() const { return days_ == 0; }
    explicit operator bool() const { return days_ != 0; }
    int32_t days() const { return days_; }
    int year() const;
    int month() const;
    int day() const;

    // "mm/dd/yy"; "  /  /  " (blanks around the two slashes) for the blank date.
    std::string mdy() const;
    // "YYYYMMDD" as stored in a dBASE D field; eight blanks for the blank date.
    std::string dtos() const;
    void dtos(char out[8]) const;                 // the same, into eight bytes
    static Date from_dtos(const std::string& s);  // blank for blanks or nonsense

    Date operator+(int n) const { return blank() ? Date() : from_days(days_ + n); }
    Date operator-(int n) const { return blank() ? Date() : from_days(days_ - n); }
    int operator-(const Date& o) const { return days_ - o.days_; }
    auto operator<=>(const Date&) const = default;

private:
    int32_t days_ = 0;
};

// Text to date in month/day/year form ("3/5/93", "03/05/93", "12/31/1999").
// A two-digit year yy is read as 1900 + yy, except that with a
// pivot >= 0 a yy below the pivot is read as 2000 + yy (a pivot of 80 reads
// 00-79 as 2000-2079 and 80-99 as 1980-1999).
// Blank or impossible texts give the blank date.
Date ctod(const std::string& text, int pivot = -1);

// Is the year a leap year (proleptic Gregorian; the years chrono holds,
// -32767..32767)?
bool leap_year(int y);

}  // namespace rt
