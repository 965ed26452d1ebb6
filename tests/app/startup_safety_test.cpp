// Start-up when the disk is full, when files are damaged or left over, and
// when names differ only in case: nothing is lost, and the next start works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/globals.h"
#include "app/help.h"
#include "app/plavik.h"
#include "app_fixture.h"
#include "platform/core/errors.h"
#include "platform/platform.h"
#include "support/small_disk.h"

namespace plavik::test {
namespace {

const std::string QUESTION = "Would you like to create the jobs database (Y/N)?";

class StartupSafety : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        unsetenv("DEBUG");
    }
    bool start(const std::vector<std::string>& args = {}) {
        return until_script_ends([&] { PLAVIK(args); });
    }
    // A start that may end the program: true when it ended it.
    bool start_may_end(const std::vector<std::string>& args = {}) {
        try {
            start(args);
        } catch (const rt::ProgramEnd&) {
            rt::R().areas.close_all();
            return true;
        }
        rt::R().areas.close_all();
        return false;
    }
    static std::vector<std::string> files_here() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(".")) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(StartupSafety, AFullDiskAtTheFirstStartLeavesNothingThatBlocksTheNext) {
    for (int kb : {4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 80}) {
        const std::string where = dir_ + "/disk" + std::to_string(kb);
        SmallDisk disk(where, kb);
        if (!disk.available()) GTEST_SKIP() << disk.why_not();
        ASSERT_EQ(chdir(where.c_str()), 0);
        restart();
        keys().type("NNNN");   // whatever the first start asks
        start_may_end();
        for (const std::string& f : files_here())
            EXPECT_TRUE(f == "PLAVIK.INI" || f == "PLAVIK.DBF" || f == "PLAVIK.DBT") << kb << " KB: " << f;

        ASSERT_TRUE(disk.resize(8192));
        restart();
        EXPECT_TRUE(start()) << kb << " KB";
        EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << kb << " KB\n" << dump();
        rt::R().areas.close_all();
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
}

TEST_F(StartupSafety, AFullDiskIsToldOfTheSettingsFileNotOfItsTemporaryName) {
    bool told = false;
    for (int kb : {4, 8, 12}) {   // each runs out of space at another file
        const std::string where = dir_ + "/disk" + std::to_string(kb);
        SmallDisk disk(where, kb);
        if (!disk.available()) GTEST_SKIP() << disk.why_not();
        ASSERT_EQ(chdir(where.c_str()), 0);
        restart();
        keys().type("NNNN");
        start_may_end();
        const std::string error = rt::rtrim(row(0));
        EXPECT_EQ(error.find("IN$"), std::string::npos) << kb << " KB: " << error;
        told = told || error.find("PLAVIK.INI: No space left on device") != std::string::npos;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    EXPECT_TRUE(told) << "no size of disk failed on the settings table";
}

TEST_F(StartupSafety, AnOrphanMemoFileIsKeptAsideNeverReplaced) {
    rt::Table::create("OLD", {{"REMARKS", 'M', 10, 0}});
    {
        auto t = rt::Table::open("OLD");
        t->append_blank();
        t->set("REMARKS", rt::Value("notes worth keeping"));
    }
    ASSERT_TRUE(rt::file_rename("OLD.DBT", "PLAVIK.DBT"));
    ASSERT_TRUE(rt::file_delete("OLD.DBF"));
    const std::string memo = read_file("PLAVIK.DBT");
    write_file("PLAVIK01.DBT", "taken");   // the first free name is used
    EXPECT_TRUE(start());
    const std::string says = "PLAVIK.DBT had no PLAVIK.DBF: kept as PLAVIK02.DBT.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(read_file("PLAVIK02.DBT"), memo);
    EXPECT_EQ(read_file("PLAVIK01.DBT"), "taken");
    EXPECT_EQ(read_file("PLAVIK.DBT").size(), 512u);   // the new table's own memo file
    restart();
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
}

TEST_F(StartupSafety, ADamagedHelpTableLeavesTheProgramRunningWithoutHelp) {
    write_file("PLVHLP.DBF", "not a table at all, but not empty either: 0123456789");
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
    EXPECT_EQ(rt::R().areas.alias(2), "");
    EXPECT_THROW(HELP(), rt::ScriptExhausted);   // the message waits for a key
    const std::string says = "Sorry, no help -- PLVHLP.DBF is damaged.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(read_file("PLVHLP.DBF"), "not a table at all, but not empty either: 0123456789");
}

TEST_F(StartupSafety, ADamagedSettingsTableIsKeptAsideAndMadeAnew) {
    const std::string damaged = "PLAVIK.INI, damaged beyond reading";
    write_file("PLAVIK.INI", damaged);
    EXPECT_TRUE(start());
    const std::string says = "PLAVIK.INI was damaged: kept as PLAVIK01.INI, defaults set.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(read_file("PLAVIK01.INI"), damaged);
    rt::Table* settings = rt::R().areas.area(3);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->get("BAUD").number(), 2400);
    restart();
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
}

TEST_F(StartupSafety, TwoTablesDifferingOnlyInCaseGiveTheJobsAndTheDatesOfOnePair) {
    namespace fs = std::filesystem;
    make_jobs(3, 0);   // the lower-case pair: 3 jobs, stamps of 2001
    rt::R().areas.close_all();
    set_stamp("PLAVIK.DBT", 2001, 6, 1);
    set_stamp("PLAVIK.DBF", 2001, 6, 2);
    fs::rename("PLAVIK.DBF", "b.dbf");
    fs::rename("PLAVIK.DBT", "b.dbt");
    make_jobs(2, 0);   // the upper-case pair: 2 jobs, stamps of 1993
    rt::R().areas.close_all();
    set_stamp("PLAVIK.DBT", 1993, 3, 5);
    set_stamp("PLAVIK.DBF", 1993, 3, 8);
    fs::rename("b.dbf", "plavik.dbf");
    fs::rename("b.dbt", "plavik.dbt");
    restart();
    EXPECT_TRUE(start());
    EXPECT_EQ(G().M_MAXREC, 2);
    EXPECT_EQ(G().M_RDATE, rt::Date::from_ymd(1993, 3, 5));
    EXPECT_EQ(G().M_CDATE, rt::Date::from_ymd(1993, 3, 8));
}

}  // namespace
}  // namespace plavik::test
