// The print menu's fixture: PRINT run on the scripted keys, the record
// numbers of the jobs printed in full, six jobs to print.
#pragma once
#include <regex>
#include <string>
#include <vector>

#include "browse/jobs_fixture.h"
#include "print/print.h"

namespace plavik::test {

class PrintMenu : public JobsTest {
protected:
    bool print() { return until_script_ends([] { PRINT(); }); }
    // The record numbers of the jobs printed in full format, in order.
    std::vector<long> printed_jobs() {
        const std::string out = printed();
        std::vector<long> recs;
        static const std::regex recno("RECNO: +([0-9]+)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), recno); it != std::sregex_iterator(); ++it)
            recs.push_back(std::stol((*it)[1]));
        return recs;
    }
    // Six jobs, 2 and 5 marked, GRADE1 1 on jobs 1 to 3.
    void make_six() {
        std::vector<Job> jobs(6);
        for (int k = 1; k <= 6; ++k) jobs[size_t(k - 1)].title = "JOB " + std::to_string(k);
        jobs[1].marked = jobs[4].marked = true;
        jobs[0].grade1 = jobs[1].grade1 = jobs[2].grade1 = 1;
        make_table(jobs);
    }
};

}  // namespace plavik::test
