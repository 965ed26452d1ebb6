// The jobs table: opening, field positions, marked count, filter; and whole numbers as text.
#include "data/jobs_table.h"

#include <array>
#include <charconv>
#include <cmath>

#include "base/globals.h"
#include "base/retry.h"
#include "data/tables.h"
#include "platform/io/files.h"
#include "platform/overlay/held_region.h"
#include "platform/table/workareas.h"

namespace plavik {

namespace {

// Opens the jobs table, creating it when it is missing, and reaches its fields by JobField instead
// of by name. positions() turns the names into column positions once per table and keeps them for
// the run, and the job_ functions go through it. recount_marked() takes the filter off, so a
// caller working under a criterion calls restore_filter() afterwards.
constexpr const char* NAMES[] = {"MARKED", "TITLE", "AREA",  "MGMT",  "GRADE1",  "GRADE2",  "ANNOUNCENO",
                                 "NO_JOBS", "DATE1", "DATE2", "ADDR1", "ADDR2",   "ADDR3",   "ADDR4",
                                 "ADDR5",  "PHONE", "CONTACT", "REMARKS", "ORDER"};
constexpr size_t COUNT = sizeof NAMES / sizeof NAMES[0];
// Checks the number of names only. Their order must follow JobField too, since its value is the
// index here: TITLE is 1 in both.
static_assert(COUNT == JOB_FIELDS);

// The positions for the table last asked about.
struct Positions {
    const rt::Table* table = nullptr;
    std::string path;
    std::array<int, COUNT> index{};
};

const Positions& positions(rt::Table& jobs) {
    Positions& p = run_local<Positions>();
    // The path is compared as well as the address, since a table opened later may sit where a
    // closed one was.
    if (p.table != &jobs || p.path != jobs.path()) {
        for (size_t i = 0; i < COUNT; ++i) {
            p.index[i] = jobs.field_index(NAMES[i]);
            if (p.index[i] < 0) throw rt::TableError(jobs.path() + ": no field " + NAMES[i]);
        }
        p.table = &jobs;
        p.path = jobs.path();
    }
    return p;
}

}  // namespace

rt::Table& jobs_table() { return table_in_area(JOBS_AREA, "jobs"); }

rt::Table& open_jobs_table() {
    rt::WorkAreas& a = rt::runtime().areas;
    a.select(JOBS_AREA);
    if (!a.current()) {
        if (!rt::file_exists("plavik.dbf")) with_retry([] { create_jobs(); });
        open_jobs();
    }
    return *a.current();
}

long count_marked(rt::Table& jobs) {
    const int f = jobs.field_index("MARKED");
    // Unlike positions(), a table without MARKED is no error here and counts as 0.
    return f < 0 ? 0 : jobs.count_true(f);
}

void recount_marked(rt::Table& jobs) {
    jobs.set_filter("");
    globals().M_MARKED = count_marked(jobs);
}

void restore_filter(rt::Table& jobs, const std::string& filt) {
    jobs.set_filter("");
    if (filt.empty()) return;
    jobs.set_filter(filt);
    // The record current before may not meet the new filter.
    jobs.go_top();
}

int job_index(rt::Table& jobs, JobField f) { return positions(jobs).index[size_t(f)]; }

const std::array<int, JOB_FIELDS>& job_indexes(rt::Table& jobs) { return positions(jobs).index; }

rt::Value job_get(rt::Table& jobs, JobField f) { return jobs.get(job_index(jobs, f)); }

void job_set(rt::Table& jobs, JobField f, const rt::Value& v) { jobs.set(job_index(jobs, f), v); }

std::string whole_number(double n, int width) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::llround(n)));
    std::string digits(buf, ec == std::errc() ? end : buf);
    if (width <= 0) return digits;
    // The sign takes a column too: -123 in width 3 gives "***", while 41.5 in width 5 is rounded
    // to 42 and gets three blanks before it.
    if (int(digits.size()) > width) return std::string(size_t(width), '*');
    return std::string(size_t(width) - digits.size(), ' ') + digits;
}

}  // namespace plavik
