// The terminal on a call to the test modem's echo board: every byte typed
// comes back and is drawn, so what the screen shows is what went both ways.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "comm/modem_fixture.h"
#include "platform/io/ansi.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

// Starts the pty modem before every test. A test that wants the internet modem sets PLAVIK_COM1
// again in its body, which MODEM reads when it runs.
class TerminalTest : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        start_modem();
    }
    // Types text at the board once the terminal runs.
    void type_when_connected(const std::string& text) {
        // Steps run in the order they were added, so call this before adding any step that waits
        // for the echo.
        when(0, -1, "CONNECT", [this, text] {
            keys().type(text);
        });
    }
};

TEST_F(TerminalTest, TheKeyTable) {
    // Code 3 is typed too, to show that it goes to the board and comes back as a character on the
    // screen and does not end anything.
    type_when_connected("hi\x03");
    std::vector<std::string> box;
    // The echoed text in row 2 is the sign that the terminal's own screen is back. Each local
    // screen is left before the next key is tried, so a screen that failed to restore the row
    // would stop the test here.
    press_when(2, 0, "hi\x03", "{PgDn}");
    press_when(2, 0, "Please enter name of file to create on your system", "{Esc}");
    press_when(2, 0, "hi\x03", "{PgUp}");
    press_when(2, 0, "Please enter name of file to send", "{Esc}");
    press_when(2, 0, "hi\x03", "{F1}");
    when(11, 6, "<F1>", [&] {
        // Eleven rows, from the top edge at row 10 to the bottom edge at row 20, read while the
        // box is open.
        for (int r = 10; r <= 20; ++r) box.push_back(rt::rtrim(row(r)));
        keys().script(" ");
    });
    press_when(2, 0, "hi\x03", "{Alt-B}");
    // The text is still there after the BREAK, so this step follows at the next idle call. The
    // terminal must take an ordinary key after it, then hang up.
    when(2, 0, "hi\x03", [this] {
        keys().script("!{Alt-H}");
    });
    press_when(23, 0, "Carrier Dropped.  Hit any key to continue...", " ");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    // The box is 71 columns wide: 69 of line or text between two border characters. The padding in
    // each row below brings its text to 69.
    const std::string bar = std::string(69, '\xc4');
    const std::vector<std::string> want = {
        "\xda" + bar + "\xbf",
        "\xb3     <F1>    - for this help box" + std::string(37, ' ') + "\xb3",
        "\xb3     <PgDn>  - for XMODEM downoad of Federal Register file" + std::string(11, ' ') + "\xb3",
        "\xb3     <ALT-B> - to send a BREAK" + std::string(39, ' ') + "\xb3",
        "\xb3     <ALT-X> - To quit to Main Menu" + std::string(34, ' ') + "\xb3",
        "\xb3     <ALT-H> - Hang up phone" + std::string(41, ' ') + "\xb3",
        "\xb3     <ALT-E> - Edit modem settings" + std::string(35, ' ') + "\xb3",
        "\xb3     <ALT-F4>- Drop to DOS" + std::string(43, ' ') + "\xb3",
        "\xb3     <ALT-Z> - for ZMODEM upload of a file" + std::string(27, ' ') + "\xb3",
        "\xb3" + std::string(69, ' ') + "\xb3",
        "\xc0" + bar + "\xd9",
    };
    EXPECT_EQ(box, want);
    EXPECT_EQ(attr(2, 0), 0x07) << "the box is gone and the screen as it was";
    EXPECT_EQ(port_of(0), nullptr);
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
}

TEST_F(TerminalTest, DiagnosticModeShowsEachCodeSent) {
    // With M_DEBUG set, the code of each key sent is shown in row 23, five columns wide: "a" is
    // 97, so three blanks come before it.
    globals().M_DEBUG = 1;
    type_when_connected("a");
    press_when(23, 0, "   97", "{Alt-X}");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
    EXPECT_FALSE(said("Hanging up phone..."));
}

// The same bytes are echoed in both passes. With ANSI on, the sequences set the colour and take no
// columns, so R is red on black (04). With it off, each byte is drawn as a character in the normal
// 07.
TEST_F(TerminalTest, AnsiModeDrawsSequencesAndPlainModeShowsThem) {
    for (bool ansi : {true, false}) {
        set("ANSI", ansi);
        type_when_connected("\x1b[31mR\x1b[0m.");
        std::string line;
        rt::Attr colour = 0;
        // The full stop is the last byte typed, so once it shows, the whole text has come back.
        // The row and colour are read now because Alt-X writes its own text in row 2.
        when(2, -1, ".", [&] {
            line = rt::rtrim(row(2));
            colour = attr(2, 0);
            keys().script("{Alt-X}");
        });
        run_modem();
        EXPECT_TRUE(steps_done()) << ansi << dump();
        if (ansi) {
            EXPECT_EQ(line, "R.");
            EXPECT_EQ(int(colour), 0x04);
        } else {
            EXPECT_EQ(line, "\x1b[31mR\x1b[0m.");
            EXPECT_EQ(int(colour), 0x07);
        }
        // The next pass makes a new call and gets a fresh modem for it.
        modem_.reset();
        start_modem();
    }
}

