/*
 * Carries a SpawnPlan out through posix_spawnp, then waits for the child and turns its end into a
 * number. spawn() has prepare() translate the plan into attributes and file actions, which live
 * only until spawn() returns. The caller passes the pid to wait_child() or end_group(), which reap
 * the child, and the status they return to exit_code().
 */
#include "platform/os/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/os/clock.h"

extern char** environ;

namespace rt::posix {

namespace {

// The spawn's attribute and file-action objects, destroyed on every path.
struct Objects {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    // Set only after the matching init succeeds, so that the destructor never destroys an object
    // that was not initialised.
    bool have_attr = false, have_actions = false;
    ~Objects() {
        if (have_actions) posix_spawn_file_actions_destroy(&actions);
        if (have_attr) posix_spawnattr_destroy(&attr);
    }
};

// The posix_spawn calls return their error number instead of setting errno; it is passed up, 0
// meaning success.
int prepare(const SpawnPlan& plan, Objects& o) {
    if (int e = posix_spawnattr_init(&o.attr)) return e;
    o.have_attr = true;
    if (int e = posix_spawn_file_actions_init(&o.actions)) return e;
    o.have_actions = true;
    short flags = 0;
    if (plan.own_group) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 makes the child's own pid its group id, which is what end_group() signals as
        // -pid.
        if (int e = posix_spawnattr_setpgroup(&o.attr, 0)) return e;
    }
    if (!plan.default_signals.empty()) {
        sigset_t set;
        sigemptyset(&set);
        for (int s : plan.default_signals) sigaddset(&set, s);
        flags |= POSIX_SPAWN_SETSIGDEF;
        if (int e = posix_spawnattr_setsigdefault(&o.attr, &set)) return e;
    }
    if (int e = posix_spawnattr_setflags(&o.attr, flags)) return e;
    if (plan.null_input) {
        if (int e = posix_spawn_file_actions_addopen(&o.actions, 0, "/dev/null", O_RDONLY, 0)) return e;
    }
    // File actions run in the order added: a pair aimed at 0 overrides /dev/null, and a later pair
    // sees what earlier ones changed.
    for (const auto& [from, to] : plan.fds) {
        if (int e = posix_spawn_file_actions_adddup2(&o.actions, from, to)) return e;
    }
    if (!plan.dir.empty()) {
        if (int e = posix_spawn_file_actions_addchdir_np(&o.actions, plan.dir.c_str())) return e;
    }
    return 0;
}

}  // namespace

pid_t spawn(const SpawnPlan& plan) {
    if (plan.argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    Objects o;
    int e = prepare(plan, o);
    if (e == 0) {
        std::vector<char*> args;
        for (const std::string& a : plan.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        // A program that cannot run is reported here: the child has then
        // already been reaped.
        e = posix_spawnp(&pid, plan.file.empty() ? args[0] : plan.file.c_str(), &o.actions, &o.attr, args.data(), environ);
        if (e == 0) return pid;
    }
    errno = e;
    return -1;
}

int wait_child(pid_t pid) {
    int st = 0;
    for (;;) {
        if (::waitpid(pid, &st, 0) == pid) return st;
        if (errno != EINTR) return -1;
    }
}

// Polls up to 50 times, 10 ms apart, so a child that ends early is reaped at once.
int end_group(pid_t pid) {
    ::kill(-pid, SIGTERM);
    int st = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, &st, WNOHANG) == pid) return st;
        system_clock().wait(nullptr, 0, 10);
    }
    ::kill(-pid, SIGKILL);
    return wait_child(pid);
}

int exit_code(int status) {
    // Tested before the macros, which would decode -1 as a real status. Otherwise exit 3 gives 3,
    // and SIGKILL (9) gives 137.
    if (status == -1) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace rt::posix
