// The real binary in tmux on terminals of 24 rows, the size most terminal
// windows open with: every screen whole at its rows, a window resized while
// a screen is open, and one made too small, during which keys do nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* BANNER = "PLAVIK  -  Job Opportunity Registry Database";

class ScreenSizeE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
        dir_ = make_temp_dir("e2e-size");
        fs::copy_file(fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt", fs::path(dir_) / "wao.txt");
    }
    void TearDown() override {
        if (!dir_.empty()) remove_tree(dir_);
    }
    // The program started at 80 x rows, the sample imported at the first-time
    // question, the main menu up.
    std::unique_ptr<TmuxSession> imported(int rows) {
        auto s = std::make_unique<TmuxSession>(dir_, "", rows);
        EXPECT_TRUE(s->wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(*s);
        s->send_script("{Enter}");
        import_offered_file(*s);
        return s;
    }
    // Waits until row r of the pane starts with text.
    static bool row_starts(const TmuxSession& s, int r, const std::string& text) {
        return s.wait_until("row " + std::to_string(r) + " to start with \"" + text + "\"",
                            [r, &text](const TmuxSession& t) { return t.row(r).rfind(text, 0) == 0; }, 5);
    }
    std::string dir_;
};

TEST_F(ScreenSizeE2E, EveryScreenIsWholeOnATerminalOf80x24) {
    TmuxSession s(dir_, "", 24);
    ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(s);
    EXPECT_EQ(s.row(0).rfind(BANNER, 0), 0u) << pane_dump(s);
    EXPECT_EQ(s.row(23).rfind("Would you like to create the jobs database (Y/N)?", 0), 0u) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_NO_FATAL_FAILURE(import_offered_file(s));

    // The main menu: banner, box, shaded line and the criterion line.
    EXPECT_EQ(s.row(0).rfind(BANNER, 0), 0u) << pane_dump(s);
    EXPECT_NE(s.row(3).find("\u2563 MAIN MENU \u2560"), std::string::npos) << pane_dump(s);
    EXPECT_NE(s.row(5).find("View Database"), std::string::npos) << pane_dump(s);
    EXPECT_NE(s.row(15).find("\u255a\u2550\u2550\u2550"), std::string::npos) << pane_dump(s);
    std::string shade;
    for (int i = 0; i < 80; ++i) shade += "\u2591";
    EXPECT_EQ(s.row(18), shade) << pane_dump(s);
    EXPECT_EQ(s.row(19), "No job selection criterion has been set.") << pane_dump(s);

    // The browser, from its top row to FILTER on row 23.
    s.send_script("v");
    ASSERT_TRUE(s.wait_for("OPTIONS")) << pane_dump(s);
    EXPECT_EQ(s.row(0).rfind("MGMT:", 0), 0u) << pane_dump(s);
    EXPECT_NE(s.row(4).find("TITLE:"), std::string::npos) << pane_dump(s);
    EXPECT_NE(s.row(11).find("OPTIONS"), std::string::npos) << pane_dump(s);
    EXPECT_EQ(s.row(23).rfind("FILTER:", 0), 0u) << pane_dump(s);

    // Help over it, and the browser back whole after Esc.
    s.send_script("{F1}");
    ASSERT_TRUE(s.wait_for("VIEW DATABASE")) << pane_dump(s);
    EXPECT_NE(s.row(4).find("VIEW DATABASE"), std::string::npos) << pane_dump(s);
    EXPECT_NE(s.row(16).find("use cursor keys to scroll, hit <esc> to return"), std::string::npos) << pane_dump(s);
    EXPECT_EQ(s.row(0).rfind("MGMT:", 0), 0u) << pane_dump(s);
    s.send_script("{Esc}");
    ASSERT_TRUE(row_starts(s, 23, "FILTER:")) << pane_dump(s);
    (void)s.wait_until("the help box to go",
                       [](const TmuxSession& t) { return t.pane().find("VIEW DATABASE") == std::string::npos; }, 5);
    EXPECT_EQ(s.pane().find("VIEW DATABASE"), std::string::npos) << pane_dump(s);
    EXPECT_NE(s.row(4).find("TITLE:"), std::string::npos) << pane_dump(s);
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
    quit_program(s);
}

// 80 x 25 to 80 x 24 and back with the browser open: each size shows the
// same rows at the same places; 80 x 23 shows the notice, and the keys
// typed then (Next, Quit) are dropped.
TEST_F(ScreenSizeE2E, AWindowResizedWhileTheBrowserIsOpen) {
    auto session = imported(25);
    TmuxSession& s = *session;
    s.send_script("v");
    ASSERT_TRUE(s.wait_for("OPTIONS")) << pane_dump(s);
    const std::string title = s.row(4);
    ASSERT_NE(title.find("TITLE:"), std::string::npos) << pane_dump(s);
    ASSERT_TRUE(row_starts(s, 23, "FILTER:")) << pane_dump(s);
    EXPECT_EQ(s.row(24), "") << pane_dump(s);

    s.resize(80, 24);
    ASSERT_TRUE(row_starts(s, 23, "FILTER:")) << pane_dump(s);
    EXPECT_EQ(s.row(0).rfind("MGMT:", 0), 0u) << pane_dump(s);
    EXPECT_EQ(s.row(4), title) << pane_dump(s);

    s.resize(80, 25);
    ASSERT_TRUE(row_starts(s, 23, "FILTER:")) << pane_dump(s);
    EXPECT_EQ(s.row(0).rfind("MGMT:", 0), 0u) << pane_dump(s);
    EXPECT_EQ(s.row(4), title) << pane_dump(s);
    EXPECT_EQ(s.row(24), "") << pane_dump(s);

    s.resize(80, 23);
    ASSERT_TRUE(row_starts(s, 0, "PLAVIK needs a terminal of at least 80 x 24.")) << pane_dump(s);
    EXPECT_EQ(s.row(1), "This one is 80 x 23: please enlarge it.") << pane_dump(s);
    s.send_script("nnq{Down}{Enter}");
    ASSERT_TRUE(s.wait_keys_read());
    EXPECT_TRUE(s.alive());
    EXPECT_EQ(s.row(0), "PLAVIK needs a terminal of at least 80 x 24.") << pane_dump(s);

    s.resize(80, 24);
    ASSERT_TRUE(row_starts(s, 0, "MGMT:")) << pane_dump(s);
    EXPECT_EQ(s.row(4), title) << "still the first job: Next was dropped" << pane_dump(s);
    EXPECT_NE(s.row(11).find("OPTIONS"), std::string::npos) << "still browsing: Quit was dropped" << pane_dump(s);
    EXPECT_EQ(s.row(23).rfind("FILTER:", 0), 0u) << pane_dump(s);
    // And the keys act again.
    s.send_script("n");
    (void)s.wait_until("the next job", [&title](const TmuxSession& t) { return t.row(4) != title; }, 5);
    EXPECT_NE(s.row(4), title) << pane_dump(s);
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
    quit_program(s);
}

}  // namespace
}  // namespace plavik::test
