// The console device "CON": text and ANSI screen sequences written through a
// file handle land in the virtual screen, as a DOS ANSI driver shows them.
#include <gtest/gtest.h>

#include "platform/core/text.h"
#include "platform/io/files.h"
#include "platform/ui/picture.h"
#include "platform/runtime/runtime.h"
#include "platform/io/ansi.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

class AnsiConsole : public Headless {
protected:
    // Opens CON, writes the pieces one by one (so sequences may be split) and closes it.
    void write_con(const std::vector<std::string>& pieces) {
        const int h = rt::file_open("CON", rt::FO_WRITE);
        ASSERT_GT(h, 0);
        for (const std::string& p : pieces) EXPECT_EQ(rt::file_write(h, p), long(p.size()));
        rt::file_close(h);
    }
};

TEST_F(AnsiConsole, TextAndSequences) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int row;
        std::string want;   // the row, trailing blanks removed
        int crow, ccol;
    };
    const std::vector<Case> cases = {
        {"plain text at the cursor", {"hello"}, 5, "   hello", 5, 8},
        {"cursor position", {"\033[10;20Hx"}, 9, "row 9" + std::string(14, ' ') + "x", 9, 20},
        {"position defaults to home", {"\033[Hx"}, 0, "xow 0", 0, 1},
        {"f positions too", {"\033[3;2fy"}, 2, "ryw 2", 2, 2},
        {"a position beyond the screen is clamped", {"\033[99;99Hz"}, 24, "row 24" + std::string(73, ' ') + "z", 24,
         80},
        {"up, down, right, left", {"\033[2A\033[1B\033[4C\033[2Dq"}, 4, "row 4q", 4, 6},
        {"save and restore", {"\033[s\033[1;1Hab\033[uc"}, 5, "   c", 5, 4},
        {"erase to the end of the line", {"\033[1;3H\033[K"}, 0, "ro", 0, 2},
        {"erase the whole line", {"\033[8;5H\033[2K"}, 7, "", 7, 4},
        {"a sequence split across writes", {"\033", "[1", "2;1", "Hsplit"}, 11, "split1", 11, 5},
        {"unknown and private sequences are dropped", {"\033[?7h\033[6n\033[=3hok"}, 5, "   ok", 5, 5},
        {"an escape with no bracket is dropped", {"\033(Bok\033c!"}, 5, "   ok!", 5, 6},
        {"control bytes act", {"ab\rX"}, 5, "X  ab", 5, 1},
        {"a control byte inside a sequence acts", {"ab\033[\r2CX"}, 5, "  Xab", 5, 3},
    };
    for (const Case& c : cases) {
        for (int r = 0; r < rt::ROWS; ++r) {
            std::string t = "row " + std::to_string(r);
            t.resize(rt::COLS, ' ');
            rt::runtime().screen.say(r, 0, t);
        }
        rt::runtime().screen.clear_region(5, 0, 5, rt::COLS - 1);
        rt::runtime().screen.set_cursor(5, 3);
        write_con(c.pieces);
        EXPECT_EQ(rt::rtrim(row(c.row)), c.want) << c.name;
        EXPECT_EQ(rt::runtime().screen.row(), c.crow) << c.name;
        EXPECT_EQ(rt::runtime().screen.col(), c.ccol) << c.name;
    }
}

TEST_F(AnsiConsole, EraseDisplayHomesTheCursorInTheColourInForce) {
    rt::runtime().screen.say(7, 7, "old text");
    write_con({"\033[44m\033[2J"});
    EXPECT_EQ(rt::rtrim(row(7)), "");
    EXPECT_EQ(attr(7, 7), 0x17);
    EXPECT_EQ(rt::runtime().screen.row(), 0);
    EXPECT_EQ(rt::runtime().screen.col(), 0);
}

TEST_F(AnsiConsole, GraphicsRenditions) {
    struct Case {
        const char* sgr;
        rt::Attr want;
    };
    const std::vector<Case> cases = {
        {"\033[0m", 0x07},          {"\033[m", 0x07},         {"\033[1m", 0x0F},      {"\033[5m", 0x87},
        {"\033[7m", 0x70},          {"\033[31m", 0x04},       {"\033[34m", 0x01},     {"\033[33;44m", 0x16},
        {"\033[1;32;41m", 0x4A},    {"\033[1;36m\033[0m", 0x07}, {"\033[1;31;7m", 0x48},
    };
    for (const Case& c : cases) {
        rt::runtime().screen.set_cursor(0, 0);
        write_con({std::string("\033[0m") + c.sgr + "A"});
        EXPECT_EQ(int(attr(0, 0)), int(c.want)) << rt::rtrim(c.sgr + 1);
    }
}

