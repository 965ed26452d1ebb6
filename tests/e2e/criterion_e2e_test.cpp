// The real binary in tmux at 80 x 25: a criterion built on the entry screen,
// applied on Quit, and shown on the main menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include "platform/table/table.h"
#include "criterion_road.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

TEST(CriterionE2E, TheExampleBuiltQuitAndShownOnTheMainMenu) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = dir_with_sample("e2e-crit");
    long matched = -1;
    {
        TmuxSession s(dir, "wao.txt");
        ASSERT_NO_FATAL_FAILURE(to_entry_screen(s));
        EXPECT_EQ(s.row(0).rfind("Find all the jobs where .", 0), 0u) << dump(s);
        // the lowest grade is greater than 9
        s.send_script("l{Enter}9{Enter}");
        ASSERT_TRUE(s.wait_for("greater than 9")) << dump(s);
        // AND (
        s.send_script("(");
        ASSERT_TRUE(s.wait_for("Please select an operator:")) << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("greater than 9 AND (")) << dump(s);
        // the job has not been marked: no connector after "("
        s.send_script("m{Right}{Enter}");
        ASSERT_TRUE(s.wait_for("been marked.")) << dump(s);
        // OR the job opening is after 5 days before today, through the relative-date window
        s.send_script("o{Right*2}{Enter}");
        ASSERT_TRUE(s.wait_for("<F3> for special options")) << dump(s);
        s.send_script("{F3}");
        ASSERT_TRUE(s.wait_for("Please enter -39 to 39 or <ESC> to abort?")) << dump(s);
        s.send_script("-5{Enter}");
        ASSERT_TRUE(s.wait_for("Please select an operator:")) << dump(s);
        s.send_script("{Right}{Enter})");
        ASSERT_TRUE(s.wait_for("today).")) << dump(s);
        s.send_script("q");
        ASSERT_TRUE(s.wait_for("jobs match the selected criterion.  Hit any key to continue...", 20)) << dump(s);
        matched = jobs_matching(s);
        EXPECT_GT(matched, 0);
        EXPECT_NE(s.pane().find("Find all the jobs where the lowest grade is greater than 9 AND"), std::string::npos)
            << "the boxed sentence" << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("SUBSET MENU")) << dump(s);
        s.send_script("q");
        ASSERT_TRUE(s.wait_for("View Database")) << dump(s);
        // The selection area, its wrapped lines joined again.
        std::string area;
        for (int r = 19; r <= 23; ++r) {
            std::string line = s.row(r);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (!line.empty()) area += (area.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(area,
                  "Find all the jobs where the lowest grade is greater than 9 AND (the job has not been marked OR "
                  "the job opening is after 5 days before today).")
            << dump(s);
        quit_program(s);
    }
    // The matching jobs carry their numbers 1..count.
    auto t = rt::Table::open((fs::path(dir) / "PLAVIK.DBF").string());
    long numbered = 0, highest = 0;
    for (t->go_top(); !t->eof(); t->skip()) {
        const long n = long(t->get("ORDER").number());
        if (n > 0) ++numbered;
        highest = std::max(highest, n);
    }
    EXPECT_EQ(numbered, matched);
    EXPECT_EQ(highest, matched);
    t.reset();
    remove_tree(dir);
}

// A date typed with a two-digit year in the opening-date field: nothing of
// today's four-digit year is left, and 12/31/89 is 1989, 49 days from today.
TEST(CriterionE2E, ADateTypedWithATwoDigitYear) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = dir_with_sample("e2e-crit-date");
    long matched = -1;
    {
        TmuxSession s(dir, "wao.txt");
        ASSERT_NO_FATAL_FAILURE(to_entry_screen(s));
        s.send_script("o{Enter}");
        ASSERT_TRUE(s.wait_for("<F3> for special options")) << dump(s);
        s.send_script("12/31/89");
        ASSERT_TRUE(s.wait_for("12/31/89   <F3> for special options")) << dump(s);
        EXPECT_EQ(s.row(12).substr(40, 35), "12/31/89   <F3> for special options") << dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("days from today.")) << dump(s);
        std::string sentence = s.row(0);
        while (!sentence.empty() && sentence.back() == ' ') sentence.pop_back();
        EXPECT_EQ(sentence, "Find all the jobs where the job opening is before 49 days from today.") << dump(s);
        s.send_script("q");
        ASSERT_TRUE(s.wait_for("jobs match the selected criterion.  Hit any key to continue...", 20)) << dump(s);
        matched = jobs_matching(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("SUBSET MENU")) << dump(s);
        s.send_script("q");
        ASSERT_TRUE(s.wait_for("View Database")) << dump(s);
        quit_program(s);
    }
    // The jobs that opened before 49 days from today are the ones counted.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const rt::Date limit = rt::Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + 49;
    auto t = rt::Table::open((fs::path(dir) / "PLAVIK.DBF").string());
    long opened = 0;
    for (t->go_top(); !t->eof(); t->skip()) {
        const rt::Date d = t->get("DATE1").date();
        if (!d.blank() && d < limit) ++opened;
    }
    EXPECT_GT(opened, 0);
    EXPECT_EQ(matched, opened);
    t.reset();
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
