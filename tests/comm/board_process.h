// tools/board started by a test on a free local port, serving one call.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace plavik::test {

class BoardProcess {
public:
    // Starts the board (telnet, or raw TCP) and waits until it listens;
    // `extra` arguments follow the board's own.
    bool start(bool raw, const std::vector<std::string>& extra = {}) {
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
            std::vector<std::string> args = {tool, "--once", "--port", p};
            if (raw) args.push_back("--raw");
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(tool.c_str(), argv.data());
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
