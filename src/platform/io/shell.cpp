// The interactive command processor: the user's shell started with the
// terminal handed over, the program's own interrupt handlers held off.
#include "platform/io/shell.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/runtime/runtime.h"
#include "platform/os/spawn.h"

namespace rt {

int run_shell() {
    const char* env = std::getenv("SHELL");
    const std::string shell = env && *env ? env : "/bin/sh";
    Runtime& r = runtime();
    r.backend().suspend();
    // Ctrl-C and Ctrl-\ typed at the shell go to the whole foreground group:
    // the program ignores them until the shell is back, as system() does.
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int status = -1;
    // The shell gets the keyboard's signals back; /bin/sh when $SHELL cannot run.
    posix::SpawnPlan plan;
    plan.file = shell;
    plan.argv = {shell, "-i"};
    plan.default_signals = {SIGINT, SIGQUIT};
    pid_t pid = posix::spawn(plan);
    if (pid < 0) {
        plan.file = "/bin/sh";
        plan.argv = {"sh", "-i"};
        pid = posix::spawn(plan);
    }
    if (pid > 0) {
        const int ws = posix::wait_child(pid);
        status = ws != -1 && WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    r.backend().resume();
    refresh();
    return status;
}

}  // namespace rt