TEST_F(TerminalTest, AFormFeedClearsTheScreenAndTheRestFollows) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the c
    // and d would become part of the code.
    type_when_connected("ab\x0c" "cd");
    std::string top, second;
    // The form feed also moves the cursor to the top left corner, so "cd" starts at row 0 and "ab"
    // is gone.
    when(0, 0, "cd", [&] {
        top = rt::rtrim(row(0));
        second = rt::rtrim(row(1));
        keys().script("{Alt-X}");
    });
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(top, "cd");
    EXPECT_EQ(second, "");
}

TEST_F(TerminalTest, EverythingTheBoardSentBeforeItHungUpIsShown) {
    // Forty lines in one burst from a local board on raw TCP through the
    // internet modem, then the board hangs up: far more than one pass takes
    // is still in the receive buffer when the carrier goes.
    {
        // The inner block closes the file, and so writes it out, before the board runs it. sed
        // puts a carriage return at the end of each line, so that the next one starts at column 0.
        std::ofstream f("burst.sh");
        f << "seq -f 'line %02g of the last screen' 1 40 | sed 's/$/\\r/'\n";
    }
    int port = 0;
    const auto board = start_socat("SYSTEM:sh burst.sh", port);
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    set("DIALNO", "127.0.0.1:" + std::to_string(port));
    std::vector<std::string> screen;
    when(23, 0, "Carrier Dropped", [&] {
        // Rows 0 to 22 only, as row 23 holds the message.
        for (int r = 0; r < 23; ++r) screen.push_back(rt::rtrim(row(r)));
        keys().script(" ");
    });
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    const auto last = std::find(screen.begin(), screen.end(), "line 40 of the last screen");
    ASSERT_NE(last, screen.end()) << dump();
    ASSERT_NE(last, screen.begin());
    EXPECT_EQ(*(last - 1), "line 39 of the last screen");
}

// The shell sleeps for a second, so the echo of x may arrive while it runs. Both letters in row 2
// show that neither the byte received nor the key typed after it was lost.
TEST_F(TerminalTest, TheShellKeyComesBackToTheSameScreenAndNothingIsLost) {
    const std::string shell = dir() + "/slow_shell";
    write_file("slow_shell", "#!/bin/sh\nsleep 1\n");
    ::chmod(shell.c_str(), 0755);
    ::setenv("SHELL", shell.c_str(), 1);
    when(0, -1, "CONNECT", [this] {
        keys().script("x{Alt-F4}y");
    });
    press_when(2, 0, "xy", "{Alt-X}");
    run_modem();
    ::unsetenv("SHELL");
    EXPECT_TRUE(steps_done()) << dump();
}

// A board that keeps asking where the cursor is, in 300 KB of pages full of
// the requests, bells and other sequences: the replies go out behind the
// user's keys, and Alt-X is answered at once.
TEST_F(ModemTest, ABoardAskingForTheCursorWithoutEndCannotLockTheKeysOut) {
    // One page is 219 bytes: 11 of heading, 160 for the 40 requests and 48 of other sequences. The
    // loop stops at 1370 pages, 300030 bytes.
    std::string stream;
    for (int page = 0; stream.size() < 300000; ++page) {
        char head[32];
        std::snprintf(head, sizeof head, "\fPAGE %04d ", page);
        stream += head;
        for (int i = 0; i < 40; ++i) stream += "\033[6n";
        stream += "\a\033[31mjunk\033[2J\033[5n\033[?25l\033[99;99H\033[s\033[u\033[0m text ";
    }
    write_file("hostile.ans", stream);
    int port = 0;
    // The sleep keeps the line up after the file is sent, so the call cannot end through a lost
    // carrier before Alt-X is tried.
    auto board = start_socat("SYSTEM:cat " + dir() + "/hostile.ans; sleep 30", port);
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    set("DIALNO", "127.0.0.1:" + std::to_string(port));
    set("ANSI", true);
    using clock = std::chrono::steady_clock;
    clock::time_point pressed;
    // The prefix fits pages 300 to 399, so an idle call need not catch one exact page. By then the
    // board has asked for the cursor at least 12000 times.
    when(0, 0, "PAGE 03", [&] {
        pressed = clock::now();
        keys().script("{Alt-X}");
    });
    run_modem();
    // Measured to the return of MODEM, so leaving the terminal and closing the port count as well.
    const clock::duration answered = clock::now() - pressed;
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
    EXPECT_LT(answered, std::chrono::milliseconds(500));
    EXPECT_EQ(rt::ansi_console_replies(), "") << "no reply to the board is left for the main menu";
}

}  // namespace
}  // namespace plavik::test
