// The interactive command processor: fork and exec the user's shell with the
// terminal handed over, the program's own interrupt handlers held off.
#include "platform/io/shell.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/core/runtime.h"

namespace rt {

int run_shell() {
    const char* env = std::getenv("SHELL");
    const std::string shell = env && *env ? env : "/bin/sh";
    Runtime& r = R();
    r.backend().suspend();
    // Ctrl-C and Ctrl-\ typed at the shell go to the whole foreground group:
    // the program ignores them until the shell is back, as system() does.
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int status = -1;
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        execl(shell.c_str(), shell.c_str(), "-i", static_cast<char*>(nullptr));
        execl("/bin/sh", "sh", "-i", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) {
        int ws = 0;
        while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {}
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    r.backend().resume();
    refresh();
    return status;
}

}  // namespace rt
