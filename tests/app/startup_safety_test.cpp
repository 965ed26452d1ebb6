// Start-up when the disk is full, when files are damaged or left over, and
// when names differ only in case: nothing is lost, and the next start works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/globals.h"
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

}  // namespace
}  // namespace plavik::test
