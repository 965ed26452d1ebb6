#include "cli/jobs_access.h"

#include <vector>

#include "cli/commands.h"
#include "data/table_check.h"
#include "data/tables.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/table/table.h"
#include "platform/table/workareas.h"

namespace plavik::cli {

namespace {

CommandFailure failure_of(const rt::TableError& e) { return CommandFailure{e.what(), e.in_use() ? EXIT_IN_USE : EXIT_FAILED}; }

// Runs table work; a TableError becomes the command's failure.
template <class F>
auto or_fail(F&& work) {
    try {
        return work();
    } catch (const rt::TableError& e) {
        throw failure_of(e);
    }
}

void need_jobs_table() {
    if (!rt::file_exists("PLAVIK.DBF")) throw CommandFailure{"no jobs table (PLAVIK.DBF) in this directory"};
}

}  // namespace

std::unique_ptr<rt::Table> open_jobs_for_reading() {
    need_jobs_table();
    // A shared lock: other readers may hold it too, a writer may not.
    return or_fail([] { return rt::Table::open("PLAVIK.DBF", rt::Table::Hold::SharedUntilWritten); });
}

void open_jobs_in_area() {
    rt::WorkAreas& a = rt::runtime().areas;
    a.select(JOBS_AREA);
    need_jobs_table();
    or_fail([&] { a.use("PLAVIK.DBF", "PLAVIK"); });
}

void open_jobs_for_import() {
    rt::WorkAreas& a = rt::runtime().areas;
    a.select(JOBS_AREA);
    if (!rt::file_exists("PLAVIK.DBF")) {
        const std::string kept = or_fail([] { return create_jobs(); });
        if (!kept.empty()) tell("PLAVIK.DBT had no PLAVIK.DBF: kept as " + kept);
    }
    // Damage as a start sees it: a name that is no regular file, a table
    // the engine cannot read, a table of other fields.
    std::string damage = names_not_files({"PLAVIK.DBF", "PLAVIK.DBT"});
    if (damage.empty()) {
        try {
            a.use("PLAVIK.DBF", "PLAVIK");
            damage = wrong_fields(*a.current(), field_list(JOBS_NAMES, JOBS_TYPES, JOBS_WIDTHS));
            if (damage.empty()) return;
            damage = "PLAVIK.DBF: " + damage;
            a.close();
        } catch (const rt::TableError& e) {
            if (e.open_failure()) throw failure_of(e);
            damage = e.what();
        }
    }
    const std::string kept = or_fail([] { return keep_aside(std::vector<std::string>{"PLAVIK.DBF", "PLAVIK.DBT"}); });
    or_fail([] { return create_jobs(); });
    or_fail([&] { a.use("PLAVIK.DBF", "PLAVIK"); });
    const std::string memo = kept.substr(0, kept.size() - 4) + ".DBT";
    tell(damage + "; kept as " + kept + (rt::file_exists(memo) ? "/.DBT" : "") + ", a new jobs table made");
}

}  // namespace plavik::cli
