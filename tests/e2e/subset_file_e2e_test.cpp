// The real binary in tmux at 80 x 25: a criterion built, looked at in the
// editor, saved as AUTOEXEC, in force again at the next start and after a
// new import of the registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "criterion_road.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

const char* const SENTENCE = "Find all the jobs where the lowest grade is greater than 9.";

// The load's screen and count, then the main menu with the sentence.
void expect_loaded(TmuxSession& s, long matched) {
    ASSERT_TRUE(s.wait_for("jobs match the selected criterion.  Hit any key to continue...", 60)) << dump(s);
    EXPECT_NE(s.pane().find("You have loaded the following selection criterion:"), std::string::npos) << dump(s);
    EXPECT_EQ(s.row(15).rfind(SENTENCE, 0), 0u) << dump(s);
    EXPECT_EQ(jobs_matching(s), matched);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("View Database")) << dump(s);
    EXPECT_EQ(s.row(19).rfind(SENTENCE, 0), 0u) << dump(s);
}

TEST(SubsetFileE2E, AutoexecIsInForceAtTheNextStartAndAfterAnImport) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = dir_with_sample("e2e-sub");
    long matched = -1;
    {
        TmuxSession s(dir, "wao.txt");
        ASSERT_NO_FATAL_FAILURE(enter_grade_above_9(s));
        // The editor on F2, and back to the entry menu with Esc.
        s.send_script("{F2}");
        ASSERT_TRUE(s.wait_for("Job criterion editor")) << dump(s);
        EXPECT_EQ(s.row(0).substr(78, 1), "1") << dump(s);
        EXPECT_NE(s.row(22).find("<DEL> deletes, <INS> inserts before, <ESC> when done"), std::string::npos)
            << dump(s);
        s.send_script("{Esc}");
        ASSERT_TRUE(s.wait_for("Quit to Subset Menu")) << dump(s);
        s.send_script("q");
        ASSERT_TRUE(s.wait_for("jobs match the selected criterion.  Hit any key to continue...", 20)) << dump(s);
        matched = jobs_matching(s);
        ASSERT_GT(matched, 0) << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("SUBSET MENU")) << dump(s);
        s.send_script("s");
        ASSERT_TRUE(s.wait_for("Save this condition (Y/N)?")) << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("(Use AUTOEXEC to auto-load)")) << dump(s);
        s.send_script("autoexec{Enter}");
        ASSERT_TRUE(s.wait_for("SUBSET MENU")) << dump(s);
        EXPECT_TRUE(fs::exists(fs::path(dir) / "AUTOEXEC.SUB"));
        EXPECT_TRUE(fs::exists(fs::path(dir) / "PLAVIK.TXT"));
        s.send_script("q");
        ASSERT_TRUE(s.wait_for("View Database")) << dump(s);
        quit_program(s);
    }
    EXPECT_EQ(fs::file_size(fs::path(dir) / "AUTOEXEC.SUB"), 22u);
    {
        TmuxSession s(dir);
        ASSERT_NO_FATAL_FAILURE(expect_loaded(s, matched));

        // A new import of the registry: the criterion is applied to the new jobs.
        s.send_script("c");
        ASSERT_TRUE(s.wait_for("Enter source filename")) << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("Pls select file to import")) << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("Shall I overwrite the current database (Y/N)?")) << dump(s);
        s.send_script("y{Enter}");
        ASSERT_NO_FATAL_FAILURE(expect_loaded(s, matched));
        quit_program(s);
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
