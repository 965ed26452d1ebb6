#include "pty_peer.h"

#include <sys/ioctl.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace plavik::test {

bool PtyPeer::start(const std::vector<std::string>& argv, const std::string& dir) {
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B115200);
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        const char* log = getenv("PTY_PEER_LOG");
        const int null = open(log ? log : "/dev/null", O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(null, 2);
        if (slave > 2) close(slave);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    close(slave);
    return true;
}

int PtyPeer::wait() {
    if (pid <= 0) return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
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
