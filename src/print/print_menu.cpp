// The print menu: which jobs, which layout, and the runs that print them.
#include "base/globals.h"
#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "print/print.h"
#include "platform/io/printer.h"
#include "platform/ui/entry.h"
#include "platform/ui/menu.h"

namespace plavik {

namespace {

enum Choice { ALL = 1, MARKED, SELECTED, CURRENT, QUIT };

constexpr int FORMAT_ROW = 20;

void draw_menu() {
    rt::Screen& s = rt::runtime().screen;
    COPYRIGHT();
    s.box(6, 15, 18, 52, rt::Frame::Double);
    s.say(6, 21, "\xb9 PRINT WHICH JOBS \xcc");
    rt::prompt(8, 17, "All jobs in the registry");
    rt::prompt(10, 17, "Marked jobs only");
    rt::prompt(12, 17, "Currently selected jobs");
    rt::prompt(14, 17, "Just the current job");
    rt::prompt(16, 17, "Quit to Main Menu");
}

// "F", "C", or a blank when the user wants neither.
char ask_format() {
    rt::Screen& s = rt::runtime().screen;
    std::string M_ANS2 = " ";
    s.say(FORMAT_ROW, 0, "Full or Callsheet format (F/C)?");
    rt::get(FORMAT_ROW, 32, M_ANS2, "!").accepts("FC ");
    MYREAD();
    s.clear_region(FORMAT_ROW, 0, FORMAT_ROW, rt::COLS - 1);
    return M_ANS2[0];
}

// Made for every job of a run: its room is kept.
const std::string& printing_message(const rt::Table& jobs) {
    static std::string s;
    s.assign("Printing job #").append(whole_number(double(jobs.recno()))).append(". Hit any key to abort...");
    return s;
}

// A key with a positive code waiting stops the printing; it is taken.
bool stop_key() { return rt::inkey() > 0; }

// The record, the filter of the criterion (when the run replaced it) and row
// 23 put back after a run, however it ends.
class AfterRun {
public:
    AfterRun(rt::Table& jobs, bool filter_replaced)
        : jobs_(jobs), here_(jobs.recno()), filter_replaced_(filter_replaced),
          row23_(rt::runtime().screen.save(MSG_ROW, 0, MSG_ROW, rt::COLS - 1)) {}
    ~AfterRun() {
        try {
            if (filter_replaced_) restore_filter(jobs_, globals().M_FILT);
            jobs_.go(here_);
        } catch (...) {
            // Already on the way out with an error of its own.
        }
        rt::runtime().screen.restore(row23_);
    }
    AfterRun(const AfterRun&) = delete;
    AfterRun& operator=(const AfterRun&) = delete;

private:
    rt::Table& jobs_;
    long here_;
    bool filter_replaced_;
    rt::Region row23_;
};

void print_run(Choice which, char format) {
    rt::Table& jobs = jobs_table();
    {
        AfterRun after(jobs, which != SELECTED);
        rt::runtime().screen.clear_region(MSG_ROW, 0, MSG_ROW, rt::COLS - 1);
        if (which == ALL) jobs.set_filter("");
        if (which == MARKED) jobs.set_filter("MARKED");
        for (jobs.go_top(); !jobs.eof(); jobs.skip()) {
            LINE23(printing_message(jobs), M_FLASH2);
            if (stop_key()) break;
            PRINT_ONE(rt::prow() + 2, format);
        }
        rt::print_flush();
    }
    DUMMY();
}

void print_current(char format) {
    rt::Table& jobs = jobs_table();
    {
        AfterRun after(jobs, false);
        LINE23(printing_message(jobs), M_FLASH2);
        if (!stop_key()) {
            PRINT_ONE(rt::prow() + 2, format);
            rt::print_flush();
        }
    }
    DUMMY();
}

}  // namespace

void PRINT() {
    name_printer();
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_NORM);
    s.clear();
    int M_ANS = 0;
    for (;;) {
        draw_menu();
        M_ANS = rt::menu_to(M_ANS);
        if (M_ANS == QUIT) return;
        if (M_ANS == 0) continue;
        const char format = ask_format();
        if (format == ' ') continue;
        if (M_ANS == CURRENT) print_current(format);
        else print_run(Choice(M_ANS), format);
    }
}

}  // namespace plavik
