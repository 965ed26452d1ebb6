/*
 * Runs a program on a pseudo-terminal; a positive pid marks a child not yet reaped, which the
 * destructor kills and reaps.
 */
#include "pty_peer.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "support/pty_process.h"

namespace plavik::test {

bool PtyPeer::start(const std::vector<std::string>& argv, const std::string& dir) {
    // Raw modes keep the terminal from echoing or translating binary bytes.
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    PtySetup setup;
    setup.modes = &raw;
    setup.dir = dir;
    const char* log = getenv("PTY_PEER_LOG");
    setup.errors = log ? log : "/dev/null";
    pid = start_on_pty(argv, setup, master);
    return pid > 0;
}

int PtyPeer::wait() {
    if (pid <= 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    // A second wait then returns -1, and kill_now cannot hit a reused process number.
    pid = -1;
    // Death by SIGKILL (9) gives 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

void PtyPeer::kill_now(int sig) {
    if (pid > 0) ::kill(pid, sig);
}

PtyPeer::~PtyPeer() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        wait();
    }
    if (master >= 0) close(master);
}

}  // namespace plavik::test
