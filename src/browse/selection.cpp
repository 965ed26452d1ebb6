// The current job's mark shown.
#include "browse/selection.h"

#include "app/globals.h"
#include "data/jobs_table.h"

namespace plavik {

void show_marked(rt::Table& jobs) {
    rt::Screen& s = rt::R().screen;
    s.say(0, 34, job_get(jobs, JobField::MARKED).logical() ? "Y" : "N", rt::parse_colors(M_INV).standard);
}

}  // namespace plavik
