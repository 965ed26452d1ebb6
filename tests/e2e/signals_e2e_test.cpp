// The real binary on a pseudo-terminal, sent the signals that end a process
// by default: each ends it with the terminal as it was (modes, screen,
// cursor) and its tables closed; a broken pipe does not end it at all.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/table/table.h"
#include "support/headless.h"
#include "support/pty_process.h"

namespace plavik::test {
namespace {

class E2ESignals : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("signals"); }
    void TearDown() override {
        if (pid_ > 0) {
            signal_program(SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        remove_tree(dir_);
    }
    // Starts the program in the directory and waits for its first question.
    void start() {
        const char* bin = std::getenv("PLAVIK_BIN");
        ASSERT_NE(bin, nullptr);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        PtySetup setup;
        setup.size = &ws;
        setup.dir = dir_;
        setup.env = {"TERM=xterm-256color"};
        pid_ = start_on_pty({bin}, setup, master_);
        ASSERT_GE(pid_, 0);
        ASSERT_TRUE(read_until("Would you like to create the jobs database")) << out_;
    }
    // Reads the program's output until it shows text (or 10 s pass).
    bool read_until(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !read_some(100)) return false;
        }
        return true;
    }
    bool read_some(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;   // nothing yet
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, size_t(n));
        return true;
    }
    // Waits up to 5 s for the end; the wait status, -1 when it runs on.
    // Once the program has let go of the terminal a read fails at once, so
    // the wait is counted in time, not in reads.
    int wait_end() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (!read_some(50)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (read_some(20) && !out_.empty()) {
                    pollfd p{master_, POLLIN, 0};
                    if (poll(&p, 1, 20) <= 0) break;
                }
                return status;
            }
        }
        return -1;
    }
    // Only ever the program started here: never a process group or -1.
    void signal_program(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    std::string dir_, out_;
    pid_t pid_ = -1;
    int master_ = -1;
};

TEST_F(E2ESignals, EverySignalThatEndsTheProgramRestoresTheTerminal) {
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        out_.clear();
        start();
        termios raw_modes;
        ASSERT_EQ(tcgetattr(master_, &raw_modes), 0);
        EXPECT_EQ(raw_modes.c_lflag & ICANON, 0u);   // the program has the terminal raw
        const size_t before = out_.size();
        signal_program(sig);
        const int status = wait_end();
        ASSERT_NE(status, -1) << "the program did not end";
        const std::string tail = out_.substr(before);
        EXPECT_NE(tail.find("\033[?25h"), std::string::npos) << "cursor shown again";
        EXPECT_NE(tail.find("\033[?1049l"), std::string::npos) << "alternate screen left";
        termios now;
        if (tcgetattr(master_, &now) == 0) {   // the pty outlives the program while we hold it
            EXPECT_NE(now.c_lflag & ICANON, 0u) << "line mode back";
            EXPECT_NE(now.c_lflag & ECHO, 0u) << "echo back";
        }
        close(master_);
        master_ = -1;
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

}  // namespace
}  // namespace plavik::test