TEST_F(AnsiConsole, WhatPyteDoesNotShow) {
    // Bright colours of the aixterm kind, and back to the plain colour.
    write_con({"\033[0m\033[1;1H\033[92;101mA\033[39;49mB\033[5;34mC\033[25mD"});
    EXPECT_EQ(int(attr(0, 0)), 0x4A);
    EXPECT_EQ(int(attr(0, 1)), 0x07);
    EXPECT_EQ(int(attr(0, 2)), 0x81);
    EXPECT_EQ(int(attr(0, 3)), 0x01);
    // NUL is padding; the other control bytes show as their glyphs.
    write_con({"\033[2;1Ha", std::string(50, '\0'), "b\x01\x1a"});
    EXPECT_EQ(at(1, 0, 4), "ab\x01\x1a");
    // The cursor shown and hidden by the private mode 25.
    write_con({"\033[?25l"});
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());
    write_con({"\033[?25h"});
    EXPECT_TRUE(rt::runtime().screen.cursor_shown());
    // A flood of bells rings once a write, and not while the tone before
    // it still sounds (it would hold the writer back until its end).
    keys().clear_tones();
    write_con({std::string(300, '\a'), std::string(300, '\a')});
    EXPECT_EQ(keys().tones().size(), 1u);
    keys().advance(1 / 18.2);
    write_con({std::string(300, '\a'), std::string(300, '\a')});
    EXPECT_EQ(keys().tones().size(), 2u);
}

// Ninety known cells from the top left corner: the first eighty fill the
// row; with wrapping on the last ten start the next row, with it off they
// are dropped and the next row keeps what it had.
TEST_F(AnsiConsole, LineWrapTurnsOffAndOn) {
    std::string line;
    for (int i = 0; i < 90; ++i) line += char('A' + i % 26);
    struct Case {
        const char* modes;
        bool wraps;
    };
    const Case cases[] = {
        {"", true},
        {"\033[=7l", false},
        {"\033[?7l", false},
        {"\033[=7l\033[=7h", true},
        {"\033[?7l\033[?7h", true},
        {"\033[?7l\033[=7h", true},
        {"\033[?25;7l", false},
    };
    for (const Case& c : cases) {
        rt::runtime().screen.clear();
        rt::runtime().screen.say(1, 0, "next row");
        write_con({c.modes, "\033[1;1H" + line});
        EXPECT_EQ(row(0), line.substr(0, 80)) << testing::PrintToString(c.modes);
        EXPECT_EQ(rt::rtrim(row(1)), c.wraps ? line.substr(80) : "next row") << testing::PrintToString(c.modes);
    }
    // Each opening of the device starts with wrapping on.
    write_con({"\033[=7l"});
    rt::runtime().screen.clear();
    write_con({line});
    EXPECT_EQ(rt::rtrim(row(1)), line.substr(80));
}

TEST_F(AnsiConsole, StatusRepliesGoToTheWriterAndNeverToTheKeyboard) {
    const int h = rt::file_open("CON", rt::FO_WRITE);
    ASSERT_GT(h, 0);
    auto typed = [] {
        std::string s;
        while (int k = rt::inkey()) s += char(k);
        return s;
    };
    rt::file_write(h, std::string("\033[7;12H\033[6n"));
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(rt::ansi_console_replies(), "\033[7;12R");
    EXPECT_EQ(rt::ansi_console_replies(), "") << "taken once";
    keys().script("x");
    rt::file_write(h, std::string("\033[5n"));
    EXPECT_EQ(typed(), "x");
    EXPECT_EQ(rt::ansi_console_replies(), "\033[0n");
    // A board asking without end: whole replies, as many as 1 KB holds.
    std::string flood;
    for (int i = 0; i < 1000; ++i) flood += "\033[6n";
    rt::file_write(h, flood);
    std::string many;
    for (int i = 0; i < 1024 / 7; ++i) many += "\033[7;12R";
    EXPECT_EQ(rt::ansi_console_replies(), many);
    // Replies that nobody took go with the device.
    rt::file_write(h, std::string("\033[6n"));
    rt::file_close(h);
    EXPECT_EQ(rt::ansi_console_replies(), "");
    EXPECT_EQ(typed(), "");
}

TEST_F(AnsiConsole, HugeParametersAndEndlessSequencesStayOnTheScreen) {
    write_con({"\033[" + std::string(5000, '9') + ";" + std::string(5000, '9') + "Hx"});
    EXPECT_EQ(at(24, 79, 1), "x");
    write_con({"\033[1;31;" + std::string(3000, '7') + "mred"});
    EXPECT_EQ(int(attr(rt::runtime().screen.row(), rt::runtime().screen.col() - 1)), 0x0C) << "a huge parameter is 9999";
    write_con({"\033[1;1H\033]0;title without end", std::string(200, 'z'), "\033[2;1Hok"});
    EXPECT_EQ(at(1, 0, 2), "ok");
    EXPECT_EQ(rt::rtrim(row(0)).find('z'), std::string::npos);
}

TEST_F(AnsiConsole, TheDeviceNameInAnyCaseAndNoFileIsMade) {
    for (const char* name : {"CON", "con", "Con:"}) {
        const int h = rt::file_create(name);
        ASSERT_GT(h, 0) << name;
        rt::file_write(h, std::string("x"));
        EXPECT_TRUE(rt::file_close(h)) << name;
        EXPECT_FALSE(rt::file_exists(name)) << name;
    }
}

}  // namespace
}  // namespace plavik::test
