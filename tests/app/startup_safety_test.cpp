// Start-up when the disk is full, when files are damaged or left over, and
// when names differ only in case: nothing is lost, and the next start works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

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
    // The help table the build made in its help/, beside the test programs
    // as beside the program.
    static std::string built_help(const std::string& name) {
        return slurp(std::string(PLAVIK_BINARY_DIR) + "/help/" + name);
    }
    static std::string slurp(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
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
        const std::vector<std::string> files = files_here();
        for (const std::string& f : files)
            EXPECT_TRUE(f == "PLAVIK.INI" || f == "PLAVIK.DBF" || f == "PLAVIK.DBT" || f == "PLVHLP.DBF" ||
                        f == "PLVHLP.DBT")
                << kb << " KB: " << f;
        // The help table is copied whole or not at all.
        const bool has_dbf = std::count(files.begin(), files.end(), "PLVHLP.DBF") > 0;
        EXPECT_EQ(std::count(files.begin(), files.end(), "PLVHLP.DBT") > 0, has_dbf) << kb << " KB";
        if (has_dbf) {
            EXPECT_TRUE(slurp("PLVHLP.DBF") == built_help("PLVHLP.DBF")) << kb << " KB";
            EXPECT_TRUE(slurp("PLVHLP.DBT") == built_help("PLVHLP.DBT")) << kb << " KB";
        }

        ASSERT_TRUE(disk.resize(8192));
        restart();
        EXPECT_TRUE(start()) << kb << " KB";
        EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << kb << " KB\n" << dump();
        rt::R().areas.close_all();
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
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

TEST_F(StartupSafety, ADirectoryWithoutHelpGetsACopyOfTheBuiltTableAndF1EditsOnlyTheCopy) {
    const std::string dbf = built_help("PLVHLP.DBF"), dbt = built_help("PLVHLP.DBT");
    ASSERT_FALSE(dbf.empty());
    ASSERT_FALSE(dbt.empty());
    keys().type("N");
    keys().press("Enter");
    keys().press("F1");
    snap();
    keys().type("My own words. ");
    keys().press("Ctrl-W");
    EXPECT_TRUE(start());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].rows[4].substr(4, 9), "MAIN MENU") << snaps[0].text();
    EXPECT_EQ(rt::rtrim(row(4).substr(4, 9)), "") << "the box is gone again\n" << dump();
    rt::R().areas.close_all();
    EXPECT_EQ(files_here(), (std::vector<std::string>{"PLAVIK.DBF", "PLAVIK.DBT", "PLAVIK.INI", "PLVHLP.DBF",
                                                      "PLVHLP.DBT"}));
    auto help = rt::Table::open("PLVHLP.DBF");
    help->go(1);
    EXPECT_EQ(help->get("TEXT").text().substr(0, 26), "My own words. \r\n\r\nMove the");
    EXPECT_TRUE(built_help("PLVHLP.DBF") == dbf);
    EXPECT_TRUE(built_help("PLVHLP.DBT") == dbt);
    EXPECT_FALSE(read_file("PLVHLP.DBT") == dbt);
}

TEST_F(StartupSafety, AHelpMemoFileWithoutItsTableIsKeptAsideBeforeTheCopy) {
    write_file("PLVHLP.DBT", "help texts whose table was lost");
    EXPECT_TRUE(start());
    EXPECT_EQ(read_file("PLVHLP01.DBT"), "help texts whose table was lost");
    EXPECT_TRUE(read_file("PLVHLP.DBT") == built_help("PLVHLP.DBT"));
    EXPECT_EQ(rt::R().areas.alias(2), "PLVHLP");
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
