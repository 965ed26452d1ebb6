// The real binary in tmux, the whole typical road of a user: a demo directory
// as ./run makes it, the settings pointing COM2 at the internet modem and
// the board's address; dial tools/board, the board's welcome, D at the board
// and PgDn to receive WAO.ZIP, back to the board's menu, Alt-X, "Unzip the
// downloaded file" with the command the download filled in, "Create the jobs
// Database" on the unpacked wao.txt, and the main menu with the new count.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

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

// The help table and the sample registry, as ./run lays out its demo.
std::string demo_dir() {
    const std::string dir = make_temp_dir("e2e-road");
    const fs::path help = fs::path(PLAVIK_BINARY_DIR) / "help";
    for (const char* f : {"PLVHLP.DBF", "PLVHLP.DBT"}) fs::copy_file(help / f, fs::path(dir) / f);
    fs::copy_file(fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt", fs::path(dir) / "wao.txt");
    return dir;
}

TEST(E2ERoad, DialsTheBoardDownloadsUnzipsAndImportsTheRegistry) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = demo_dir();
    PeerProcess board({"/usr/bin/python3", std::string(PLAVIK_SOURCE_DIR) + "/tools/board", "--port", "0", "--dir",
                       dir + "/board"},
                      false, "listening");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(board.line(), m, std::regex("127\\.0\\.0\\.1:(\\d+)"))) << board.line();
    modem_settings(dir, "127.0.0.1:" + std::string(m[1]), 1);
    // COM1 leads nowhere: the call goes out on the port the settings name.
    ::setenv("PLAVIK_COM1", (dir + "/no-such-com1").c_str(), 1);
    ::setenv("PLAVIK_COM2", "modem:internet", 1);
    {
        TmuxSession s(dir);
        ::unsetenv("PLAVIK_COM1");
        ::unsetenv("PLAVIK_COM2");

        ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << dump(s);
        s.send_script("n{Enter}");
        ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump(s);
        EXPECT_EQ(job_count(s), 0) << dump(s);

        // Dial: the board's welcome, drawn from its ANSI sequences.
        s.send_script("d");
        ASSERT_TRUE(s.wait_for("Your choice:", 20)) << dump(s);
        EXPECT_NE(s.pane().find("PLAVIK TEST BOARD"), std::string::npos) << dump(s);
        EXPECT_EQ(s.pane().find("[1;44"), std::string::npos) << "sequences are drawn, not shown" << dump(s);

        // The board starts its sender; PgDn and the name receive the archive.
        s.send_script("D");
        ASSERT_TRUE(s.wait_for("Start your XMODEM download of WAO.ZIP now")) << dump(s);
        s.send_script("{PgDn}");
        ASSERT_TRUE(s.wait_for("Please enter name of file to create on your system")) << dump(s);
        s.send_script("WAO.ZIP{Enter}");
        ASSERT_TRUE(s.wait_for("File sent ok.  Hit any key to continue...", 20)) << dump(s);
        s.send_script(" ");
        ASSERT_TRUE(s.wait_for("Press any key for the menu.")) << dump(s);
        EXPECT_NE(s.pane().find("Download complete."), std::string::npos) << "the board's sender ended well" << dump(s);
        {
            std::ifstream zip(fs::path(dir) / "WAO.ZIP", std::ios::binary);
            char magic[2] = {};
            zip.read(magic, 2);
            EXPECT_EQ(std::string(magic, 2), "PK");
            EXPECT_EQ(fs::file_size(fs::path(dir) / "WAO.ZIP") % 128, 0u) << "XMODEM carries whole blocks";
        }

        leave_unzip_and_import(s);
        if (HasFatalFailure()) return;
        const long shown = job_count(s);
        EXPECT_GT(shown, 0) << dump(s);

        quit_program(s);
        EXPECT_EQ(rt::Table::open(dir + "/PLAVIK.DBF")->reccount(), shown);
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
