// Screen and printer tests of the browser and the print menu: a small jobs
// table open in work area 1 as the program has it, a selection set on it the
// way a criterion leaves it (filter, ORDER numbers, M_SELECTED), the printer
// in a file of the test directory, and a backend that keeps every painted
// row 23 (messages that are shown while a routine works without waiting).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "app/app_fixture.h"
#include "support/command_output.h"

namespace plavik::test {

struct Job {
    std::string title, area, announceno, phone, contact, remarks;
    std::string addr[5];
    bool marked = false, mgmt = false;
    int grade1 = 0, grade2 = 0, no_jobs = 0, order = 0;
    rt::Date date1, date2;
};

// A job with every field filled: a supervisory engineer in Denver, with
// three address lines and remarks that wrap to two lines of 72.
inline Job engineer() {
    Job j;
    j.mgmt = true;
    j.grade1 = 9;
    j.grade2 = 12;
    j.date1 = rt::Date::from_ymd(1993, 3, 5);
    j.date2 = rt::Date::from_ymd(2026, 12, 31);
    j.title = "SUPERVISORY ENGINEER";
    j.area = "DENVER CO";
    j.announceno = "DE-93-0042";
    j.no_jobs = 3;
    j.contact = "JOHN SMITH, PERSONNEL";
    j.phone = "(303) 555-1234";
    j.addr[0] = "DEPT OF ENERGY";
    j.addr[1] = "1000 INDEPENDENCE AVE SW";
    j.addr[2] = "DENVER CO 80225";
    j.remarks = "Apply by mail only.\x8d Status candidates may also apply; relocation is paid for the "
                "selected candidate. Travel required.";
    return j;
}

// Creates the jobs table `path` (PLAVIK.DBF with PLAVIK.DBT) holding these jobs.
inline void write_jobs_table(const std::string& path, const std::vector<Job>& jobs) {
    NEW_APPEND(JOBS_NAMES, JOBS_TYPES, JOBS_WIDTHS, path);
    auto t = rt::Table::open(path);
    for (const Job& j : jobs) {
        t->append_blank();
        t->set("TITLE", rt::Value(j.title));
        t->set("AREA", rt::Value(j.area));
        t->set("ANNOUNCENO", rt::Value(j.announceno));
        t->set("PHONE", rt::Value(j.phone));
        t->set("CONTACT", rt::Value(j.contact));
        for (int i = 0; i < 5; ++i) t->set("ADDR" + std::to_string(i + 1), rt::Value(j.addr[i]));
        if (!j.remarks.empty()) t->set("REMARKS", rt::Value(j.remarks));
        t->set("MARKED", rt::Value(j.marked));
        t->set("MGMT", rt::Value(j.mgmt));
        t->set("GRADE1", rt::Value(j.grade1));
        t->set("GRADE2", rt::Value(j.grade2));
        t->set("NO_JOBS", rt::Value(j.no_jobs));
        t->set("ORDER", rt::Value(j.order));
        t->set("DATE1", rt::Value(j.date1));
        t->set("DATE2", rt::Value(j.date2));
    }
    t->flush();
}

// A backend that keeps row 23 (its text, and the colour it starts in) each
// time the screen is painted.
class PaintRecorder : public rt::HeadlessBackend {
public:
    void present(const rt::Screen& s) override {
        painted23.push_back(s.text(23));
        painted23_attr.push_back(s.at(23, 0).attr);
        rt::HeadlessBackend::present(s);
    }
    // The colour row 23 was painted in with this text; 0 when it never was.
    rt::Attr painted_in(const std::string& text) const {
        for (size_t i = 0; i < painted23.size(); ++i)
            if (rt::rtrim(painted23[i]) == text) return painted23_attr[i];
        return 0;
    }
    std::vector<std::string> painted23;
    std::vector<rt::Attr> painted23_attr;
};

class JobsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto b = std::make_unique<PaintRecorder>();
        recorder_ = b.get();
        hb_ = b.get();
        hb_->set_today(rt::Date::from_ymd(2026, 12, 23));
        rt::runtime().install(std::move(b));
        rt::set_key(SNAP, [this] { snaps.push_back(take_snapshot()); });   // the new run time has no keys
        // The entry and menu behaviour the program sets at start-up.
        rt::runtime().set.confirm = true;
        rt::runtime().set.wrap = true;
        rt::printer_close();
        setenv("PLAVIK_PRINTER", (dir() + "/printer.out").c_str(), 1);
    }
    void TearDown() override {
        rt::printer_close();
        unsetenv("PLAVIK_PRINTER");
        AppTest::TearDown();
    }

    // The jobs table holding these jobs, open in work area 1 as "PLAVIK",
    // on its first record, with M_MAXREC and M_MARKED counted.
    void make_table(const std::vector<Job>& jobs) {
        write_jobs_table("PLAVIK.DBF", jobs);
        rt::runtime().areas.select(1);
        rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
        globals().M_MAXREC = jobs.size();
        long marked = 0;
        for (const Job& j : jobs) marked += j.marked;
        globals().M_MARKED = marked;
        jobs_table().go_top();
    }

    // n plain jobs: TITLE "JOB k", the given ones marked.
    void make_plain(int n, const std::vector<int>& marked = {}) {
        std::vector<Job> jobs(static_cast<size_t>(n));
        for (int k = 1; k <= n; ++k) jobs[size_t(k - 1)].title = "JOB " + std::to_string(k);
        for (int k : marked) jobs[size_t(k - 1)].marked = true;
        make_table(jobs);
    }

    // A selection as a criterion leaves it: the filter, the matching jobs
    // numbered 1.. in ORDER, M_SELECTED, the first of them current.
    void select(const std::string& filter) {
        rt::Table& t = jobs_table();
        globals().M_FILT = filter;
        t.set_filter(filter);
        long n = 0;
        for (t.go_top(); !t.eof(); t.skip()) t.set("ORDER", rt::Value(++n));
        globals().M_SELECTED = n;
        t.go_top();
        t.flush();
    }

    static rt::Table& jobs_table() { return *rt::runtime().areas.area(1); }

    std::string printed() {
        rt::printer_close();
        return read_file("printer.out");
    }

    // Runs a python snippet over dbfread with PLAVIK.DBF as argv[1].
    std::string python(const std::string& code) {
        write_file("read.py", code);
        return command_output("cd '" + dir() + "' && /usr/bin/python3 read.py PLAVIK.DBF");
    }
    // The MARKED column as read by dbfread: one Y or N per record.
    std::string marks_on_disk() {
        return python("import sys, dbfread\n"
                      "t = dbfread.DBF(sys.argv[1], encoding='cp437')\n"
                      "print(''.join('Y' if r['MARKED'] else 'N' for r in t), end='')\n");
    }

    static rt::Attr norm() { return rt::parse_colors(M_NORM).standard; }
    static rt::Attr inv() { return rt::parse_colors(M_INV).standard; }
    static rt::Attr flash() { return rt::parse_colors(M_FLASH).standard; }
    static rt::Attr flash2() { return rt::parse_colors(M_FLASH2).standard; }

    PaintRecorder* recorder_ = nullptr;
};

}  // namespace plavik::test
