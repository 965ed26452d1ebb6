// Children killed between two write steps or at a moment.
#include "support/crash_points.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/table/mapped_tail.h"

namespace plavik::test {

namespace {

long g_left = 0;

void count_down() {
    if (--g_left == 0) raise(SIGKILL);
}

bool run(const std::function<void()>& child, long micros) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        try {
            child();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    if (micros >= 0) {
        usleep(useconds_t(micros));
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the writer failed on its own");
    return false;
}

}  // namespace

bool killed_at_step(long k, const std::function<void()>& work) {
    return run(
        [&] {
            g_left = k;
            rt::set_write_step_hook(count_down);
            work();
            rt::set_write_step_hook(nullptr);
        },
        -1);
}

bool killed_after(long micros, const std::function<void()>& work) { return run(work, micros); }

}  // namespace plavik::test
