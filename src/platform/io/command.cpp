/*
 * Runs a shell command as a child process and shows what it prints while it is still running. The
 * child's output and errors share one pipe; the parent reads it piece by piece, holds back a
 * character cut in two, converts the rest for the screen and writes it. Only when the pipe has
 * ended does it wait for the child and turn its status into the result.
 */
#include "platform/io/command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/runtime.h"
#include "platform/screen/console.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"

namespace rt {

namespace {

// Output as the screen shows it: code page 437, each line feed a new line.
std::string for_screen(const std::string& utf8) {
    std::string out;
    for (char c : utf8_to_cp437(utf8)) {
        // The carriage return takes the cursor back to the first column: "a\nb" goes out as
        // "a\r\nb".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

int run_command(const std::string& line) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the command; the copies made by dup2() on 1 and 2
    // do not inherit the flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, 0);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::signal(SIGPIPE, SIG_DFL);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string pending;   // an incomplete UTF-8 sequence waits for the rest
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The read returns 0 once no process holds the write end any more, which is why the parent
        // closes its own copy before the loop.
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        size_t cut = pending.size();
        // Keep back a trailing partial sequence (at most 3 bytes).
        for (size_t k = 1; k <= 3 && k <= pending.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(pending[pending.size() - k]);
            if ((c & 0xC0) == 0x80) continue;
            // The lead byte tells the length of its sequence. If the data ends in E2 82, the
            // second step back finds E2 with length 3, more than the 2 bytes present, so both wait
            // for the next read.
            const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len > k) cut = pending.size() - k;
            break;
        }
        console_write(for_screen(pending.substr(0, cut)), R().screen.colors().standard);
        pending.erase(0, cut);
        refresh();
    }
    // Bytes still waiting at the end belong to a character that was never completed; they are
    // shown as they are rather than lost.
    if (!pending.empty()) console_write(for_screen(pending), R().screen.colors().standard);
    ::close(fds[0]);
    int st = 0;
    // A signal may interrupt the wait before the child has ended, so it is taken up again.
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    refresh();
    return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}

}  // namespace rt
