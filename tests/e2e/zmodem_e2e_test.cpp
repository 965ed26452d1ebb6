// The real binary in tmux on the ZMODEM road: dial tools/board, Z at its
// menu, the board's sz starts the download by itself and the progress box
// shows, WAO.ZIP lands in the data directory, Alt-X, "Unzip the downloaded
// file" offers it, and "Create the jobs Database" imports the registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "download_road.h"
#include "modem_settings.h"
#include "platform/platform.h"
#include "support/headless.h"
#include "support/peer_process.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

std::string dump(const TmuxSession& s) { return "\n" + s.pane(); }

TEST(E2EZmodem, TheBoardsSendLandsUnzipsAndImports) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = make_temp_dir("e2e-zmodem");
    const fs::path help = fs::path(PLAVIK_BINARY_DIR) / "help";
    for (const char* f : {"PLVHLP.DBF", "PLVHLP.DBT"}) fs::copy_file(help / f, fs::path(dir) / f);
    // The board's line stalls a second in the middle of the file, so that the box stays a moment.
    PeerProcess board({"/usr/bin/python3", std::string(PLAVIK_SOURCE_DIR) + "/tools/board", "--port", "0", "--dir",
                       dir + "/board", "--z-command", "sz -q -b \"$BOARD_FILES/WAO.ZIP\" | (dd bs=1 count=3000 2>/dev/null; sleep 1; cat)"},
                      false, "listening");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(board.line(), m, std::regex("127\\.0\\.0\\.1:(\\d+)"))) << board.line();
    modem_settings(dir, "127.0.0.1:" + std::string(m[1]), 0);
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    {
        TmuxSession s(dir);
        ::unsetenv("PLAVIK_COM1");
        ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << dump(s);
        s.send_script("n{Enter}");
        ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump(s);

        s.send_script("d");
        ASSERT_TRUE(s.wait_for("Your choice:", 20)) << dump(s);
        s.send_script("Z");
        ASSERT_TRUE(s.wait_for("ZMODEM  Receiving  WAO.ZIP")) << dump(s);
        EXPECT_NE(s.pane().find("Hit <ESC> or <CTL-X> to abort..."), std::string::npos) << dump(s);
        ASSERT_TRUE(s.wait_for("ZMODEM: 1 file(s) received", 20)) << dump(s);
        const std::string sample = std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt";
        EXPECT_EQ(std::system(("unzip -p " + dir + "/WAO.ZIP wao.txt | cmp -s - " + sample).c_str()), 0)
            << "the archive came whole";
        ASSERT_TRUE(s.wait_for("Press any key for the menu.")) << dump(s);
        EXPECT_NE(s.pane().find("Download complete."), std::string::npos) << dump(s);
        leave_unzip_and_import(s);
        if (HasFatalFailure()) return;
        s.send_script("q");
        (void)s.wait_ended(5);
        EXPECT_FALSE(s.alive()) << dump(s);
        EXPECT_GT(rt::Table::open(dir + "/PLAVIK.DBF")->reccount(), 0);
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
