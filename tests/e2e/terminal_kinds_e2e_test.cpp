// The real binary on a pseudo-terminal under locales and terminal types
// other than a UTF-8 xterm, read byte by byte: under C and Latin-1 the
// boxes are the terminal's own line drawing (smacs, the acsc letters,
// rmacs), with no UTF-8 anywhere, and a Latin-1 letter typed comes back in
// Latin-1; a terminal that cannot address the cursor is refused with one
// line, exit status 1 and its modes as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <termios.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/headless.h"
#include "pty_program.h"

namespace plavik::test {
namespace {

int exit_status(int wait_status) { return wait_status != -1 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

// xterm's alternate character set: smacs, rmacs, and colours between them.
const std::string SGR = "(\x1b\\[[0-9;]*m)*";
const std::regex MENU_TITLE("\x1b\\(0" + SGR + "lq.*u\x1b\\(B" + SGR + " MAIN MENU \x1b\\(0" + SGR + "tq");

class TerminalKinds : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("e2e-kinds"); }
    void TearDown() override {
        p_.stop();
        remove_tree(dir_);
    }
    void start(const std::vector<std::string>& env, const termios* modes = nullptr) {
        PtySetup setup;
        setup.modes = modes;
        setup.dir = dir_;
        setup.env = env;
        ASSERT_NO_FATAL_FAILURE(p_.start(setup));
    }
    // The first-time question answered N, and the main menu drawn after it.
    void to_main_menu() {
        ASSERT_TRUE(p_.read_until("Would you like to create the jobs database (Y/N)?")) << p_.printable();
        const size_t from = p_.out.size();
        p_.type("n\r");
        ASSERT_TRUE(p_.read_until("Quit to DOS", from)) << p_.printable();
        menu_ = p_.out.substr(from);
    }
    static bool any_8bit(const std::string& s) {
        for (unsigned char c : s)
            if (c >= 0x80) return true;
        return false;
    }
    std::string dir_, menu_;
    PtyProgram p_;
};

TEST_F(TerminalKinds, UnderTheCLocaleBoxesAreTheTerminalsLineDrawing) {
    start({"TERM=xterm-256color", "LANG=C", "LC_ALL=C", "LC_CTYPE"});
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    EXPECT_TRUE(std::regex_search(menu_, MENU_TITLE)) << p_.printable();
    EXPECT_NE(menu_.find("\x1b(0"), std::string::npos);
    EXPECT_FALSE(any_8bit(p_.out)) << "nothing but ASCII and sequences" << p_.printable();
    p_.type("q");
    EXPECT_EQ(exit_status(p_.wait_end()), 0);
}

// A UTF-8 locale named but not installed (a fresh container, an ssh
// session carrying the client's LANG): still UTF-8, boxes as Unicode.
TEST_F(TerminalKinds, AUtf8LocaleThatIsNotInstalledIsStillUtf8) {
    start({"TERM=xterm-256color", "LANG=xx_YY.UTF-8", "LC_ALL", "LC_CTYPE"});
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    EXPECT_NE(menu_.find("\u2563 MAIN MENU \u2560"), std::string::npos) << p_.printable();
    EXPECT_EQ(menu_.find("\x1b(0"), std::string::npos) << p_.printable();
}

// A Latin-1 locale of its own (localedef, into the test's directory): the
// boxes as under C, and é typed (byte E9) shown back as byte E9.
TEST_F(TerminalKinds, UnderALatin1LocaleLettersAreLatin1AndBoxesTheLineDrawing) {
    const std::string locales = dir_ + "/locales";
    ASSERT_EQ(std::system(("mkdir -p '" + locales + "' && localedef -i de_DE -f ISO-8859-1 '" + locales +
                           "/de_DE.ISO-8859-1' >/dev/null 2>&1")
                              .c_str()),
              0)
        << "localedef could not make de_DE.ISO-8859-1: the locales package (tools/deps.sh) is missing";
    start({"TERM=xterm-256color", "LOCPATH=" + locales, "LANG=de_DE.ISO-8859-1", "LC_ALL", "LC_CTYPE"});
    ASSERT_NO_FATAL_FAILURE(to_main_menu());
    EXPECT_TRUE(std::regex_search(menu_, MENU_TITLE)) << p_.printable();
    EXPECT_FALSE(any_8bit(menu_)) << p_.printable();
    p_.type("c");
    ASSERT_TRUE(p_.read_until("Enter source filename")) << p_.printable();
    const size_t from = p_.out.size();
    p_.type("caf\xe9");   // the field takes capitals: CAF, and é, which has no capital in code page 437
    ASSERT_TRUE(p_.read_until("F", from)) << p_.printable();
    ASSERT_TRUE(p_.read_until("\xe9", p_.out.find('F', from))) << p_.printable();
    EXPECT_EQ(p_.out.find("\xc3\xa9", from), std::string::npos) << "not UTF-8" << p_.printable();
}

TEST_F(TerminalKinds, ATerminalWithoutCursorAddressingIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* term;
        const char* line;
    };
    const Case cases[] = {
        {"dumb", "plavik: the terminal \"dumb\" (TERM) cannot move the cursor: PLAVIK needs a full-screen "
                 "terminal (xterm, linux, screen ...)\r\n"},
        {"no-such-terminal", "plavik: the terminal \"no-such-terminal\" (TERM) is not in the terminfo database: "
                             "PLAVIK needs a full-screen terminal (xterm, linux, screen ...)\r\n"},
        {"", "plavik: TERM is not set: PLAVIK needs a full-screen terminal (xterm, linux, screen ...)\r\n"},
    };
    // A cooked terminal as a shell leaves it, with settings a program rarely has.
    termios modes{};
    modes.c_iflag = ICRNL | IXON | IUTF8;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = CS8 | CREAD | B38400;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    modes.c_cc[VINTR] = 3;
    modes.c_cc[VERASE] = 0x7f;
    modes.c_cc[VKILL] = 21;
    modes.c_cc[VEOF] = 4;
    modes.c_cc[VMIN] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        start({std::string("TERM=") + c.term, "LANG=C.UTF-8"}, &modes);
        EXPECT_EQ(exit_status(p_.wait_end()), 1);
        EXPECT_EQ(p_.out, c.line) << "the one line, and nothing drawn" << p_.printable();
        EXPECT_EQ(p_.out.find('\x1b'), std::string::npos);
        termios now{};
        ASSERT_EQ(tcgetattr(p_.master, &now), 0);
        EXPECT_EQ(now.c_iflag, modes.c_iflag);
        EXPECT_EQ(now.c_oflag, modes.c_oflag);
        EXPECT_EQ(now.c_lflag, modes.c_lflag);
        EXPECT_EQ(std::memcmp(now.c_cc, modes.c_cc, sizeof now.c_cc), 0);
        p_.close_terminal();
    }
}

}  // namespace
}  // namespace plavik::test
