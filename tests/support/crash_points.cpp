// Children killed between two write steps, at a moment or once a
// condition holds; children that end without clean-up.
#include "support/crash_points.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/os/posix_io.h"
#include "platform/table/mapped_tail.h"
#include "support/eventually.h"

namespace plavik::test {

namespace {

// Forks a child to do the work, kills it with SIGKILL at a counted hook call, after a delay or
// once a condition holds, and judges the outcome from its wait status. Counter and hooks are set
// inside the child, so the parent's copies stay untouched.
long g_left = 0;

void count_down() {
    // Starting from 3, two calls pass and the third kills; a start of 0 goes negative and does not
    // fire.
    if (--g_left == 0) raise(SIGKILL);
}

pid_t start_child(const std::function<void()>& child) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        try {
            child();
        } catch (...) {
            // Keeps the exception from unwinding into the parent's code copied by fork; run()
            // turns this code into a throw.
            _exit(3);
        }
        _exit(0);
    }
    return pid;
}

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

// Negative micros means no timed kill; false means the child finished first with code 0.
bool run(const std::function<void()>& child, long micros) {
    const pid_t pid = start_child(child);
    if (micros >= 0) {
        usleep(useconds_t(micros));
        // Still unreaped, the child keeps its pid even if it has already ended, so no other
        // process can be hit.
        kill(pid, SIGKILL);
    }
    const int status = reap(pid);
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

bool killed_at_rename(long k, const std::function<void()>& work) {
    return run(
        [&] {
            g_left = k;
            rt::posix::beside_hook = count_down;
            work();
            rt::posix::beside_hook = nullptr;
        },
        -1);
}

bool killed_after(long micros, const std::function<void()>& work) { return run(work, micros); }

bool killed_when(const std::function<bool()>& ready, const std::function<void()>& work) {
    const pid_t pid = start_child(work);
    const bool held = eventually(ready, 10000);
    kill(pid, SIGKILL);
    return held && WIFSIGNALED(reap(pid));
}

int exit_of_child(const std::function<void()>& work) {
    const int status = reap(start_child(work));
    // Death by a signal gives -1, outside the exit codes 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plavik::test
