// ZMODEM in the terminal against lrzsz: the watch over received bytes,
// the names from the board, and whole calls through MODEM to tools/board
// (telnet and raw, on the internet modem) and to the pty test modem, where
// sz starts a download by itself, rz takes an upload, keys cancel, the
// carrier drops and hostile names are refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "base/message_line.h"
#include "comm/zmodem_fixture.h"
#include "comm/zmodem.h"
#include "platform/serial/port.h"
#include "support/eventually.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;
using namespace rt::serial;

const std::string ZRQINIT = std::string("**\x18" "B00") + "00000000000000\r\x8a\x11";
const std::string ZRINIT = std::string("**\x18" "B01") + "00000023be50\r\x8a\x11";

// The watch over every cut of a stream into two passes: what is drawn.
TEST(ZmodemWatchTest, FindsAStartWhereverThePassesCutIt) {
    struct Case {
        std::string stream;
        ZmodemStart kind;
        std::string drawn;
    };
    const Case cases[] = {
        {"menu\r\n" + ZRQINIT, ZmodemStart::Receive, "menu\r\n"},
        {"rz\r" + ZRINIT + "xy", ZmodemStart::Send, ""},
        {"rz\rrz\r" + ZRQINIT, ZmodemStart::Receive, "rz\r"},
        {"rz\r\nrz\r*", ZmodemStart::None, "rz\r\n"},
        {"***" + ZRQINIT, ZmodemStart::Receive, "***"},
        {"a*b**c**\x18" "Bx**\x18" "B02 end*", ZmodemStart::None, "a*b**c**\x18" "Bx**\x18" "B02 end"},
        {"**\x18**\x18" "B00", ZmodemStart::Receive, "**\x18"},
    };
    for (const Case& c : cases) {
        for (size_t cut = 0; cut <= c.stream.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(c.stream) + " cut at " + std::to_string(cut));
            ZmodemWatch w;
            std::string a = c.stream.substr(0, cut), b = c.stream.substr(cut);
            ZmodemStart kind = w.scan(a);
            std::string drawn = a;
            if (kind == ZmodemStart::None) {
                kind = w.scan(b);
                drawn += b;
            }
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(drawn, c.drawn);
        }
    }
}

class ZmodemNames : public Headless {};

