// Field positions of the jobs table, and whole numbers as text.
#include "data/jobs_table.h"

#include <array>
#include <charconv>
#include <cmath>

#include "app/globals.h"

namespace plavik {

namespace {

constexpr const char* NAMES[] = {"MARKED", "TITLE", "AREA",  "MGMT",  "GRADE1",  "GRADE2",  "ANNOUNCENO",
                                 "NO_JOBS", "DATE1", "DATE2", "ADDR1", "ADDR2",   "ADDR3",   "ADDR4",
                                 "ADDR5",  "PHONE", "CONTACT", "REMARKS", "ORDER"};
constexpr size_t COUNT = sizeof NAMES / sizeof NAMES[0];

// The positions for the table last asked about.
struct Positions {
    const rt::Table* table = nullptr;
    std::string path;
    std::array<int, COUNT> index{};
};

const Positions& positions(rt::Table& jobs) {
    Positions& p = run_local<Positions>();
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

rt::Value job_get(rt::Table& jobs, JobField f) { return jobs.get(positions(jobs).index[size_t(f)]); }

std::string whole_number(double n, int width) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(std::llround(n)));
    std::string digits(buf, ec == std::errc() ? end : buf);
    if (width <= 0) return digits;
    if (int(digits.size()) > width) return std::string(size_t(width), '*');
    return std::string(size_t(width) - digits.size(), ' ') + digits;
}

}  // namespace plavik
