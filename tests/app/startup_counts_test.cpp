// Start-up on tables whose header counts fewer records than they hold, or
// whose records do not lie where the header says: nothing is thrown away,
// no file is shortened or rewritten by the start.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "platform/io/files.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

void put_u32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

using StartupCounts = StartupTest;

TEST_F(StartupCounts, AJobsCountBelowTheRecordsLosesNoJob) {
    make_jobs(5, 2);
    rt::runtime().areas.close_all();
    const std::string good = read_file("PLAVIK.DBF"), dbt = read_file("PLAVIK.DBT");
    for (uint32_t count : {0u, 1u, 4u}) {
        std::string bad = good;
        put_u32(bad, 4, count);
        write_file("PLAVIK.DBF", bad);
        restart();
        keys().script(" ");
        EXPECT_TRUE(start()) << count;
        EXPECT_EQ(globals().M_MAXREC, 5) << count << "\n" << dump();
        EXPECT_EQ(globals().M_MARKED, 2) << count;
        EXPECT_EQ(rt::rtrim(row(23)), "Hit any key to continue...") << count << "\n" << dump();
        rt::runtime().areas.close_all();
        EXPECT_EQ(read_file("PLAVIK.DBF"), bad) << count;
        EXPECT_EQ(read_file("PLAVIK.DBT"), dbt) << count;
        EXPECT_FALSE(rt::file_exists("PLAVIK01.DBF")) << count;
    }
}

TEST_F(StartupCounts, ASettingsCountOfNoneKeepsTheSettings) {
    create_settings();
    {
        auto t = rt::Table::open("PLAVIK.INI");
        t->set("BAUD", rt::Value(9600));
    }
    std::string ini = read_file("PLAVIK.INI");
    put_u32(ini, 4, 0);
    write_file("PLAVIK.INI", ini);
    keys().script("N");
    EXPECT_TRUE(start());
    ASSERT_NE(rt::runtime().areas.area(3), nullptr);
    EXPECT_EQ(rt::runtime().areas.area(3)->get("BAUD").number(), 9600);
    rt::runtime().areas.close_all();
    EXPECT_FALSE(rt::file_exists("PLAVIK01.INI"));
    EXPECT_EQ(read_file("PLAVIK.INI"), ini);
}

TEST_F(StartupCounts, AHelpCountOfNoneKeepsEveryTopic) {
    make_help(10);
    std::string dbf = read_file("PLVHLP.DBF");
    const std::string dbt = read_file("PLVHLP.DBT");
    put_u32(dbf, 4, 0);
    write_file("PLVHLP.DBF", dbf);
    keys().script("N");
    EXPECT_TRUE(start());
    rt::Table* help = rt::runtime().areas.area(2);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->reccount(), 10);
    help->go(7);
    EXPECT_EQ(help->get("TEXT").text(), "Help topic 7");
    rt::runtime().areas.close_all();
    EXPECT_EQ(read_file("PLVHLP.DBF"), dbf);
    EXPECT_EQ(read_file("PLVHLP.DBT"), dbt);
}

// A header length one byte past its fields would shift every record by a
// byte, and the next write would land across two records: the table is
// kept aside whole, and the program starts as on a first run.
TEST_F(StartupCounts, RecordsThatDoNotLieWhereTheHeaderSaysAreKeptAside) {
    make_jobs(5, 2);
    rt::runtime().areas.close_all();
    std::string bad = read_file("PLAVIK.DBF");
    const std::string dbt = read_file("PLAVIK.DBT");
    const unsigned len = uint8_t(bad[8]) | uint8_t(bad[9]) << 8;
    bad[8] = char((len + 1) & 0xFF);
    bad[9] = char((len + 1) >> 8);
    write_file("PLAVIK.DBF", bad);
    EXPECT_TRUE(start());
    EXPECT_EQ(rt::rtrim(row(23)), "Jobs table damaged: kept as PLAVIK01.DBF/.DBT.  Hit any key to continue...")
        << dump();
    rt::runtime().areas.close_all();
    EXPECT_EQ(read_file("PLAVIK01.DBF"), bad);
    EXPECT_EQ(read_file("PLAVIK01.DBT"), dbt);
}

}  // namespace
}  // namespace plavik::test
