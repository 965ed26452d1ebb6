// Marking and printing from inside the browser's waits (F3, F2, F4): each
// keeps the record, row 23 and the cursor, so the interrupted wait goes on;
// and the current job's mark shown.
#include "base/globals.h"
#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "browse/browse.h"
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "print/print.h"
#include "platform/io/printer.h"

namespace plavik {

namespace {

void mark_selection(bool on) {
    rt::Table& jobs = jobs_table();
    const long here = jobs.recno();
    MessageLineGuard kept;
    // Each message is painted at once: on a long table the user sees what
    // is going on while the jobs are counted and marked.
    auto say = [&](const std::string& text) {
        LINE23(text, M_FLASH2);
        rt::refresh();
    };
    if (on) {
        say("Marking all currently selected jobs.");
        say("Marking " + N2C(rt::Value(jobs.count())) + " jobs.");
    } else {
        say("Unmarking all currently selected jobs.");
    }
    jobs.replace_all("MARKED", rt::Value(on));
    recount_marked(jobs);
    restore_filter(jobs, globals().M_FILT);
    jobs.go(here);
    jobs.sync();   // the marks on the disk before the screen says so
    show_marked(jobs);
    DUMMY();
}

}  // namespace

void show_marked(rt::Table& jobs) {
    rt::Screen& s = rt::runtime().screen;
    s.say(0, 34, job_get(jobs, JobField::MARKED).logical() ? "Y" : "N", rt::parse_colors(M_INV).standard);
}

void MARK() { mark_selection(true); }
void UNMARK() { mark_selection(false); }

void TEST() {
    MessageLineGuard kept;
    LINE23("Printing...", M_FLASH2);
    rt::refresh();
    name_printer();
    PRINT_ONE(rt::prow() + 2, 'F');
    rt::print_flush();
}

}  // namespace plavik
