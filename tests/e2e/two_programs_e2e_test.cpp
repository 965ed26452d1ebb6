// The real binary twice in tmux on one data directory: the second is told
// on row 0 that its tables are in use, N ends it, Y after the first has
// quit starts it, and nothing it did while refused changed the tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

#include "criterion_road.h"
#include "support/file_bytes.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// Every table file of the directory and its bytes.
std::map<std::string, std::string> tables_in(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.size() > 4 && (n.ends_with(".DBF") || n.ends_with(".DBT") || n.ends_with(".INI")))
            out[n] = file_bytes(e.path());
    }
    return out;
}

// Row 0 of a PLAVIK refused the jobs table (the settings and the help
// texts it may read beside the other), the question whole.
bool told_in_use(const TmuxSession& s) {
    static const std::regex row0("^PLAVIK\\.DBF is in use by another program\\. Retry\\? \\(Y/N\\) *$");
    return std::regex_match(s.row(0), row0);
}

bool wait_told(const TmuxSession& s) { return s.wait_until("the question whether to retry", told_in_use); }

TEST(TwoProgramsE2E, TheSecondIsToldAndStartsOnceTheFirstHasQuit) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = dir_with_sample("e2e-two");
    {
        TmuxSession first(dir, "wao.txt");
        ASSERT_TRUE(first.wait_for("View Database", 60)) << dump(first);
        const long jobs = job_count(first);
        ASSERT_GT(jobs, 100) << dump(first);
        const auto held = tables_in(dir);

        // N ends a second program at once, and it has changed nothing.
        {
            TmuxSession refused(dir);
            ASSERT_TRUE(wait_told(refused)) << dump(refused);
            refused.send_script("n");
            (void)refused.wait_ended(5);
            EXPECT_FALSE(refused.alive()) << dump(refused);
        }
        EXPECT_EQ(tables_in(dir), held);

        TmuxSession second(dir);
        ASSERT_TRUE(wait_told(second)) << dump(second);
        // Y while the first still holds them: asked again.
        second.send_script("y");
        ASSERT_TRUE(second.wait_keys_read());
        EXPECT_TRUE(second.holds_for("the question whether to retry", told_in_use, 0.5)) << dump(second);
        EXPECT_TRUE(second.alive());
        EXPECT_EQ(tables_in(dir), held);

        // The first, meanwhile, works on: a criterion applied over its jobs.
        ASSERT_NO_FATAL_FAILURE(apply_grade_above_9(first));
        first.send_script("{Enter}");
        ASSERT_TRUE(first.wait_for("SUBSET MENU")) << dump(first);
        first.send_script("q");
        ASSERT_TRUE(first.wait_for("View Database")) << dump(first);
        quit_program(first);
        const auto left = tables_in(dir);

        // Y once the first has quit: the second starts on the same jobs.
        second.send_script("y");
        ASSERT_TRUE(second.wait_for("Hit any key to continue...", 20)) << dump(second);
        second.send_script("{Enter}");
        ASSERT_TRUE(second.wait_for("View Database")) << dump(second);
        EXPECT_EQ(job_count(second), jobs) << dump(second);
        quit_program(second);
        EXPECT_EQ(tables_in(dir), left);
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
