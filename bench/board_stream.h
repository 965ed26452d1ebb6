// What the terminal benchmarks send: a stream of board-shaped ANSI screens
// (the console device's test screens, repeated to the size asked), and a
// local raw TCP board that sends it to one caller after another.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/board_screens.h"

namespace bench {

using plavik::test::stream_of_boards;

// A raw TCP board on a local port: each caller gets the whole stream, then
// the board hangs up. What a caller sends (answers to cursor reports) is
// read and dropped. serve() takes one caller in a thread of its own;
// connected_at() is the moment it accepted the call (steady clock).
class TcpBoard {
public:
    explicit TcpBoard(std::string stream) : stream_(std::move(stream)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            std::perror("board");
            std::exit(1);
        }
        port_ = ntohs(a.sin_port);
    }
    ~TcpBoard() {
        finish();
        ::close(listen_);
    }
    TcpBoard(const TcpBoard&) = delete;
    TcpBoard& operator=(const TcpBoard&) = delete;

    int port() const { return port_; }

    // Takes the next caller, sends it the stream and hangs up.
    void serve() {
        finish();
        connected_ = false;
        sent_ = 0;
        thread_ = std::thread([this] { run(); });
    }
    // Waits for the call in service to end: the stream sent and the caller
    // hung up (or a minute passed).
    void finish() {
        if (thread_.joinable()) thread_.join();
    }
    bool connected() const { return connected_; }
    std::chrono::steady_clock::time_point connected_at() const { return at_; }
    size_t sent() const { return sent_; }

private:
    void run() {
        pollfd l{listen_, POLLIN, 0};
        if (::poll(&l, 1, 60000) <= 0) return;
        const int s = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0) return;
        at_ = std::chrono::steady_clock::now();
        connected_ = true;
        size_t done = 0;
        char drop[4096];
        const auto until = at_ + std::chrono::seconds(120);
        while (done < stream_.size() && std::chrono::steady_clock::now() < until) {
            pollfd p{s, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            if (p.revents & POLLIN) {
                if (::recv(s, drop, sizeof drop, MSG_DONTWAIT) == 0) break;
            }
            if (p.revents & POLLOUT) {
                const ssize_t w = ::send(s, stream_.data() + done, stream_.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (w < 0 && errno != EAGAIN && errno != EINTR) break;
                if (w > 0) done += size_t(w);
            }
            if (p.revents & (POLLERR | POLLHUP)) break;
        }
        sent_ = done;
        ::shutdown(s, SHUT_WR);
        // Read to the caller's own hang-up: a board that closed with the
        // caller's answers unread would reset the call, and the caller
        // would lose what it had not read yet.
        const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < last) {
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 100) < 0) break;
            if (p.revents && ::recv(s, drop, sizeof drop, MSG_DONTWAIT) == 0) break;
            if (p.revents & (POLLERR | POLLHUP)) break;
        }
        ::close(s);
    }

    std::string stream_;
    int listen_ = -1, port_ = 0;
    std::thread thread_;
    std::atomic<bool> connected_{false};
    std::atomic<size_t> sent_{0};
    std::chrono::steady_clock::time_point at_;
};

}  // namespace bench
