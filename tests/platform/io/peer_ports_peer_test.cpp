// The ports of the tests' peers: boards and socat take a port of their own
// and name it in their answer line, which port() reads; a RefusingPort
// refuses calls and keeps the port from any other program while it lives.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "support/peer_process.h"

namespace plavik::test {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    return sa;
}

// A call to the local port: the connected socket, or -1 with errno set.
int call(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in sa = loopback(port);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return s;
    const int e = errno;
    ::close(s);
    errno = e;
    return -1;
}

// What the peer sends within a few seconds, until `until` is among it.
std::string read_until(int s, const std::string& until) {
    std::string got;
    char buf[512];
    pollfd p{s, POLLIN, 0};
    while (got.find(until) == std::string::npos && ::poll(&p, 1, 5000) > 0) {
        const ssize_t n = ::read(s, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    return got;
}

TEST(PeerPorts, TheAnswerLineNamesThePort) {
    const struct {
        const char* line;
        int port;
    } cases[] = {
        {"43117", 43117},
        {" 2323 ", 2323},
        {"board: listening on 127.0.0.1:2323 (telnet)", 2323},
        {"2026/12/31 20:40:11 socat[917] N listening on AF=2 127.0.0.1:40001", 40001},
    };
    for (const auto& c : cases) EXPECT_EQ(port_named_in(c.line), c.port) << c.line;
    for (const char* none : {"", "listening", "PLAVIK TEST BOARD", "127.0.0.1:123456"})
        EXPECT_THROW(port_named_in(none), std::runtime_error) << none;
}

TEST(PeerPorts, BoardsAndSocatListenOnThePortTheyName) {
    const auto board = start_board({"--raw", "--once"});
    int s = call(board->port());
    ASSERT_GE(s, 0) << board->line();
    EXPECT_NE(read_until(s, "PLAVIK TEST BOARD").find("PLAVIK TEST BOARD"), std::string::npos);
    ::close(s);

    const auto telnet = start_telnet_board();
    EXPECT_EQ(telnet->port(), std::stoi(telnet->line()));
    s = call(telnet->port());
    EXPECT_GE(s, 0) << telnet->line();
    if (s >= 0) ::close(s);

    int port = 0;
    const auto echo = start_socat("PIPE", port);
    s = call(port);
    ASSERT_GE(s, 0) << echo->line();
    ASSERT_EQ(::write(s, "hello", 5), 5);
    EXPECT_EQ(read_until(s, "hello"), "hello");
    ::close(s);
}

TEST(PeerPorts, ARefusingPortRefusesCallsAndIsHeldWhileItLives) {
    const RefusingPort refusing;
    ASSERT_GT(refusing.port(), 0);
    EXPECT_EQ(call(refusing.port()), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
    // No other program takes the port meanwhile.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in sa = loopback(refusing.port());
    EXPECT_NE(::bind(other, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), 0);
    EXPECT_EQ(errno, EADDRINUSE);
    ::close(other);
}

}  // namespace
}  // namespace plavik::test