TEST_F(ZmodemNames, OnlyPlainNamesAndNeverAnExistingOne) {
    struct Case { std::string name; bool plain; };
    const Case cases[] = {
        {"WAO.ZIP", true},     {"a b.txt", true},      {".hidden", true},   {std::string(64, 'n'), true},
        {"", false},           {".", false},           {"..", false},       {"../x", false},
        {"/etc/passwd", false}, {"sub/x", false},      {"a..b", false},     {std::string(65, 'n'), false},
        {std::string(300, 'n'), false}, {"a\x01" "b", false}, {"nl\nx", false}, {"del\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(zmodem_plain_name(c.name), c.plain) << testing::PrintToString(c.name);
    write_file("DUP.TXT", "old");
    write_file("dup.txt.1", "old");
    EXPECT_EQ(zmodem_free_name(dir(), "dup.txt"), "dup.txt.2") << "matched without regard to case";
    EXPECT_EQ(zmodem_free_name(dir(), "NEW.TXT"), "NEW.TXT");
}

TEST_F(Zmodem, ABatchOfThreeLandsWithNoKeyPressedOnEveryRoad) {
    const std::string big = every_byte(1 << 20);
    for (Road road : {Road::Telnet, Road::Raw, Road::Pty}) {
        SCOPED_TRACE(road_name(road));
        for (const char* f : {"E0", "B1", "M1", "E0.1"}) fs::remove(dir() + "/" + f);
        write_file("E0", "an older file");
        board_file("E0", "");
        board_file("B1", "x");
        board_file("M1", big);
        const auto known = before();
        call(road, "sz -q -b E0 B1 M1");
        leave_after_status("ZMODEM: 3 file(s) received");
        modem_run().M_DOWNLOAD = "";
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        EXPECT_EQ(new_files(known), (std::vector<std::string>{"B1", "E0.1", "M1"}));
        EXPECT_EQ(read_file("E0"), "an older file");
        EXPECT_EQ(read_file("E0.1"), "");
        EXPECT_EQ(read_file("B1"), "x");
        EXPECT_TRUE(read_file("M1") == big) << "the megabyte came whole";
        EXPECT_EQ(modem_run().M_DOWNLOAD, "") << "no archive in the batch";
        modem_.reset();
    }
}

TEST_F(Zmodem, ABoardStartsZmodemInTheMiddleOfAnAnsiScreen) {
    board_file("REG.ZIP", every_byte(30000));
    for (Road road : {Road::Telnet, Road::Raw, Road::Pty}) {
        SCOPED_TRACE(road_name(road));
        fs::remove(dir() + "/REG.ZIP");
        call(road,
             "printf '\\033[2J\\033[6;3H\\033[31mBefore the file\\033[0m\\033[12;20HUNDER THE BOX'; "
             "sz -q -b REG.ZIP | (dd bs=1 count=3000 2>/dev/null; sleep 0.5; cat); "
             "printf '\\033[20;1HAfter the file'");
        std::vector<std::string> box;
        std::string under, after;
        rt::Attr red = 0;
        when(12, -1, "of 30000", [&] {
            for (int r = 10; r <= 14; ++r) box.push_back(rt::rtrim(row(r)));
        });
        when(23, 0, "ZMODEM: 1 file(s) received ", [&] {
            under = rt::rtrim(row(11));
            red = attr(5, 2);
        });
        when(19, 0, "After the file", [&] {
            after = dump();
            keys().press(key("Alt-X"));
        });
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        ASSERT_EQ(box.size(), 5u);
        EXPECT_EQ(box[0].substr(10), "\xda" + std::string(58, '\xc4') + "\xbf");
        EXPECT_EQ(box[1].substr(10), "\xb3 ZMODEM  Receiving  REG.ZIP" + std::string(31, ' ') + "\xb3");
        EXPECT_TRUE(std::regex_search(box[2], std::regex("Bytes +\\d+ of 30000 +\\d+% +\\d+ bytes/s")))
            << box[2];
        EXPECT_NE(box[3].find("Hit <ESC> or <CTL-X> to abort..."), std::string::npos);
        // (sz says "rz" before it starts, for a shell at the other end: not drawn.)
        EXPECT_EQ(under, std::string(19, ' ') + "UNDER THE BOX") << "the cells under the box came back";
        EXPECT_EQ(int(red), 0x04);
        EXPECT_EQ(after.find("B00"), std::string::npos) << "the header is not drawn" << after;
        EXPECT_TRUE(read_file("REG.ZIP") == every_byte(30000));
        modem_.reset();
    }
}

TEST_F(Zmodem, CtrlXAndEscCancelAndTheTerminalGoesOn) {
    board_file("M1", every_byte(1 << 20));
    for (const char* k : {"Ctrl-X", "Esc"}) {
        SCOPED_TRACE(k);
        const auto known = before();
        call(Road::Telnet, "sz -q -b M1");
        const rt::KeyEvent cancel = std::string(k) == "Esc" ? key("Esc") : chr('\x18');
        press_when(11, 12, "ZMODEM  Receiving", cancel);
        // The board's sender gave up; a key brings its menu back.
        when(23, 0, "ZMODEM: download cancelled.  Hit any key to continue...", [this] {
            keys().press(chr(' '));
            keys().press(chr('\r'));
        });
        press_when(14, 14, "Your choice:", key("Alt-X"));
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        EXPECT_EQ(new_files(known), std::vector<std::string>{});
    }
}

TEST_F(Zmodem, TheBoardDroppingTheCarrierMidFileLeavesNoFile) {
    board_file("M1", every_byte(1 << 20));
    const auto known = before();
    call(Road::Raw, "sz -q -b M1 | dd bs=1024 count=300 2>/dev/null; kill $PPID");
    press_when(23, 0, "Carrier Dropped.  Hit any key to continue...", chr(' '));
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_FALSE(said("ZMODEM:"));
    EXPECT_EQ(new_files(known), std::vector<std::string>{});
}

TEST_F(Zmodem, HostileNamesNeverEscapeNorOverwrite) {
    write_file("x", "mine");
    write_file("DUP.TXT", "old");
    board_file("DUP.TXT", "new");
    board_file("a\x01" "b", "ctl");
    board_file("nl\nx", "newline");
    board_file(std::string(100, 'L'), "long");
    fs::create_directories(dir() + "/board/" + std::string(60, 'D'));
    board_file(std::string(60, 'D') + "/" + std::string(239, 'Y'), "300 bytes");
    board_file("OK.TXT", "fine");
    board_file("it's here.zip", "quoted");
    fs::create_directories(dir() + "/board/deep");
    board_file("deep/OK2.TXT", "fine");
    board_file("y", "out of the folder");
    {
        // Names that rz skips or that we refuse: the rest of the batch lands.
        const auto known = before();
        call(Road::Raw, "sz -q -b -f it* ../x /etc/passwd DUP.TXT a?b nl?x LLL* D*/Y* OK.TXT");
        leave_after_status("ZMODEM: 3 file(s) received, 6 refused");
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        EXPECT_EQ(new_files(known), (std::vector<std::string>{"DUP.TXT.1", "OK.TXT", "it's here.zip"}));
        // The unzip command line gets the name as one word.
        EXPECT_EQ(modem_run().M_DOWNLOAD, PADR("'it'\\''s here.zip'", 64));
        EXPECT_EQ(read_file("DUP.TXT"), "old");
        EXPECT_EQ(read_file("DUP.TXT.1"), "new");
    }
    {
        // A path out of the directory ends the batch: nothing lands.
        const auto known = before();
        call(Road::Raw, "cd deep && sz -q -b -f OK2.TXT ../y");
        leave_after("ZMODEM: a name from the board was refused");
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        EXPECT_EQ(new_files(known), std::vector<std::string>{});
        EXPECT_EQ(read_file("x"), "mine");
        EXPECT_FALSE(fs::exists(dir() + "/y"));
    }
}

TEST_F(Zmodem, WithoutRzOneMessageAndTheTerminalGoesOn) {
    board_file("M1", "data");
    call(Road::Telnet, "sz -q -b M1");
    const std::string path = std::getenv("PATH");
    when(14, 14, "Your choice:", [&] { ::setenv("PATH", (dir() + "/nothing").c_str(), 1); });
    when(23, 0, "ZMODEM: rz is not installed (lrzsz).  Hit any key to continue...", [&] {
        ::setenv("PATH", path.c_str(), 1);
        keys().press(chr(' '));
        keys().press(chr('\r'));
    });
    press_when(14, 14, "Your choice:", key("Alt-X"));
    run_modem();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_FALSE(fs::exists(dir() + "/M1"));
}

TEST_F(Zmodem, UploadsWhenTheBoardAsksAndByAltZ) {
    fs::create_directories(dir() + "/board/uploads");
    write_file("UP1.TXT", every_byte(5000));
    write_file("UP2.TXT", "second");
    call(Road::Telnet, "true", false);
    // The board's menu drawn afresh, reading a choice: nothing under it yet.
    // The menu of before stays on the screen, with what followed it, until
    // the board's next screen. A key pressed at that one goes out before the
    // new menu comes, which then goes to the transfer the key started: to
    // sz, its "G" (Goodbye) is a YMODEM-g receiver asking, and sz sends by
    // YMODEM, which the board's rz, waiting for ZMODEM, misses.
    const auto menu_afresh = [this] {
        if (rt::rtrim(row(14)) != std::string(14, ' ') + "Your choice:") return false;
        for (int r = 15; r <= 22; ++r)
            if (!rt::rtrim(row(r)).empty()) return false;
        return true;
    };
    // The board's rz asks for a file: the upload prompt comes by itself.
    // Esc at it tells the board that none comes; a key brings its menu back.
    press_when(14, 14, "Your choice:", chr('R'));
    when(2, 0, "Please enter name of file to send", [this] {
        keys().press(key("Esc"));
        keys().press(chr('\r'));
    });
    when_true("the board's menu after the upload given up", menu_afresh, [this] { keys().script("R"); });
    when(2, 0, "Please enter name of file to send", [this] {
        keys().script("up1.txt{Enter}");
    });
    // Each upload is followed by what the board received, not by the
    // program's message: that stays only until the board's next screen,
    // which may come in the same pass of the terminal.
    const auto received = [this](const std::string& name) {
        return [this, name] { return fs::exists(dir() + "/board/uploads/" + name); };
    };
    when_true("the board has UP1.TXT", received("UP1.TXT"), [] {});
    // Alt-Z at the board's menu: sz's own "rz" starts the board's receiver.
    press_when(-1, -1, "Press any key for the menu.", chr('\r'));
    when_true("the board's menu after UP1.TXT", menu_afresh, [this] { keys().script("{Alt-Z}"); });
    when(2, 0, "Please enter name of file to send", [this] {
        keys().script("up2.txt{Enter}");
    });
    when_true("the board has UP2.TXT", received("UP2.TXT"), [] {});
    press_when(14, 14, "Your choice:", key("Alt-X"));
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    eventually([this] { return fs::exists(dir() + "/board/uploads/UP2.TXT"); }, 2000);
    EXPECT_TRUE(read_file("board/uploads/UP1.TXT") == every_byte(5000));
    EXPECT_EQ(read_file("board/uploads/UP2.TXT"), "second");
    size_t uploads = 0;
    for (const auto& e : fs::directory_iterator(dir() + "/board/uploads")) uploads += e.is_regular_file();
    EXPECT_EQ(uploads, 2u) << "nothing came of the upload given up";
}

// The board's lines before its receiver answers an upload (by Alt-Z, or
// after a receiver that asked and gave up, its menu drawn again): those
// waiting when sz starts, and one that comes after sz's "rz". They are the
// board's text, drawn on the terminal. To sz a "C" or "G" in them would be
// a YMODEM receiver asking, and it would send by YMODEM to a receiver that
// waits for ZMODEM: nothing would arrive while both ends said all went well.
TEST_F(Zmodem, AnUploadLeavesTheBoardsWaitingLinesToTheTerminal) {
    write_file("UP3.TXT", every_byte(3000));
    const std::string lines = "printf 'C  Chat with the sysop\\r\\nG  Goodbye\\r\\n'; ";
    // Once sz's "rz" has come, one more line and its receiver.
    const std::string receiver =
        "dd bs=1 count=3 of=/dev/null 2>/dev/null; printf 'Go ahead, Caller\\r\\n'; exec rz -q -R -b -E";
    struct Case {
        const char* what;
        std::string command;
        bool alt_z;
    };
    const Case cases[] = {
        {"Alt-Z", lines + receiver, true},
        // (Its header cut after the frame type: the rest comes later.)
        {"the board asked",
         "printf '**\\030B01'; sleep 0.3; printf '00000023be50\\r\\212\\021'; sleep 0.5; " + lines + receiver, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir() + "/board/UP3.TXT");
        call(Road::Telnet, c.command, false);
        when(14, 14, "Your choice:", [this, &c] {
            keys().script(c.alt_z ? "Z{Alt-Z}" : "Z");
        });
        when(2, 0, "Please enter name of file to send", [this] {
            // The board's lines have come and wait, not drawn, when sz starts.
            const auto waiting = [] {
                OpenPort* p = open_port(modem_run().set.PORT);
                std::string rx;
                for (size_t i = 0; p && i < p->rx.size(); ++i) rx += char(p->rx.peek(i));
                return rx;
            };
            eventually([&] {
                RXCOUNT(modem_run().set.PORT);   // the port takes in what the line holds
                return waiting().find("G  Goodbye\r\n") != std::string::npos;
            });
            EXPECT_NE(waiting().find("C  Chat with the sysop\r\nG  Goodbye\r\n"), std::string::npos);
            keys().script("up3.txt{Enter}");
        });
        std::string screen;
        when(23, 0, "ZMODEM: 1 file(s) sent ", [] {});
        when(-1, 0, "Press any key for the menu.", [&] {
            screen = dump();
            keys().press(key("Alt-X"));
        });
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        eventually([this] { return fs::exists(dir() + "/board/UP3.TXT"); }, 2000);
        EXPECT_TRUE(fs::exists(dir() + "/board/UP3.TXT")) << "the status line said it was sent";
        EXPECT_TRUE(read_file("board/UP3.TXT") == every_byte(3000));
        EXPECT_NE(screen.find("|C  Chat with the sysop"), std::string::npos) << screen;
        EXPECT_NE(screen.find("|G  Goodbye  "), std::string::npos) << screen;
        EXPECT_NE(screen.find("|Go ahead, Caller  "), std::string::npos) << screen;
        EXPECT_EQ(screen.find("be50"), std::string::npos) << "the rest of the header is no text" << screen;
        modem_.reset();
    }
}

}  // namespace
}  // namespace plavik::test
