/*
 * Starts helper programs as child processes and collects their ends. The PeerProcess constructor
 * sends one output stream of the child into a pipe and reads it until a line holds the marker;
 * that line is kept, and the port is parsed from it on demand. A pid_ above 0 means a child not
 * yet waited for: stop(), wait() and wait_for() each reap it, reset pid_ and close the pipe, so a
 * later call finds nothing to do. The start functions build command lines for this class, while
 * spawn_program() returns a bare process id for wait_program() to reap.
 */
#include "support/peer_process.h"

#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>

extern char** environ;

namespace plavik::test {

PeerProcess::PeerProcess(const std::vector<std::string>& argv, bool from_stderr, const std::string& marker) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);    // never outlives a test that crashed
        ::setpgid(0, 0);                        // its own children go with it at stop()
        ::dup2(fds[1], from_stderr ? 2 : 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> args;
        // execvp takes pointers to non-const characters but does not write through them; they
        // point into argv, which lives until the call.
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // Reached only when execvp failed. The child is a copy of the test process, so it must not
        // run that process's exit handlers or flush its buffered output a second time.
        _exit(127);
    }
    ::close(fds[1]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string buf;
    // Polling in slices of 100 ms lets the deadline be seen while the peer prints nothing.
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c;
        // One byte at a time, so nothing after the answer line is taken from the pipe. A peer that
        // ends early closes its side, and the read of 0 bytes leaves the loop without waiting out
        // the 10 s.
        if (::read(fds[0], &c, 1) != 1) break;
        if (c != '\n') {
            buf += c;
            continue;
        }
        if (buf.find(marker) != std::string::npos) {
            line_ = buf;
            break;
        }
        buf.clear();
    }
    // The pipe stays open, so that later output never kills the peer.
    out_ = fds[0];
    // The destructor does not run for an object whose constructor throws, so the child is ended
    // and the pipe closed here.
    if (line_.empty()) {
        stop();
        throw std::runtime_error("peer did not start: " + argv[0]);
    }
}

PeerProcess::~PeerProcess() { stop(); }

int PeerProcess::port() const { return port_named_in(line_); }

int port_named_in(const std::string& line) {
    static const std::regex bare("^\\s*(\\d{1,5})\\s*$"), named(":(\\d{1,5})(?!\\d)(?![\\s\\S]*:\\d)");
    std::smatch m;
    if (std::regex_search(line, m, bare) || std::regex_search(line, m, named)) return std::stoi(m[1]);
    throw std::runtime_error("the peer's line names no port: \"" + line + "\"");
}

void PeerProcess::stop() {
    // Also guards the calls below: with pid_ at -1, kill() would signal every process that this
    // one may signal.
    if (pid_ <= 0) return;
    // The whole group: a child that socat forked for a connection would
    // otherwise hold the test's output open until it ends by itself.
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

int PeerProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    // A child ended by SIGTERM (15) gives 143, as a shell reports it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int PeerProcess::wait_for(double seconds) {
    if (pid_ <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    // With WNOHANG, 0 means still running. The child is asked before the clock, so one that has
    // already ended gives its status even when seconds is 0.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            stop();
            return -1;
        }
        ::usleep(500);
    }
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t spawn_program(const std::vector<std::string>& argv, int io) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Without a terminal to use, the program keeps the caller's standard input and output.
    if (io >= 0) {
        posix_spawn_file_actions_adddup2(&fa, io, 0);
        posix_spawn_file_actions_adddup2(&fa, io, 1);
    }
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno, and pid is not to be relied
    // on after a failure, hence the reset.
    if (::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int wait_program(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string peer_program(const std::string& name) { return std::string(PLAVIK_BINARY_DIR) + "/" + name; }

std::unique_ptr<PeerProcess> start_test_modem(long speed) {
    return std::make_unique<PeerProcess>(
        std::vector<std::string>{peer_program("test_modem"), "--speed", std::to_string(speed)});
}

std::unique_ptr<PeerProcess> start_telnet_board(const std::vector<std::string>& options) {
    std::vector<std::string> argv{peer_program("telnet_board")};
    argv.insert(argv.end(), options.begin(), options.end());
    return std::make_unique<PeerProcess>(argv);
}

std::unique_ptr<PeerProcess> start_board(const std::vector<std::string>& options) {
    std::vector<std::string> argv{"/usr/bin/python3", std::string(PLAVIK_SOURCE_DIR) + "/tools/board", "--port", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    // Lines printed before the one with "listening" are read and dropped.
    return std::make_unique<PeerProcess>(argv, false, "listening");
}

namespace {

// A TCP socket bound to a port of the loopback address that the system
// chose; its port in port.
int bound_loopback_socket(int& port) {
    // Close-on-exec keeps the socket out of programs started while it is held; a copy in one of
    // them would keep the port taken after the close here.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) throw std::runtime_error("socket");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // sin_port stays 0 from the initialiser, which asks the system to choose; getsockname then
    // reads the choice back.
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(s);
        throw std::runtime_error("bind");
    }
    port = ntohs(sa.sin_port);
    return s;
}

}  // namespace

RefusingPort::RefusingPort() { fd_ = bound_loopback_socket(port_); }
RefusingPort::~RefusingPort() { ::close(fd_); }

std::unique_ptr<PeerProcess> start_socat(const std::string& address, int& port, bool every_caller) {
    // Without fork, socat serves one connection and then ends.
    const std::string listen = std::string("TCP4-LISTEN:0,bind=127.0.0.1,reuseaddr") + (every_caller ? ",fork" : "");
    // The two -d options make socat print its notices, the "listening on" line among them, and it
    // prints them on standard error, so that stream is read.
    auto p = std::make_unique<PeerProcess>(std::vector<std::string>{"socat", "-d", "-d", listen, address}, true,
                                           "listening on");
    port = p->port();
    return p;
}

}  // namespace plavik::test
