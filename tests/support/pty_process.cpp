/*
 * Forks a child on a new pseudo-terminal and applies the setup there, between fork and exec, so
 * the caller's own directory, environment and errors stay as they were.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

namespace plavik::test {

pid_t start_on_pty(const std::vector<std::string>& argv, const PtySetup& setup, int& master) {
    const pid_t pid = ::forkpty(&master, nullptr, setup.modes, setup.size);
    if (pid < 0) return -1;
    if (pid == 0) {
        // Opened before the change of directory, so a relative path counts from the caller's
        // directory.
        if (!setup.errors.empty()) {
            const int err = ::open(setup.errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, 2);
        }
        if (!setup.dir.empty() && ::chdir(setup.dir.c_str()) != 0) _exit(126);
        for (const std::string& e : setup.env) {
            // "TERM=vt100" splits at 4; only the first '=' counts, so a value may contain more.
            const size_t eq = e.find('=');
            if (eq == std::string::npos)
                ::unsetenv(e.c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    return pid;
}

}  // namespace plavik::test
