// The built-in internet modem against local boards: socat as a raw board,
// the telnet board of the tests, closed and silent ports.
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/serial/kit.h"
#include "platform/serial/kit_helpers.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

constexpr int COM3 = 2;

class InternetModem : public ::testing::Test {
protected:
    void SetUp() override {
        rt::serial::set_device(2, "modem:internet");
        ASSERT_EQ(OPENCOMM(COM3, 4096, 4096), OK);
        ASSERT_EQ(SETBAUD(COM3, 56000, 0, 1, 8), OK);
        dir_ = make_temp_dir("inetmodem");
    }
    void TearDown() override {
        CLOSECOMM(COM3);
        rt::serial::set_device(2, "");
        remove_tree(dir_);
    }
    // Sends a command line without echo of its own and returns the result word.
    std::string command(const std::string& line) {
        RXFLUSH(COM3);
        TXSTRING(COM3, line + "\r");
        std::string s;
        do s = next_line(COM3, 3);
        while (s == line);
        return s;
    }
    void dial(const std::string& where, const std::string& expect = "CONNECT 57600") {
        ASSERT_EQ(SMDIAL(COM3, where), OK);
        std::string got;
        do got = next_line(COM3, 10);
        while (got.rfind("ATDT", 0) == 0);
        ASSERT_EQ(got, expect);
        SWDELAY(1);
        RXFLUSH(COM3);
    }
    std::string file(const std::string& name) const {
        std::ifstream f(dir_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    void await_hangup() {
        const double until = wall() + 5;
        while (STATUSCD(COM3) && wall() < until) SWDELAY(1);
    }
    std::string dir_;
};

TEST_F(InternetModem, AnswersTheCommandsACallerNeeds) {
    struct Case { const char* line; const char* result; };
    const Case cases[] = {
        {"AT", "OK"},          {"ATZ", "OK"},        {"AT&F", "OK"},     {"ATE1V1Q0", "OK"},
        {"ATF0", "OK"},        {"ATF1", "OK"},       {"ATH0", "OK"},     {"ATH", "OK"},
        {"ATM0L1X4", "OK"},    {"ATS0=0S7=40", "OK"}, {"AT&C1&D2", "OK"}, {"ATS300=1", "ERROR"},
        {"ATK", "ERROR"},      {"ATO", "NO CARRIER"}, {"ATDT", "ERROR"},  {"ATDT5551234", "NO CARRIER"},
        {"ATDThost:99999", "ERROR"}, {"at", "OK"},   {"xyzAT", "OK"},
    };
    for (const Case& c : cases) EXPECT_EQ(command(c.line), c.result) << c.line;
    // A line of 10,000 characters, without its echo.
    EXPECT_EQ(command("ATE0"), "OK");
    EXPECT_EQ(command("AT" + std::string(10000, 'E')), "ERROR");
    EXPECT_EQ(command("ATE1"), "OK");
    EXPECT_EQ(command("ATS7?"), "040");
    EXPECT_EQ(command("AT"), "OK");
    // Digit results, then none at all, then words again.
    EXPECT_EQ(command("ATV0"), "0");
    EXPECT_EQ(command("ATK"), "4");
    RXFLUSH(COM3);
    TXSTRING(COM3, "ATQ1\rAT\r");
    SWDELAY(3);
    EXPECT_EQ(RXBUF(COM3, 150, 0), "ATQ1\rAT\r");     // the echo, no result
    EXPECT_EQ(command("ATQ0V1E0"), "OK");
    RXFLUSH(COM3);
    TXSTRING(COM3, "AT\r");
    SWDELAY(3);
    EXPECT_EQ(RXBUF(COM3, 150, 0), "\r\nOK\r\n");     // no echo
    EXPECT_FALSE(STATUSCD(COM3));
}

TEST_F(InternetModem, RawBoardGetsEveryByteUnchanged) {
    int port = 0;
    auto socat = start_socat("SYSTEM:tee " + dir_ + "/heard.bin", port);
    dial("127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(STATUSCD(COM3));
    const std::string bytes = all_bytes() + all_bytes();
    ASSERT_TRUE(port_of(COM3)->write(bytes.data(), bytes.size()));
    EXPECT_EQ(read_exact(COM3, bytes.size()), bytes);
    // No IAC doubled on a raw line (tee may write its file after the echo).
    for (int i = 0; i < 100 && file("heard.bin").size() < bytes.size(); ++i) SWDELAY(1);
    EXPECT_EQ(file("heard.bin"), bytes);
}

TEST_F(InternetModem, EscapeAndHangUp) {
    int port = 0;
    auto socat = start_socat("PIPE", port);
    dial("localhost:" + std::to_string(port));
    // "+++" inside the data, without the guard silence, is data.
    TXSTRING(COM3, "a+++b");
    EXPECT_EQ(read_exact(COM3, 5), "a+++b");
    EXPECT_EQ(SMESCAPE(COM3), OK);
    EXPECT_TRUE(await_line(COM3, "OK"));
    EXPECT_TRUE(STATUSCD(COM3));              // the call stays up in command mode
    EXPECT_EQ(command("ATO"), "CONNECT 57600");
    RXFLUSH(COM3);
    TXSTRING(COM3, "back");
    EXPECT_EQ(read_exact(COM3, 4), "back");
    EXPECT_EQ(SMESCAPE(COM3), OK);
    EXPECT_TRUE(await_line(COM3, "OK"));
    EXPECT_EQ(SMSWHOOK(COM3, "0"), OK);
    EXPECT_TRUE(await_line(COM3, "OK"));
    EXPECT_FALSE(STATUSCD(COM3));
}

TEST_F(InternetModem, DroppingDtrEndsTheCall) {
    int port = 0;
    auto socat = start_socat("PIPE", port);
    // An address stored with &Z, for a dial field too short to hold it.
    EXPECT_EQ(command("AT&Z1=127.0.0.1:" + std::to_string(port)), "OK");
    EXPECT_EQ(command("AT&Z7=x"), "ERROR");
    dial("S=1");
    EXPECT_EQ(CONTROLDTR(COM3, 0), OK);
    EXPECT_FALSE(STATUSCD(COM3));
    EXPECT_TRUE(await_line(COM3, "NO CARRIER"));
    CONTROLDTR(COM3, 1);
    EXPECT_EQ(command("AT"), "OK");
}

TEST_F(InternetModem, TelnetBoardGetsEveryByteBothWays) {
    auto board = start_telnet_board({"--log", dir_ + "/log"});
    dial("127.0.0.1:" + board->line());
    const std::string bytes = all_bytes() + "\r\n\r\0\xff\xff" + all_bytes();
    ASSERT_TRUE(port_of(COM3)->write(bytes.data(), bytes.size()));
    EXPECT_EQ(read_exact(COM3, bytes.size()), bytes);
    EXPECT_EQ(SMESCAPE(COM3), OK);
    EXPECT_EQ(SMSWHOOK(COM3, "0"), OK);
    await_hangup();
    SWDELAY(4);
    const std::string log = file("log");
    EXPECT_NE(log.find("DO 0\n"), std::string::npos) << log;       // binary from the board
    EXPECT_NE(log.find("WILL 0\n"), std::string::npos) << log;     // and to it
    EXPECT_NE(log.find("DO 3\n"), std::string::npos) << log;       // go-ahead suppressed
    EXPECT_NE(log.find("WONT 24\n"), std::string::npos) << log;    // no terminal type
    EXPECT_NE(log.find("WONT 31\n"), std::string::npos) << log;    // no window size
    EXPECT_EQ(log.find("WILL 24\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("WILL 31\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DATA " + std::to_string(bytes.size()) + "\n"), std::string::npos) << log;
}

TEST_F(InternetModem, PlainTelnetBoardGetsCrNul) {
    auto board = start_telnet_board({"--plain", "--log", dir_ + "/log"});
    dial("127.0.0.1:" + board->line());
    SWDELAY(3);     // the negotiation settles
    TXSTRING(COM3, std::string("a\rb\r\nc", 6));
    // The board takes CR NUL for a lone CR and echoes it; the NUL is dropped again.
    EXPECT_EQ(read_exact(COM3, 6), std::string("a\rb\r\nc", 6));
    CONTROLDTR(COM3, 0);
    SWDELAY(4);
    EXPECT_NE(file("log").find("DATA 7\n"), std::string::npos) << file("log");
}

TEST_F(InternetModem, BoardClosingDropsTheCarrierAfterItsData) {
    const std::string data = all_bytes() + std::string(70000, '\xff') + "end";
    { std::ofstream(dir_ + "/send.bin", std::ios::binary) << data; }
    auto board = start_telnet_board({"--send", dir_ + "/send.bin"});
    ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + board->line()), OK);
    std::string got;
    ASSERT_TRUE(await_line(COM3, "CONNECT", 10, &got));
    EXPECT_EQ(read_exact(COM3, 2), "\n" + data.substr(0, 1));
    EXPECT_EQ(read_exact(COM3, data.size() - 1, 10000), data.substr(1));
    EXPECT_TRUE(await_line(COM3, "NO CARRIER"));
    EXPECT_FALSE(STATUSCD(COM3));
}

TEST_F(InternetModem, TheBoardsSynchIsNoData) {
    // A telnet server sends its Synch with the IAC as urgent data: read in
    // line, IAC DM is a command, never a byte 242 on the screen.
    const std::string data = all_bytes() + "end";
    { std::ofstream(dir_ + "/send.bin", std::ios::binary) << data; }
    auto board = start_telnet_board({"--send", dir_ + "/send.bin", "--synch"});
    ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + board->line()), OK);
    ASSERT_TRUE(await_line(COM3, "CONNECT", 10));
    EXPECT_EQ(read_exact(COM3, 1 + data.size()), "\n" + data);
    EXPECT_EQ(read_exact(COM3, 14), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(STATUSCD(COM3));
}

TEST_F(InternetModem, ASubnegotiationOfAnyLengthIsNeverData) {
    // 1 MB of option bytes inside one subnegotiation, ended or not before
    // the board closes, after a malformed one or not: none of it reaches
    // the program.
    struct Case { std::string lead, end, data; };
    const Case cases[] = {
        {"", "", ""},
        {"", "\xff\xf0", "after"},
        {"", "\xff\xff\x01\xff\xf0", "after"},
        {"\xff\xfa\x18x\xff\x41", "\xff\xf0", "after"},     // IAC and a letter inside the first
    };
    for (const Case& c : cases) {
        const std::string stream = std::string("\xff\xfb\x00" "before", 9) + c.lead + "\xff\xfa\x18" +
                                   std::string(1 << 20, '\x01') + c.end + c.data;
        { std::ofstream(dir_ + "/hostile.bin", std::ios::binary) << stream; }
        // The board hangs up once it has sent the stream and heard the
        // modem's telnet answers: socat cannot hand answers that come after
        // its command has ended to that command, and then gives up on the
        // call at once, with the end of the stream unsent.
        int port = 0;
        auto socat = start_socat("SYSTEM:cat " + dir_ + "/hostile.bin; head -c 1 >/dev/null", port);
        ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + std::to_string(port)), OK);
        ASSERT_TRUE(await_line(COM3, "CONNECT", 10));
        std::string got;
        const double until = wall() + 20;
        while ((STATUSCD(COM3) || RXCOUNT(COM3) > 0) && wall() < until) got += RXBUF(COM3, 150, 0);
        EXPECT_EQ(got.substr(0, 100), "\nbefore" + c.data + "\r\nNO CARRIER\r\n") << c.lead.size() << " " << c.end.size();
        EXPECT_EQ(got.size(), 21 + c.data.size()) << c.lead.size() << " " << c.end.size();
    }
}

