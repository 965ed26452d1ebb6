// The real binary on a pseudo-terminal, sent the signals that end a process
// by default: each ends it with the terminal as it was (modes, screen,
// cursor) and its tables closed; a broken pipe does not end it at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/table/table.h"
#include "support/headless.h"
#include "pty_program.h"

namespace plavik::test {
namespace {

class E2ESignals : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("signals"); }
    void TearDown() override {
        p_.stop();
        remove_tree(dir_);
    }
    // Starts the program in the directory and waits for its first question.
    void start() {
        PtySetup setup;
        setup.dir = dir_;
        setup.env = {"TERM=xterm-256color"};
        ASSERT_NO_FATAL_FAILURE(p_.start(setup));
        ASSERT_TRUE(p_.read_until("Would you like to create the jobs database")) << p_.out;
    }
    int wait_end() { return p_.wait_end(); }
    void signal_program(int sig) const { p_.signal_program(sig); }
    std::string dir_;
    PtyProgram p_;
};

TEST_F(E2ESignals, EverySignalThatEndsTheProgramRestoresTheTerminal) {
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        start();
        termios raw_modes;
        ASSERT_EQ(tcgetattr(p_.master, &raw_modes), 0);
        EXPECT_EQ(raw_modes.c_lflag & ICANON, 0u);   // the program has the terminal raw
        const size_t before = p_.out.size();
        signal_program(sig);
        const int status = wait_end();
        ASSERT_NE(status, -1) << "the program did not end";
        const std::string tail = p_.out.substr(before);
        EXPECT_NE(tail.find("\033[?25h"), std::string::npos) << "cursor shown again";
        EXPECT_NE(tail.find("\033[?1049l"), std::string::npos) << "alternate screen left";
        termios now;
        if (tcgetattr(p_.master, &now) == 0) {   // the pty outlives the program while we hold it
            EXPECT_NE(now.c_lflag & ICANON, 0u) << "line mode back";
            EXPECT_NE(now.c_lflag & ECHO, 0u) << "echo back";
        }
        p_.close_terminal();
        // The tables were closed whole: they open, as the next start opens them.
        EXPECT_EQ(rt::Table::open(dir_ + "/PLAVIK.DBF")->reccount(), 0);
        EXPECT_EQ(rt::Table::open(dir_ + "/PLAVIK.INI")->reccount(), 1);
    }
}

TEST_F(E2ESignals, ABrokenPipeDoesNotEndTheProgram) {
    start();
    signal_program(SIGPIPE);
    ASSERT_EQ(wait_end(), -1) << "ended by SIGPIPE";
    signal_program(SIGTERM);
    EXPECT_NE(wait_end(), -1);
}

// A terminal that goes away without a hang-up signal reaching the program
// (here: the program in a session of its own, the terminal not its
// controlling one) still ends it, and at once, not spinning on reads that
// come back empty.
TEST_F(E2ESignals, ATerminalGoneWithoutItsSignalEndsTheProgram) {
    const char* bin = std::getenv("PLAVIK_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string was = bin, wrapper = dir_ + "/own-session";
    {
        std::ofstream w(wrapper);
        w << "#!/bin/sh\ntrap '' HUP\nexec setsid -w '" << was << "' \"$@\"\n";
    }
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
    setenv("PLAVIK_BIN", wrapper.c_str(), 1);
    start();
    setenv("PLAVIK_BIN", was.c_str(), 1);
    p_.close_terminal();
    const int status = wait_end();
    ASSERT_NE(status, -1) << "the program runs on without its terminal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP) << status;
}

}  // namespace
}  // namespace plavik::test
