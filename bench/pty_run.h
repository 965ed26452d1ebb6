// A program run on a pseudo-terminal of 80 x 25, as a user starts it: its
// output read and kept with the time it came, keys written to it, its CPU
// time read while it runs. For the benchmarks that time the real binary.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report.h"
#include "support/pty_process.h"

namespace bench {

inline double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The directory of the benchmark binaries (build-release/).
inline std::filesystem::path build_dir() {
    return std::filesystem::canonical("/proc/self/exe").parent_path();
}

inline std::filesystem::path source_dir() {
    for (std::filesystem::path p : {std::filesystem::current_path(), build_dir().parent_path()})
        if (std::filesystem::exists(p / "samples/make_registry.py")) return p;
    std::fprintf(stderr, "run from the source directory (samples/make_registry.py not found)\n");
    std::exit(1);
}

inline void run_or_die(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

class PtyRun {
public:
    // Starts argv[0] with the given arguments in dir, TERM=xterm-256color
    // (and the variables of `env`, "NAME=value").
    PtyRun(const std::vector<std::string>& argv, const std::filesystem::path& dir,
           const std::vector<std::string>& env = {}) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        started_ = now_ms();
        plavik::test::PtySetup setup;
        setup.size = &ws;
        setup.dir = dir.string();
        setup.env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "LINES", "COLUMNS"};
        setup.env.insert(setup.env.end(), env.begin(), env.end());
        pid_ = plavik::test::start_on_pty(argv, setup, master_);
        if (pid_ < 0) {
            std::perror("forkpty");
            std::exit(1);
        }
    }
    ~PtyRun() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    double started() const { return started_; }
    const std::string& out() const { return out_; }
    size_t bytes() const { return out_.size(); }

    // Reads what is there within timeout_ms; false when nothing came.
    bool pump(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[65536];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, size_t(n));
        return true;
    }

    // The time (ms since the start) at which text first appeared in the
    // output from byte `from` on; -1 when it did not within timeout_ms.
    double wait_for(const std::string& text, size_t from = 0, int timeout_ms = 60000) {
        const double end = now_ms() + timeout_ms;
        for (;;) {
            if (out_.find(text, from) != std::string::npos) return now_ms() - started_;
            if (now_ms() > end) return -1;
            pump(10);
        }
    }

    // Reads as fast as the program writes until text appears in what comes
    // after byte `from`: the moment it came (now_ms()), -1 when it did not
    // within timeout_ms. Each piece is searched once, so a program that
    // writes much costs no more to follow.
    double drain_until(const std::string& text, size_t from, int timeout_ms) {
        const double end = now_ms() + timeout_ms;
        size_t scan = from;
        for (;;) {
            const size_t at = out_.find(text, scan);
            if (at != std::string::npos) return now_ms();
            if (out_.size() >= scan + text.size()) scan = out_.size() - text.size() + 1;
            if (now_ms() > end) return -1;
            pump(10);
        }
    }

    // Reads until quiet_ms pass without output.
    void settle(int quiet_ms) {
        while (pump(quiet_ms)) {}
    }

    void send(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != ssize_t(keys.size())) std::perror("write");
    }

    // The program's time on a processor and waiting for one so far, in ms
    // (the scheduler's own count, to the nanosecond).
    std::pair<double, double> sched_ms() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/schedstat");
        double run = 0, wait = 0;
        f >> run >> wait;
        return {run / 1e6, wait / 1e6};
    }

    // User and system CPU time of the program so far, in ms.
    double cpu_ms() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/stat");
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const size_t close = s.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream in(s.substr(close + 2));
        std::string field;
        double ut = 0, st = 0;
        for (int i = 3; i <= 15 && in >> field; ++i) {
            if (i == 14) ut = std::atof(field.c_str());
            if (i == 15) st = std::atof(field.c_str());
        }
        return (ut + st) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

    // Peak resident memory of the program so far, in kB.
    long peak_rss_kb() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        return -1;
    }

    // Waits for the program to end (reading its output meanwhile); its exit
    // status, -1 when killed after timeout_ms.
    int wait_exit(int timeout_ms = 10000) {
        const double end = now_ms() + timeout_ms;
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                settle(5);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (now_ms() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                reaped_ = true;
                return -1;
            }
            pump(5);
        }
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    double started_ = 0;
    std::string out_;
};

}  // namespace bench
