// The browser's fixture: VIEW run on the scripted keys, graded jobs, the
// record number shown and the tones.
#pragma once
#include <string>
#include <vector>

#include "browse/browse.h"
#include "jobs_fixture.h"

namespace plavik::test {

class View : public JobsTest {
protected:
    bool view() { return until_script_ends([] { VIEW(); }); }
    static long recno_shown(const ScreenSnapshot& s) { return std::stol(s.row(0).substr(73, 7)); }
    // Jobs 1..n with GRADE1 1 on the ones to be selected and 0 on the others.
    void make_graded(int n, const std::vector<int>& selected, const std::vector<int>& marked = {}) {
        std::vector<Job> jobs(static_cast<size_t>(n));
        for (int k = 1; k <= n; ++k) jobs[size_t(k - 1)].title = "JOB " + std::to_string(k);
        for (int k : selected) jobs[size_t(k - 1)].grade1 = 1;
        for (int k : marked) jobs[size_t(k - 1)].marked = true;
        make_table(jobs);
    }
    size_t tones() const { return hb_->tones().size(); }
};

}  // namespace plavik::test
