// tools/board started by a test on a free local port, serving one call.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace plavik::test {

class BoardProcess {
public:
    // Starts the board (telnet, or raw TCP) and waits until it listens.
    bool start(bool raw) {
        int out[2];
        if (pipe(out) != 0) return false;
        static int next = 0;
        port = 20000 + (getpid() * 7 + next++) % 30000;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string tool = std::string(PLAVIK_SOURCE_DIR) + "/tools/board";
            const std::string p = std::to_string(port);
            if (raw)
                execl(tool.c_str(), tool.c_str(), "--raw", "--once", "--port", p.c_str(), static_cast<char*>(nullptr));
            else
                execl(tool.c_str(), tool.c_str(), "--once", "--port", p.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);   // "board: listening ..."
        out_ = out[0];
        return n > 0 && std::string(buf, size_t(n)).find("listening") != std::string::npos;
    }
    ~BoardProcess() {
        if (out_ >= 0) close(out_);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    int port = 0;
    pid_t pid = -1;

private:
    int out_ = -1;
};

}  // namespace plavik::test
