// Marking and printing from inside the browser's waits (F3, F2, F4): each
// keeps the record, row 23 and the cursor, so the interrupted wait goes on.
#include "app/globals.h"
#include "app/message_line.h"
#include "browse/browse.h"
#include "browse/selection.h"
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "print/print.h"

namespace plavik {

namespace {

constexpr int MSG_ROW = 23;

// Row 23 and the cursor, put back when the hot key's work is done.
class KeptMessageLine {
public:
    KeptMessageLine()
        : row_(rt::R().screen.save(MSG_ROW, 0, MSG_ROW, rt::COLS - 1)),
          crow_(rt::R().screen.row()), ccol_(rt::R().screen.col()) {}
    ~KeptMessageLine() {
        rt::R().screen.restore(row_);
        rt::R().screen.set_cursor(crow_, ccol_);
    }
    KeptMessageLine(const KeptMessageLine&) = delete;
    KeptMessageLine& operator=(const KeptMessageLine&) = delete;

private:
    rt::Region row_;
    int crow_, ccol_;
};

void mark_selection(bool on) {
    rt::Table& jobs = jobs_table();
    const long here = jobs.recno();
    KeptMessageLine kept;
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
    restore_filter(jobs);
    jobs.go(here);
    jobs.flush();
    show_marked(jobs);
    DUMMY();
}

}  // namespace

void MARK() { mark_selection(true); }
void UNMARK() { mark_selection(false); }

void TEST() {
    KeptMessageLine kept;
    LINE23("Printing...", M_FLASH2);
    rt::refresh();
    VIEW_ONE(rt::prow() + 2, 'F');
    rt::print_flush();
}

}  // namespace plavik
