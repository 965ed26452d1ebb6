// One job announcement of the registry file, the rules that turn its lines
// into the jobs table's fields, and the parser that walks the file.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "import/registry_text.h"
#include "platform/core/date.h"

namespace plavik {

// What the import takes from one announcement, as far as it was read.
struct Announcement {
    std::string title;                 // columns 1-38 of the title line
    bool mgmt = false;
    bool graded = false;               // a grade rule applied (else both grades stay empty)
    int grade1 = 0, grade2 = 0;
    std::string grade_text;            // columns 42-54 of the title line
    rt::Date date1, date2;
    bool has_area = false;             // the third line was read
    std::string area;
    int no_jobs = 0;
    std::array<std::string, 5> addr;   // ADDR1..ADDR5
    int high = 0;                      // 1..5: the last address field filled; 0 none
    std::string announceno;
    std::string phone;
    std::string contact;
    bool has_remarks = false;
    std::string remarks;

    // Back to an empty announcement, keeping the texts' storage.
    void clear();
};

// --- field rules --------------------------------------------------------------
bool management_title(std::string_view title);
// The same for a title line: the title in its columns 1-38.
bool management_title_line(std::string_view line);
// Grades from the 13-character grade text; false when neither "/" nor "-"
// is in it (both grades then stay 0).
bool grades_from(std::string_view g, int& grade1, int& grade2);
// NO_JOBS from the third line: the number from column 69; 99 for none, 0 or
// more than the field holds.
int openings_from(std::string_view third_line);
// Registry dates: MM/DD/YY with 00-79 read as 20yy.
rt::Date registry_date(std::string_view text);
// The closing date, 01/01/99 when its text gives no date.
rt::Date closing_date(std::string_view text);
// The last address line rearranged: suffix removed, "CITY, ST     ZIP".
std::string city_line(std::string_view address_line);
// The same into `out` (which the line must not lie in), its storage kept.
void city_line(std::string_view address_line, std::string& out);

// --- the parser -----------------------------------------------------------------
// Lines of the registry file, as the line reader hands them out.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line; the text stays valid until the following call.
    virtual std::string_view next() = 0;
    virtual bool eof() const = 0;      // the last next() met the end of the file
    virtual long line() const = 0;     // number of the line last returned
};

// Where the parsed announcements go.
class AnnouncementSink {
public:
    virtual ~AnnouncementSink() = default;
    // The title line was read: the announcement's record starts.
    virtual void begin(const Announcement& a) = 0;
    // A line for the console (a grade text without grades, a skipped line).
    virtual void console(const std::string& text) = 0;
    // The announcement is complete, or cut short by the end of the file or
    // by the program ending; `a` holds every field read.
    virtual void end(const Announcement& a) = 0;
};

// Reads announcements from the line after the three header lines to the end
// of the file. The soft line break joins remark lines.
void parse_announcements(LineSource& in, AnnouncementSink& out, const std::string& softcr);

}  // namespace plavik
