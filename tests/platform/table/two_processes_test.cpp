// Two processes on one table: the one that opens it second is refused
// while the first holds it, changes nothing, and opens it once the first
// has closed it or died.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "support/crash_points.h"
#include "support/temp_dir.h"

namespace {

using rt::Table;
using rt::TableError;
using rt::Value;

const std::vector<rt::FieldDef> FIELDS = {{"N", 'N', 6, 0}, {"TITLE", 'C', 20, 0}, {"REMARKS", 'M', 10, 0}};

class TwoProcesses : public plavik::test::TempDirTest {
protected:
    static void append(Table& t, int n) {
        t.append_blank();
        t.set("N", Value(n));
        t.set("TITLE", Value("JOB " + std::to_string(n)));
        t.set("REMARKS", Value("remark " + std::to_string(n)));
        t.commit();
    }
    // In a child process: 0 when opening is refused as in use, and
    // inspecting says so too; 1 when it opened, 2 for any other error.
    static int refused_elsewhere() {
        return plavik::test::exit_of_child([] {
            const rt::TableInspection seen = Table::inspect("T");
            if (!seen.in_use || seen.outcome != rt::TableInspection::Outcome::CannotOpen) _exit(2);
            try {
                Table::open("T");
                _exit(1);
            } catch (const TableError& e) {
                _exit(e.in_use() && e.open_failure() && std::string(e.what()) == "T.DBF is in use by another program."
                          ? 0
                          : 2);
            }
        });
    }
};

// A table whose header says 5 records but holds 3 (put right in memory by
// the first open): the other process must not judge itself alone and cut
// the file under the first one's mapping.
TEST_F(TwoProcesses, TheSecondIsRefusedAndCutsNothingUnderTheFirst) {
    Table::create("T", FIELDS);
    {
        auto t = Table::open("T");
        for (int i = 1; i <= 3; ++i) append(*t, i);
    }
    std::string dbf = slurp("T.DBF");
    dbf[4] = 5;
    put("T.DBF", dbf);

    auto a = Table::open("T");
    ASSERT_EQ(a->reccount(), 3);
    EXPECT_EQ(a->repairs().stated_count, 5);
    append(*a, 4);   // through the window grown ahead: the file is longer than its records now
    a->sync();       // and the growth ahead has ended: the file stays as it is until the next append
    const std::string held_dbf = slurp("T.DBF"), held_dbt = slurp("T.DBT");
    EXPECT_EQ(refused_elsewhere(), 0);
    EXPECT_EQ(slurp("T.DBF"), held_dbf);
    EXPECT_EQ(slurp("T.DBT"), held_dbt);

    for (int i = 5; i <= 205; ++i) append(*a, i);
    a.reset();

    // Once the first has closed it, the other opens it and finds every record whole.
    EXPECT_EQ(plavik::test::exit_of_child([] {
        auto t = Table::open("T");
        if (t->reccount() != 205 || t->repairs().any()) _exit(1);
        for (long n = 1; n <= 205; ++n) {
            t->go(n);
            if (t->get("N").number() != double(n) || t->get("REMARKS").text() != "remark " + std::to_string(n))
                _exit(2);
        }
    }), 0);
}

// The lock goes with the process that held it, however it ended.
TEST_F(TwoProcesses, AKilledHolderLeavesTheTableFree) {
    Table::create("T", FIELDS);
    ASSERT_TRUE(plavik::test::killed_when([] { return access("HELD", F_OK) == 0; }, [] {
        auto t = Table::open("T");
        append(*t, 1);
        put("HELD", "");
        for (;;) pause();
    }));
    EXPECT_FALSE(Table::inspect("T").in_use);
    auto t = Table::open("T");
    EXPECT_EQ(t->reccount(), 1);
}

// A forked child shares its parent's open table (and lock): its copy
// closing leaves the parent holding it.
TEST_F(TwoProcesses, AForkedCopyClosingKeepsTheParentsLock) {
    Table::create("T", FIELDS);
    auto t = Table::open("T");
    EXPECT_EQ(plavik::test::exit_of_child([&] { t.reset(); }), 0);
    EXPECT_EQ(refused_elsewhere(), 0);
    append(*t, 1);
    t.reset();
    EXPECT_EQ(Table::open("T")->reccount(), 1);
}

// A table held shared until written (the settings, the help texts): many
// read it at once; one that writes holds it alone from its first change to
// its next flush, and is refused while another holds it.
TEST_F(TwoProcesses, ASharedTableIsWrittenByOneWhenNoOtherHoldsIt) {
    Table::create("T", FIELDS);
    {
        auto t = Table::open("T");
        append(*t, 1);
    }
    const auto shared = Table::Hold::SharedUntilWritten;
    auto a = Table::open("T", shared);
    bool checked = false;
    ASSERT_TRUE(plavik::test::killed_when(
        [&] {
            if (access("HELD", F_OK) != 0) return false;
            // Another process reads it too: a change here is refused, and
            // the record is as it was.
            a->go(1);
            try {
                a->set("TITLE", Value("CHANGED"));
                ADD_FAILURE() << "written while another holds it";
            } catch (const TableError& e) {
                EXPECT_TRUE(e.in_use()) << e.what();
            }
            EXPECT_EQ(a->get("TITLE").text().substr(0, 5), "JOB 1");
            checked = true;
            return true;
        },
        [shared] {
            auto b = Table::open("T", shared);
            put("HELD", "");
            for (;;) pause();
        }));
    ASSERT_TRUE(checked);
    // Alone now: the change goes through, and while it is not yet flushed
    // the table is held alone.
    a->go(1);
    a->set("TITLE", Value("CHANGED"));
    EXPECT_EQ(plavik::test::exit_of_child([shared] {
        try {
            Table::open("T", shared);
            _exit(1);
        } catch (const TableError& e) {
            _exit(e.in_use() ? 0 : 2);
        }
    }), 0);
    a->sync();
    // Shared again: another may read it (and inspect it), but not hold it alone.
    EXPECT_EQ(plavik::test::exit_of_child([shared] {
        auto b = Table::open("T", shared);
        b->go(1);
        if (b->get("TITLE").text().substr(0, 7) != "CHANGED") _exit(1);
        if (Table::inspect("T").outcome != rt::TableInspection::Outcome::Sound) _exit(2);
        try {
            b.reset();
            Table::open("T");
            _exit(3);
        } catch (const TableError& e) {
            _exit(e.in_use() ? 0 : 4);
        }
    }), 0);
}

}  // namespace
