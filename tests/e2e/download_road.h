// The end of the download road in tmux, the same after an XMODEM and a
// ZMODEM download: with the board's "Press any key for the menu." on the
// screen, a key for the board and Alt-X to the main menu; "Unzip the
// downloaded file" offers WAO.ZIP and unpacks it; "Create the jobs Database"
// imports the unpacked wao.txt, up to the main menu with its new count.
#pragma once
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tmux_session.h"

namespace plavik::test {

inline ::testing::AssertionResult wait_gone(const TmuxSession& s, const std::string& text, double seconds = 10) {
    return s.wait_until("\"" + text + "\" to go",
                        [&text](const TmuxSession& t) { return t.pane().find(text) == std::string::npos; }, seconds);
}

inline void leave_unzip_and_import(TmuxSession& s) {
    auto dump = [&] { return "\n" + s.pane(); };
    // A key for the board brings its menu back; Alt-X leaves the terminal.
    s.send_script("{Enter}");
    ASSERT_TRUE(wait_gone(s, "Press any key for the menu.")) << dump();
    ASSERT_TRUE(s.wait_for("Your choice:")) << dump();
    s.send_script("{Alt-X}");
    ASSERT_TRUE(s.wait_for("MAIN MENU", 20)) << dump();

    // The unzip command is offered with the downloaded name after it.
    s.send_script("u");
    ASSERT_TRUE(s.wait_for("Please enter unzip command")) << dump();
    EXPECT_TRUE(std::regex_match(s.row(5), std::regex("unzip -o WAO\\.ZIP *"))) << dump();
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("Hit any key to continue...")) << dump();
    EXPECT_TRUE(std::regex_search(s.pane(), std::regex("inflating: wao\\.txt"))) << dump();
    s.send_script(" ");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump();

    // The unpacked registry fills the jobs table.
    s.send_script("c");
    ASSERT_TRUE(s.wait_for("Enter source filename")) << dump();
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("Pls select file to import")) << dump();
    EXPECT_NE(s.pane().find("wao.txt"), std::string::npos) << dump();
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("View Database", 60)) << dump();
}

}  // namespace plavik::test