TEST_F(InternetModem, JunkTelnetAndACutNegotiation) {
    auto junk = start_telnet_board({"--junk"});
    dial("127.0.0.1:" + junk->line());
    const std::string bytes = all_bytes();
    ASSERT_TRUE(port_of(COM3)->write(bytes.data(), bytes.size()));
    EXPECT_EQ(read_exact(COM3, bytes.size()), bytes);
    CONTROLDTR(COM3, 0);
    CONTROLDTR(COM3, 1);
    auto cut = start_telnet_board({"--cut"});
    ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + cut->line()), OK);
    EXPECT_TRUE(await_line(COM3, "CONNECT"));
    EXPECT_TRUE(await_line(COM3, "NO CARRIER"));
    EXPECT_FALSE(STATUSCD(COM3));
    EXPECT_EQ(command("AT"), "OK");
}

TEST_F(InternetModem, HostileTelnetStreamNeverStopsTheModem) {
    // A negotiation first, then random bytes full of stray commands, then the close.
    std::string stream = "\xff\xfb\x01";
    uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        const int r = int((x >> 16) % 8);
        stream += r == 0 ? '\xff' : r == 1 ? char(240 + (x >> 8) % 16) : char(x >> 24);
    }
    { std::ofstream(dir_ + "/hostile.bin", std::ios::binary) << stream; }
    int port = 0;
    auto socat = start_socat("OPEN:" + dir_ + "/hostile.bin", port);
    dial("127.0.0.1:" + std::to_string(port));
    size_t got = 0;
    const double until = wall() + 20;
    while (STATUSCD(COM3) && wall() < until) {
        got += RXBUF(COM3, 150, 0).size();
        TXSTRING(COM3, "\xff\r");
    }
    EXPECT_FALSE(STATUSCD(COM3));
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, stream.size());
    EXPECT_EQ(command("AT"), "OK");
}

