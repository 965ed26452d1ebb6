// Peers that the tests and the benchmarks start and stop: the pty test
// modem, the telnet board, tools/board, socat. Each runs as a child process;
// its first answer line (a terminal path, a port number) tells the caller
// where to find it. The boards and socat take a port of their own (port 0)
// and name it in that line, so no other program can take it between the
// choice and the listen.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace plavik::test {

class PeerProcess {
public:
    // Starts argv; waits up to 10 s for a line of its standard output (or
    // its standard error) that contains `marker` ("" : the first line).
    PeerProcess(const std::vector<std::string>& argv, bool from_stderr = false,
                const std::string& marker = "");
    ~PeerProcess();     // terminates it
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    const std::string& line() const { return line_; }
    // The port the answer line names: the line itself as a number
    // (telnet_board), or its last ":PORT" (tools/board's "listening on
    // 127.0.0.1:PORT", socat's); throws when it names none.
    int port() const;
    bool running() const { return pid_ > 0; }
    void stop();
    // Waits for it to end by itself: its exit status, 128 + the signal that
    // ended it, -1 when it is not running.
    int wait();
    // The same for at most `seconds`; past that it is stopped, and -1
    // says it did not end by itself.
    int wait_for(double seconds);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string line_;
};

// The port a peer's answer line names, as PeerProcess::port() reads it.
int port_named_in(const std::string& line);

// A program run to its end rather than a peer: argv started with its errors
// thrown away and, when io >= 0, its standard input and output on io (a
// terminal); its process id, -1 when it could not start.
pid_t spawn_program(const std::vector<std::string>& argv, int io = -1);
// Waits for such a program: its exit status, 128 + the signal that ended it.
int wait_program(pid_t pid);

// A program of the tests built next to them (test_modem, telnet_board).
std::string peer_program(const std::string& name);

// The pty test modem; line() is the terminal to open as the port.
std::unique_ptr<PeerProcess> start_test_modem(long speed = 2400);
// The telnet board with its options; line() is its port.
std::unique_ptr<PeerProcess> start_telnet_board(const std::vector<std::string>& options = {});
// tools/board, the local bulletin board, on a port it takes itself, with
// these options (--raw, --dir DIR, --once ...); port() is the port.
std::unique_ptr<PeerProcess> start_board(const std::vector<std::string>& options = {});
// A local port that refuses every call for as long as this lives: a socket
// bound to it that never listens, which holds the port against any other
// program. (A server a test starts binds port 0 and says its port, above.)
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
// socat listening on a local port, connected to `address` (a socat address
// such as "PIPE" for an echo board) for every caller, or for the first
// caller only when every_caller is false; returns its port in port.
std::unique_ptr<PeerProcess> start_socat(const std::string& address, int& port, bool every_caller = true);

}  // namespace plavik::test
