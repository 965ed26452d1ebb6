// The real binary in tmux dials a local telnet board (tools/board) through
// the internet modem: the board's ANSI welcome, a command typed at it, the
// hang-up with Alt-H, "Carrier Dropped", and back at the main menu. And a
// board whose screen uses the 25th row, seen on a terminal of 24.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "modem_settings.h"
#include "support/headless.h"
#include "support/peer_process.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

// The real binary in its data directory with the modem set up for the board
// at `dialno` through the internet modem, dialling it from the main menu.
std::unique_ptr<TmuxSession> dialling(const std::string& dir, const std::string& dialno, int rows = 25) {
    modem_settings(dir, dialno);
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    auto s = std::make_unique<TmuxSession>(dir, "", rows);
    ::unsetenv("PLAVIK_COM1");
    EXPECT_TRUE(s->wait_for("Would you like to create the jobs database (Y/N)?")) << s->pane();
    s->send_script("n{Enter}");
    EXPECT_TRUE(s->wait_for("MAIN MENU")) << s->pane();
    s->send_script("d");
    return s;
}

TEST(TerminalE2E, DialsTheLocalBoardWorksOnItAndHangsUp) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = make_temp_dir("e2e-dial");
    const auto board = start_board({"--dir", dir});
    const auto session = dialling(dir, "127.0.0.1:" + std::to_string(board->port()));
    TmuxSession& s = *session;
    auto dump = [&] { return "\n" + s.pane(); };
    ASSERT_TRUE(s.wait_for("PLAVIK TEST BOARD", 20)) << dump();
    ASSERT_TRUE(s.wait_for("Your choice:")) << dump();
    EXPECT_EQ(s.pane().find("[1;44"), std::string::npos) << "sequences are drawn, not shown" << dump();
    EXPECT_NE(s.pane_escapes().find("Goodbye (hang up)"), std::string::npos);
    s.send_script("u");
    ASSERT_TRUE(s.wait_for("Name for the file on the board:")) << dump();
    s.send_script("{Alt-H}");
    ASSERT_TRUE(s.wait_for("Carrier Dropped.  Hit any key to continue...", 20)) << dump();
    s.send_script(" ");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump();
    EXPECT_TRUE(s.alive());
    remove_tree(dir);
}

// A board that rings its bell and asks where the cursor is without end, in
// pages of 300 KB sent over and over: on the real terminal Alt-X still ends
// the terminal at once.
TEST(TerminalE2E, ABoardRingingAndAskingWithoutEndNeverHoldsBackAltX) {
    ASSERT_TRUE(tmux_available()) << "tmux is not installed";
    const std::string dir = make_temp_dir("e2e-hostile");
    std::string stream;
    for (int page = 0; stream.size() < 300000; ++page) {
        stream += "\fPAGE " + std::to_string(1000 + page) + " ";
        for (int i = 0; i < 40; ++i) stream += "\033[6n\a";
        stream += "\033[31mjunk\033[5n\033[0m text ";
    }
    {
        std::ofstream f(dir + "/hostile.ans", std::ios::binary);
        f << stream;
    }
    int port = 0;
    auto board = start_socat("SYSTEM:while cat " + dir + "/hostile.ans; do true; done", port);
    const auto session = dialling(dir, "127.0.0.1:" + std::to_string(port));
    TmuxSession& s = *session;
    auto dump = [&] { return "\n" + s.pane(); };
    ASSERT_TRUE(s.wait_for("PAGE ", 20)) << dump();
    const auto pressed = std::chrono::steady_clock::now();
    s.send_script("{Alt-X}");
    ASSERT_TRUE(s.wait_for("MAIN MENU", 10)) << dump();
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(500));
    EXPECT_TRUE(s.alive());
    remove_tree(dir);
}

// A board that draws all 25 rows and leaves its cursor on the last: a
// terminal of 24 rows shows rows 1-24 of it, and rows 0-23 again once the
// board has cleared and written at the top.
TEST(TerminalE2E, ABoardScreenOnTheLastRowIsShownOnATerminalOf24Rows) {
    ASSERT_TRUE(tmux_available()) << "tmux is not installed";
    const std::string dir = make_temp_dir("e2e-row24");
    {
        std::ofstream low(dir + "/low.ans", std::ios::binary);
        low << "\033[2J";
        for (int r = 1; r <= 25; ++r) low << "\033[" << r << ";1H" << (r < 10 ? "ROW 0" : "ROW ") << r;
        std::ofstream top(dir + "/top.ans", std::ios::binary);
        top << "\033[2J\033[1;1HTOP OF THE SCREEN";
    }
    int port = 0;
    auto board = start_socat("SYSTEM:cat " + dir + "/low.ans; head -c 1 >/dev/null; cat " + dir +
                                 "/top.ans; sleep 60",
                             port);
    const auto session = dialling(dir, "127.0.0.1:" + std::to_string(port), 24);
    TmuxSession& s = *session;
    auto dump = [&] { return "\n" + s.pane(); };
    ASSERT_TRUE(s.wait_for("ROW 25", 20)) << dump();
    EXPECT_EQ(s.row(0), "ROW 02") << dump();
    EXPECT_EQ(s.row(12), "ROW 14") << dump();
    EXPECT_EQ(s.row(23), "ROW 25") << dump();
    s.send_script("x");
    ASSERT_TRUE(s.wait_for("TOP OF THE SCREEN")) << dump();
    EXPECT_EQ(s.row(0), "TOP OF THE SCREEN") << dump();
    EXPECT_EQ(s.row(23), "") << dump();
    // Back on the program's own screens, the banner is on the top row.
    s.send_script("{Alt-X}");
    ASSERT_TRUE(s.wait_for("MAIN MENU", 10)) << dump();
    EXPECT_EQ(s.row(0).rfind("PLAVIK  -  Job Opportunity Registry Database", 0), 0u) << dump();
    EXPECT_NE(s.row(3).find("MAIN MENU"), std::string::npos) << dump();
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
