// The real binary in tmux dials a local telnet board (tools/board) through
// the internet modem: the board's ANSI welcome, a command typed at it, the
// hang-up with Alt-H, "Carrier Dropped", and back at the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "modem_settings.h"
#include "support/headless.h"
#include "support/peer_process.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

TEST(TerminalE2E, DialsTheLocalBoardWorksOnItAndHangsUp) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = make_temp_dir("e2e-dial");
    const int port = closed_port();   // free for the board
    PeerProcess board({"/usr/bin/python3", std::string(PLAVIK_SOURCE_DIR) + "/tools/board", "--port",
                       std::to_string(port), "--dir", dir},
                      false, "listening");
    modem_settings(dir, "127.0.0.1:" + std::to_string(port));
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    TmuxSession s(dir);
    ::unsetenv("PLAVIK_COM1");
    auto dump = [&] { return "\n" + s.pane(); };
    ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << dump();
    s.send_keys("n");
    s.send_keys("Enter");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump();
    s.send_keys("d");
    ASSERT_TRUE(s.wait_for("PLAVIK TEST BOARD", 20)) << dump();
    ASSERT_TRUE(s.wait_for("Your choice:")) << dump();
    EXPECT_EQ(s.pane().find("[1;44"), std::string::npos) << "sequences are drawn, not shown" << dump();
    EXPECT_NE(s.pane_escapes().find("Goodbye (hang up)"), std::string::npos);
    s.send_keys("u");
    ASSERT_TRUE(s.wait_for("Name for the file on the board:")) << dump();
    s.send_keys("M-h");
    ASSERT_TRUE(s.wait_for("Carrier Dropped.  Hit any key to continue...", 20)) << dump();
    s.send_keys("Space");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump();
    EXPECT_TRUE(s.alive());
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
