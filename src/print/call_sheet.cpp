// The call sheet: a compact block per job, led by the contact and phone.
#include <string>
#include <vector>

#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "print/report_formats.h"
#include "platform/core/text.h"
#include "platform/io/printer.h"
#include "platform/overlay/held_region.h"
#include "platform/ui/memo.h"

namespace plavik {

namespace {

// True for an empty string too. Only spaces count here, unlike in empty_memo.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// A memo holding nothing but blanks and line ends counts as empty.
bool empty_memo(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Works on its own copy and changes A to Z alone, leaving other bytes as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The address lines joined by "/": the first two always, each later one
// only while the lines before it were there.
std::string address(rt::Table& jobs) {
    // The first slash is written even when ADDR2 is blank, so "A", blank and "B" in the first
    // three lines give "A//B".
    std::string a = rt::rtrim(job_get(jobs, JobField::ADDR1).text()) + "/" +
                    rt::rtrim(job_get(jobs, JobField::ADDR2).text());
    for (int i = 3; i <= 5; ++i) {
        const std::string line = job_get(jobs, address_field(i)).text();
        if (blank(line)) break;
        a += "/" + rt::rtrim(line);
    }
    return a;
}

}  // namespace

// `row` advances only through the heading and the address, whose lengths vary. Everything after
// them is placed at fixed distances from it, so a line added below the address means changing
// those offsets as well.
void print_call_sheet(rt::Table& jobs, int top) {
    auto field = [&](JobField f) { return job_get(jobs, f); };
    auto number = [&](JobField f) { return whole_number(field(f).number()); };
    // With neither contact nor phone, no heading row is used and the address starts at `top` in
    // column 0. Otherwise left becomes 4 and the address is indented under the heading.
    int row = top, left = 0;
    const std::string contact = field(JobField::CONTACT).text();
    const std::string phone = field(JobField::PHONE).text();
    if (!blank(contact)) {
        std::string line = "Contact: " + rt::rtrim(contact);
        // A contact containing " ON " or "(" is printed without the PHONE field, even if that is
        // filled. The match on " ON " is case-sensitive.
        if (contact.find(" ON ") == std::string::npos && contact.find('(') == std::string::npos && !blank(phone))
            line += " ON " + rt::rtrim(phone);
        rt::print_at(row++, 0, line);
        left = 4;
    } else if (!blank(phone)) {
        rt::print_at(row++, 0, "Phone: " + phone);
        left = 4;
    }

    // The 6 columns are "Addr:" and one blank. Under a heading the address text therefore starts
    // in column 10 and wraps to COLS - 10.
    const std::vector<std::string> addr = rt::wrap_text(address(jobs), rt::COLS - left - 6);
    rt::print_at(row, left, "Addr:");
    // The first address line shares the label's row, and row ends just below the last one.
    for (const std::string& line : addr) rt::print_at(row++, left + 6, line);

    const double no_jobs = field(JobField::NO_JOBS).number();
    // 98 is printed as a number, 99 and above as "Many".
    rt::print_at(row, 4, "# jobs: " + (no_jobs < 99 ? whole_number(no_jobs) : std::string("Many")) + "     " +
                             field(JobField::ANNOUNCENO).text() + "     " + rt::rtrim(field(JobField::TITLE).text()));
    rt::print_at(row + 2, 4, "Dates: " + field(JobField::DATE1).date().mdy() + "-" + field(JobField::DATE2).date().mdy() +
                                 "          Grades: " + number(JobField::GRADE1) + "-" + number(JobField::GRADE2));

    const std::string remarks = field(JobField::REMARKS).text();
    // Leaves before the label, so a job without remarks ends at the dates line.
    if (empty_memo(remarks)) return;
    rt::print_at(row + 3, 4, "Remarks:");
    const std::vector<std::string> lines = rt::wrap_text(lower(remarks), REMARKS_WIDTH);
    for (size_t i = 0; i < lines.size(); ++i) rt::print_at(row + 4 + int(i), REMARKS_COL, lines[i]);
}

}  // namespace plavik
