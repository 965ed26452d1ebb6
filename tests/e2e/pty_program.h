// The real plavik binary on a pseudo-terminal of its own, for the
// end-to-end tests that read the bytes it writes: its output gathered as it
// comes, keys typed, its end waited for. Killed, if still running, at the end.
#pragma once
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/pty_process.h"

namespace plavik::test {

class PtyProgram {
public:
    PtyProgram() = default;
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;
    ~PtyProgram() { stop(); }

    // Starts $PLAVIK_BIN at 80 x 25 (with the setup's directory, environment
    // and modes); a test failure when it cannot.
    void start(PtySetup setup) {
        stop();
        out.clear();
        const char* bin = std::getenv("PLAVIK_BIN");
        ASSERT_NE(bin, nullptr);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (!setup.size) setup.size = &ws;
        pid = start_on_pty({bin}, setup, master);
        ASSERT_GE(pid, 0);
    }
    // Reads until the output holds text at or after `from` (or 10 s pass).
    bool read_until(const std::string& text, size_t from = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !read_some(100)) return false;
        }
        return true;
    }
    // What came within ms; false once the terminal is gone.
    bool read_some(int ms) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;   // nothing yet
        char buf[4096];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, size_t(n));
        return true;
    }
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Waits up to 5 s for the end, the output read to its last byte; the
    // wait status, -1 when it runs on. Once the program has let go of the
    // terminal a read fails at once, so the wait is counted in time, not in reads.
    int wait_end() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (!read_some(50)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                while (read_some(20) && !out.empty()) {
                    pollfd p{master, POLLIN, 0};
                    if (poll(&p, 1, 20) <= 0) break;
                }
                return status;
            }
        }
        return -1;
    }
    // Only ever the program started here: never a process group or -1.
    void signal_program(int sig) const {
        if (pid > 0) kill(pid, sig);
    }
    void close_terminal() {
        if (master >= 0) close(master);
        master = -1;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        close_terminal();
    }
    // The output with every byte outside printable ASCII as \xNN, after a newline.
    std::string printable() const {
        static const char HEX[] = "0123456789abcdef";
        std::string p = "\n";
        for (unsigned char c : out) {
            if (c >= 32 && c < 127) p += char(c);
            else p += std::string("\\x") + HEX[c >> 4] + HEX[c & 15];
        }
        return p;
    }

    std::string out;
    pid_t pid = -1;
    int master = -1;
};

}  // namespace plavik::test
