// How a benchmark ends the peers it starts: never by waiting on them without
// a limit. A peer whose side is done is given a moment to end by itself and
// is then ended; a run that goes past its limit is cut by a watchdog, which
// ends this process's children, and the run is counted as a stall.
#pragma once
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace bench {

// Waits up to `seconds` for the program to end; past that it is killed.
// True when it ended by itself.
inline bool end_within(pid_t pid, double seconds, int* status = nullptr) {
    if (pid <= 0) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid || r < 0) {
            if (status) *status = st;
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    if (status) *status = st;
    return false;
}

// Every direct child of this process, each sent `sig` (by its id).
inline int signal_children(int sig) {
    const pid_t self = ::getpid();
    int n = 0;
    DIR* d = ::opendir("/proc");
    if (!d) return 0;
    while (dirent* e = ::readdir(d)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f) continue;
        char buf[512];
        const size_t len = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[len] = 0;
        // "pid (name) state ppid ...": the name may hold blanks, its ')' is the last one.
        const char* close = std::strrchr(buf, ')');
        if (!close) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == self && state != 'Z') {
            ::kill(pid, sig);
            ++n;
        }
    }
    ::closedir(d);
    return n;
}

// A limit on one run: past `seconds` it calls `cut` (by default: kill this
// process's children) and says so by fired().
class Watchdog {
public:
    explicit Watchdog(double seconds, std::function<void()> cut = {}) : cut_(std::move(cut)) {
        thread_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> g(m_);
            if (cv_.wait_for(g, std::chrono::duration<double>(seconds), [this] { return done_; })) return;
            fired_ = true;
            if (cut_) cut_();
            else signal_children(SIGKILL);
        });
    }
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void stop() {
        {
            std::lock_guard<std::mutex> g(m_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool fired() const { return fired_; }

private:
    std::function<void()> cut_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace bench