TEST_F(InternetModem, RefusedUnknownAndSilentHosts) {
    // A port nobody listens on: refused, BUSY.
    const RefusingPort refusing_port;
    const int refusing = refusing_port.port();
    // The word comes when a modem's would, S6 seconds (2) after the dial
    // command, not inside the caller's pause after it.
    double t0 = wall();
    dial("127.0.0.1:" + std::to_string(refusing), "BUSY");
    EXPECT_GE(wall() - t0, 1.9);
    EXPECT_FALSE(STATUSCD(COM3));
    EXPECT_EQ(command("ATS6=0"), "OK");
    t0 = wall();
    dial("127.0.0.1:" + std::to_string(refusing), "BUSY");
    EXPECT_LT(wall() - t0, 1.0);
    // A listener whose queue is full never answers: NO ANSWER after S7 seconds.
    const int full = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(full, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(full, 0), 0);
    len = sizeof sa;
    ::getsockname(full, reinterpret_cast<sockaddr*>(&sa), &len);
    int fillers[3];
    for (int& f : fillers) {
        f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    EXPECT_EQ(command("ATS7=2"), "OK");
    t0 = wall();
    dial("127.0.0.1:" + std::to_string(ntohs(sa.sin_port)), "NO ANSWER");
    EXPECT_GE(wall() - t0, 1.5);
    // A character while dialling abandons the call.
    EXPECT_EQ(command("ATS7=50"), "OK");
    ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + std::to_string(ntohs(sa.sin_port))), OK);
    SWDELAY(4);
    RXFLUSH(COM3);
    TXCHAR(COM3, '\r');
    EXPECT_EQ(next_line(COM3), "NO CARRIER");
    for (int f : fillers) ::close(f);
    ::close(full);
    // A name that does not resolve.
    EXPECT_EQ(command("ATS7=5"), "OK");
    ASSERT_EQ(SMDIAL(COM3, "no-such-board.invalid"), OK);
    std::string got;
    do got = next_line(COM3, 8);
    while (got.rfind("ATDT", 0) == 0);
    EXPECT_TRUE(got == "NO CARRIER" || got == "NO ANSWER") << got;
}

}  // namespace
}  // namespace plavik::test
