// The browser: the OPTIONS menu over the detail screen, paging within the
// selection, Goto by a job's number, and marking one job.
#include <algorithm>

#include "base/globals.h"
#include "base/message_line.h"
#include "browse/browse.h"
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "platform/ui/entry.h"
#include "platform/ui/menu.h"

namespace plavik {

namespace {

enum Option { NEXT = 1, PREVIOUS, GOTO, MARK_ONE, QUIT };

constexpr long ORDER_MAX = 9999;   // the four digits of ORDER and of the Goto field

// F2, F3 and F4 bound to the browser's procedures while it runs; whatever
// they did before comes back when it ends, however it ends.
class BrowserKeys {
public:
    BrowserKeys() {
        for (int i = 0; i < 3; ++i) {
            before_[i] = rt::get_key(KEYS[i]);
            rt::set_key(KEYS[i], PROCS[i]);
        }
    }
    ~BrowserKeys() {
        for (int i = 0; i < 3; ++i) rt::set_key(KEYS[i], before_[i]);
    }
    BrowserKeys(const BrowserKeys&) = delete;
    BrowserKeys& operator=(const BrowserKeys&) = delete;

private:
    static constexpr int KEYS[3] = {rt::K::F2, rt::K::F3, rt::K::F4};
    static constexpr void (*PROCS[3])() = {UNMARK, MARK, TEST};
    rt::HotKey before_[3];
};

void draw_options() {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_NORM);
    s.clear_region(11, 48, 17, 64);
    s.box(11, 48, 17, 64, rt::Frame::Double);
    s.say(11, 50, "\x10", rt::parse_colors(M_FLASH).standard);
    s.say(11, 51, "OPTIONS");
    rt::prompt(12, 51, "Next");
    s.say(12, 66, "F1-Help");
    rt::prompt(13, 51, "Previous");
    s.say(13, 66, "F2-Unmark all");
    rt::prompt(14, 51, "Goto");
    s.say(14, 66, "F3-Mark all");
    rt::prompt(15, 51, "Mark/unmark");
    s.say(15, 66, "F4-Print");
    rt::prompt(16, 51, "Quit");
}

void next_job(rt::Table& jobs) {
    jobs.skip(1);
    if (jobs.eof()) {
        jobs.skip(-1);
        DUMMY();
    }
}

void previous_job(rt::Table& jobs) {
    jobs.skip(-1);
    if (jobs.bof()) DUMMY();
}

// The first job of the selection whose ORDER is n; the end of the table
// when none is.
void find_order(rt::Table& jobs, long n) {
    const int order = job_index(jobs, JobField::ORDER);
    for (jobs.go_top(); !jobs.eof(); jobs.skip())
        if (long(jobs.get(order).number()) == n) return;
}

// Until a criterion has been applied the selection is the whole table in
// record order, and a job's number is its record number. ORDER has four
// digits: jobs numbered past 9,999 hold 0 there and are reached by paging.
void goto_job(rt::Table& jobs) {
    rt::Screen& s = rt::runtime().screen;
    const Globals& g = globals();
    const bool numbered = g.M_SELECTED.has_value();
    double number = numbered ? job_get(jobs, JobField::ORDER).number() : double(jobs.recno());
    const double highest = double(std::min(numbered ? *g.M_SELECTED : jobs.reccount(), ORDER_MAX));
    s.clear_region(0, 0, 0, 43);
    s.say(0, 0, "Pls enter record?");
    rt::get(0, 18, number, "9999").range(1, highest);
    if (MYREAD() == rt::K::ESC) return;
    if (numbered) find_order(jobs, long(number));
    else jobs.go(long(number));
}

// Inverts the current job's mark; the phantom record past the end has none.
void toggle_mark(rt::Table& jobs) {
    if (jobs.eof()) return;
    const bool on = !job_get(jobs, JobField::MARKED).logical();
    job_set(jobs, JobField::MARKED, rt::Value(on));
    jobs.flush();
    globals().M_MARKED += on ? 1 : -1;
    show_marked(jobs);
}

}  // namespace

void VIEW() {
    rt::Table& jobs = jobs_table();
    VIEW_ONE();
    BrowserKeys keys;
    int choice = NEXT;
    for (;;) {
        draw_options();
        const int n = rt::menu_to(choice);
        if (n != 0) choice = n;
        switch (n) {
            case NEXT: next_job(jobs); break;
            case PREVIOUS: previous_job(jobs); break;
            case GOTO: goto_job(jobs); break;
            case MARK_ONE: toggle_mark(jobs); continue;
            case QUIT:
                jobs.sync();   // the single marks on the disk once the browser is left
                return;
            default: continue;   // Esc: the menu again
        }
        VIEW_ONE();
    }
}

}  // namespace plavik
