#include "platform/io/command.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/runtime.h"
#include "platform/os/spawn.h"
#include "platform/os/unique_fd.h"
#include "platform/io/console.h"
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
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix::UniqueFd output(fds[0]);
    posix::UniqueFd child_end(fds[1]);
    posix::SpawnPlan plan;
    plan.file = "/bin/sh";
    plan.argv = {"sh", "-c", line};
    plan.null_input = true;
    plan.fds = {{child_end.get(), 1}, {child_end.get(), 2}};
    plan.default_signals = {SIGPIPE};
    const pid_t pid = posix::spawn(plan);
    child_end.reset();   // the child's copy alone keeps the pipe open: its end is our end of input
    if (pid < 0) return -1;
    std::string pending;   // an incomplete UTF-8 sequence waits for the rest
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(output.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        size_t cut = pending.size();
        // Keep back a trailing partial sequence (at most 3 bytes).
        for (size_t k = 1; k <= 3 && k <= pending.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(pending[pending.size() - k]);
            if ((c & 0xC0) == 0x80) continue;
            const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len > k) cut = pending.size() - k;
            break;
        }
        console_write(for_screen(pending.substr(0, cut)), runtime().screen.colors().standard);
        pending.erase(0, cut);
        refresh();
    }
    if (!pending.empty()) console_write(for_screen(pending), runtime().screen.colors().standard);
    output.reset();
    const int st = posix::wait_child(pid);
    refresh();
    return posix::exit_code(st);
}

}  // namespace rt
