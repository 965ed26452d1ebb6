// The criterion's filter put back, and the marked jobs counted.
#include "browse/selection.h"

#include "app/globals.h"
#include "data/jobs_table.h"

namespace plavik {

void restore_filter(rt::Table& jobs) {
    jobs.set_filter("");
    if (G().M_FILT.empty()) return;
    jobs.set_filter(G().M_FILT);
    jobs.go_top();
}

void recount_marked(rt::Table& jobs) {
    jobs.set_filter("MARKED");
    G().M_MARKED = jobs.count();
    jobs.set_filter("");
}

void show_marked(rt::Table& jobs) {
    rt::Screen& s = rt::R().screen;
    s.say(0, 34, job_get(jobs, JobField::MARKED).logical() ? "Y" : "N", rt::parse_colors(M_INV).standard);
}

}  // namespace plavik
