// Announcements into records of the jobs table, with the progress line.
#include "import/job_writer.h"

#include <algorithm>
#include <charconv>

#include "platform/runtime/runtime.h"
#include "platform/platform.h"

namespace plavik {

void draw_progress_box(const std::string& header) {
    rt::Screen& s = rt::runtime().screen;
    s.box(17, 0, 21, 79, rt::Frame::Single);
    s.say(19, 0, "\xc3" + std::string(78, '\xc4') + "\xb4");
    s.say(18, 1, header.size() > 1 ? header.substr(1, 78) : "");
}

namespace {
// A memo text ends at its first 0x1A: one inside a remark is stored as a
// space, so that every reader keeps the rest of the remark. A remark
// without one goes to the memo file as it stands.
void set_memo(rt::Table& t, int field, const std::string& text) {
    if (text.find('\x1a') == std::string::npos) return t.set_text(field, text);
    std::string safe = text;
    std::replace(safe.begin(), safe.end(), '\x1a', ' ');
    t.set_text(field, safe);
}

int field(rt::Table& t, const char* name) {
    const int i = t.field_index(name);
    if (i < 0) throw rt::TableError(t.path() + ": not a jobs table (no field " + name + ")");
    return i;
}
}  // namespace

JobWriter::JobWriter(rt::Table& jobs)
    : t_(jobs),
      title_(field(jobs, "TITLE")),
      mgmt_(field(jobs, "MGMT")),
      grade1_(field(jobs, "GRADE1")),
      grade2_(field(jobs, "GRADE2")),
      date1_(field(jobs, "DATE1")),
      date2_(field(jobs, "DATE2")),
      area_(field(jobs, "AREA")),
      no_jobs_(field(jobs, "NO_JOBS")),
      addr_{field(jobs, "ADDR1"), field(jobs, "ADDR2"), field(jobs, "ADDR3"), field(jobs, "ADDR4"),
            field(jobs, "ADDR5")},
      announceno_(field(jobs, "ANNOUNCENO")),
      phone_(field(jobs, "PHONE")),
      contact_(field(jobs, "CONTACT")),
      remarks_(field(jobs, "REMARKS")) {}

void JobWriter::begin(const Announcement& a) {
    ++jobs_;
    t_.append_blank();
    title_shown_.assign(a.title);
    if (rt::paint_due()) {
        show_progress();
        return;
    }
    // The cursor goes where the line would leave it: what the console
    // shows next comes below it, as when the line is drawn.
    size_t digits = 1;
    for (long n = jobs_; n >= 10; n /= 10) ++digits;
    rt::runtime().screen.set_cursor(20, 1 + int(std::min<size_t>(78, digits + 2 + title_shown_.size())));
}

void JobWriter::show_progress() {
    shown_ = jobs_;
    rt::Screen& s = rt::runtime().screen;
    s.clear_region(20, 1, 20, 78);
    char digits[24];
    line_.assign(digits, std::to_chars(digits, digits + sizeof digits, jobs_).ptr);
    line_ += ": ";
    line_ += title_shown_;
    if (line_.size() > 78) line_.resize(78);
    s.say(20, 1, line_);
}

// A console line as the console writes it: a line wider than the screen
// runs on to the next row, and the screen scrolls up past the bottom row.
// The job it belongs to is on the progress line above it.
void JobWriter::console(const std::string& text) {
    if (shown_ != jobs_) show_progress();
    rt::qout(text);
}

// The console lines stay as they are, to be read until the next screen;
// the progress line shows the last job unless it is on the screen already
// (a console line below it may have scrolled it up since).
void JobWriter::finish() {
    if (jobs_ > 0 && shown_ != jobs_) show_progress();
}

void JobWriter::end(const Announcement& a) {
    t_.set_text(title_, a.title);
    t_.set_logical(mgmt_, a.mgmt);
    if (a.graded) {
        t_.set_number(grade1_, a.grade1);
        t_.set_number(grade2_, a.grade2);
    }
    if (!a.date1.blank()) t_.set_date(date1_, a.date1);
    t_.set_date(date2_, a.date2);
    if (a.has_area) {
        t_.set_text(area_, a.area);
        t_.set_number(no_jobs_, a.no_jobs);
    }
    for (int i = 0; i < 5; ++i) {
        if (!a.addr[size_t(i)].empty()) t_.set_text(addr_[i], a.addr[size_t(i)]);
    }
    if (!a.announceno.empty()) t_.set_text(announceno_, a.announceno);
    if (!a.phone.empty()) t_.set_text(phone_, a.phone);
    if (!a.contact.empty()) t_.set_text(contact_, a.contact);
    if (a.has_remarks && !a.remarks.empty()) set_memo(t_, remarks_, a.remarks);
    t_.commit();   // on disk before the next job begins: a crash keeps every job read
}

}  // namespace plavik
