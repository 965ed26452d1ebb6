// The jobs table's one way in: opening or creating it, the fields by
// position, the marked jobs counted and the criterion's filter put back.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "base/globals.h"
#include "data/jobs_table.h"
#include "data/tables.h"
#include "platform/io/files.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

using JobsTable = AppTest;

// Asking for the table before it is open throws. Opening it makes the table and its memo file, and
// selects its work area.
TEST_F(JobsTable, OpeningCreatesAMissingTableAndFindsAnOpenOne) {
    EXPECT_THROW(jobs_table(), rt::TableError);
    // With another area selected first, the check below shows that open_jobs_table() itself
    // switches to JOBS_AREA.
    rt::runtime().areas.select(SETTINGS_AREA);
    rt::Table& t = open_jobs_table();
    EXPECT_TRUE(rt::file_exists("plavik.dbf"));
    EXPECT_TRUE(rt::file_exists("plavik.dbt"));
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
    EXPECT_EQ(t.reccount(), 0);
    EXPECT_EQ(&jobs_table(), &t);

    // The blank record is a marker: a table made afresh would count 0 again, not 1.
    t.append_blank();
    t.flush();
    rt::runtime().areas.select(SETTINGS_AREA);
    EXPECT_EQ(&open_jobs_table(), &t) << "an open table is not opened again";
    EXPECT_EQ(t.reccount(), 1);
}

TEST_F(JobsTable, AnExistingTableIsOpenedNotMadeAgain) {
    make_jobs(3, 1);
    EXPECT_EQ(open_jobs_table().reccount(), 3);
}

TEST_F(JobsTable, FieldsByTheirPlace) {
    make_jobs(2, 1);
    rt::Table& t = open_jobs_table();
    t.go(2);
    EXPECT_EQ(rt::rtrim(job_get(t, JobField::TITLE).text()), "JOB NUMBER 2");
    EXPECT_FALSE(job_get(t, JobField::MARKED).logical());
    job_set(t, JobField::ADDR3, rt::Value("DENVER"));
    EXPECT_EQ(rt::rtrim(t.get("ADDR3").text()), "DENVER");
    // Address fields count from 1, so 3 gives ADDR3.
    EXPECT_EQ(job_index(t, address_field(3)), t.field_index("ADDR3"));
    EXPECT_EQ(job_index(t, JobField::ORDER), t.field_index("ORDER"));
}

TEST_F(JobsTable, MarkedJobsAreCountedWhateverTheFilterAndTheFilterComesBack) {
    make_jobs(5, 3);
    rt::Table& t = open_jobs_table();
    // Jobs 1 to 3 are the marked ones, so this filter lets through only an unmarked job: a count
    // that kept to it would give 0, not 3.
    t.set_filter("TITLE = 'JOB NUMBER 5'");
    EXPECT_EQ(count_marked(t), 3);
    EXPECT_EQ(t.filter(), "TITLE = 'JOB NUMBER 5'") << "counting leaves the filter be";

    // Unlike count_marked(), this stores the count in M_MARKED and leaves the table unfiltered.
    recount_marked(t);
    EXPECT_EQ(globals().M_MARKED, 3);
    EXPECT_EQ(t.filter(), "");

    restore_filter(t, "");
    EXPECT_EQ(t.filter(), "");
    // Job 1 is marked, so the next filter hides it: record 4 is reached only if restore_filter()
    // moves the table.
    t.go(1);
    restore_filter(t, ".not.marked");
    EXPECT_EQ(t.filter(), ".not.marked");
    EXPECT_EQ(t.recno(), 4) << "on the first job of the selection";
}

}  // namespace
}  // namespace plavik::test
