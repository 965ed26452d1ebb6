// The kit on a pseudo-terminal with the test modem behind it: AT commands,
// result lines, the carrier following the modem's words, every operation
// the dialler and the terminal use.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/headless_backend.h"
#include "platform/runtime/runtime.h"
#include "platform/serial/kit.h"
#include "platform/serial/port.h"
#include "platform/serial/kit_helpers.h"
#include "support/peer_process.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

class PtyModem : public ::testing::Test {
protected:
    void SetUp() override {
        modem_ = start_test_modem(2400);
        rt::serial::set_device(0, modem_->line().c_str());
        ASSERT_EQ(OPENCOMM(0, 1030, 1030), OK);
        ASSERT_EQ(SETBAUD(0, 2400, 0, 1, 8), OK);
    }
    void TearDown() override {
        CLOSECOMM(0);
        rt::serial::set_device(0, "");
    }
    void connect() {
        ASSERT_EQ(SMDIAL(0, "5551234"), OK);
        std::string got;
        ASSERT_TRUE(await_line(0, "CONNECT", 5, &got));
        EXPECT_EQ(got, "CONNECT 2400");
        EXPECT_TRUE(STATUSCD(0));
        SWDELAY(2);     // the line feed after the result
        RXFLUSH(0);
    }
    std::unique_ptr<PeerProcess> modem_;
};

TEST_F(PtyModem, CommandsAreEchoedAndAnswered) {
    EXPECT_EQ(TXSTRING(0, "AT\r"), 3);
    EXPECT_EQ(next_line(0), "AT");
    EXPECT_EQ(next_line(0), "OK");
    EXPECT_EQ(SMVERBOSE(0, "0"), OK);
    EXPECT_EQ(next_line(0), "ATV0");
    EXPECT_EQ(next_line(0), "0");      // a digit result ends with CR alone
    EXPECT_EQ(SMVERBOSE(0, "1"), OK);
    EXPECT_EQ(next_line(0), "ATV1");
    EXPECT_EQ(next_line(0), "OK");
    EXPECT_EQ(SMFULLHALF(0, "1"), OK);
    EXPECT_EQ(next_line(0), "ATF1");
    EXPECT_EQ(next_line(0), "OK");
    EXPECT_FALSE(STATUSCD(0));
}

TEST_F(PtyModem, CarrierFollowsTheModemsWords) {
    connect();
    // Bytes go through the echo board and come back.
    EXPECT_EQ(TXSTRING(0, "hello"), 5);
    EXPECT_EQ(read_exact(0, 5), "hello");
    // The escape gives OK and the call stays up; ATH ends it.
    EXPECT_EQ(SMESCAPE(0), OK);
    EXPECT_TRUE(await_line(0, "OK"));
    EXPECT_TRUE(STATUSCD(0));
    EXPECT_EQ(SMSWHOOK(0, "0"), OK);
    EXPECT_TRUE(await_line(0, "OK"));
    EXPECT_FALSE(STATUSCD(0));
}

TEST_F(PtyModem, BusyLineLeavesTheCarrierOff) {
    ASSERT_EQ(SMDIAL(0, "BUSY"), OK);
    EXPECT_TRUE(await_line(0, "BUSY"));
    EXPECT_FALSE(STATUSCD(0));
}

TEST_F(PtyModem, EveryByteValueCrossesTheLineUnchanged) {
    connect();
    RXFLUSH(0);
    const std::string bytes = all_bytes();
    EXPECT_EQ(TXSTRING(0, bytes), 256);
    EXPECT_EQ(read_exact(0, 256), bytes);
}

// A byte given back comes first to the next reader; one that something
// followed is stale and is not given back.
TEST_F(PtyModem, AByteGivenBackIsReadFirstOnlyWhenNothingFollowedIt) {
    connect();
    EXPECT_TRUE(rx_give_back(0, 'C'));
    EXPECT_EQ(read_exact(0, 1), "C");
    EXPECT_EQ(TXSTRING(0, "ab"), 2);
    EXPECT_EQ(read_exact(0, 1), "a");
    for (int i = 0; i < 100 && RXCOUNT(0) == 0; ++i) SWDELAY(1);
    EXPECT_FALSE(rx_give_back(0, 'a'));
    EXPECT_EQ(read_exact(0, 1), "b");
    EXPECT_FALSE(rx_give_back(1, 'C')) << "a port that is not open";
}

TEST_F(PtyModem, ReadStatusCodes) {
    connect();
    RXFLUSH(0);
    // Nothing waiting, no time: at once.
    double t0 = wall();
    EXPECT_EQ(RXSTRING(0, 40, 13, 0, 0, 0, 0), "");
    EXPECT_EQ(RXSTRINGER(), RX_NOTHING_MORE);
    EXPECT_LT(wall() - t0, 0.5);
    // Nothing coming: the time runs out.
    t0 = wall();
    EXPECT_EQ(RXSTRING(0, 40, 13, 1, 0, 0, 0), "");
    EXPECT_EQ(RXSTRINGER(), RX_TIMEOUT);
    EXPECT_GE(wall() - t0, 0.9);
    // Control bytes dropped, the carriage return ends the line and is not kept.
    TXSTRING(0, "A\x01" "B\nC\rrest");
    EXPECT_EQ(RXSTRING(0, 40, 13, 5, 1, 0, 0), "ABC");
    EXPECT_EQ(RXSTRINGER(), RX_STOP_BYTE);
    // The length reached.
    EXPECT_EQ(RXSTRING(0, 2, 13, 5, 1, 0, 0), "re");
    EXPECT_EQ(RXSTRINGER(), RX_LENGTH);
    // The rest, then the time runs out with part of a line.
    EXPECT_EQ(RXSTRING(0, 40, 13, 1, 1, 0, 0), "st");
    EXPECT_EQ(RXSTRINGER(), RX_TIMEOUT);
}

TEST_F(PtyModem, EchoSendsPrintableBytesBackAndTheReturnAsCrLf) {
    connect();
    RXFLUSH(0);
    TXSTRING(0, "hi\x02!\r");
    EXPECT_EQ(RXSTRING(0, 40, 13, 5, 1, 1, 0), "hi!");
    // The echo goes through the echo board and comes back.
    EXPECT_EQ(read_exact(0, 5), "hi!\r\n");
    TXSTRING(0, "pw\r");
    EXPECT_EQ(RXSTRING(0, 40, 13, 5, 1, 1, '*'), "pw");
    EXPECT_EQ(read_exact(0, 4), "**\r\n");
}

TEST_F(PtyModem, BufferReadsStopAfterTheStopByte) {
    connect();
    RXFLUSH(0);
    TXSTRING(0, "ab\x0c" "cd");
    ASSERT_EQ(read_exact(0, 0), "");
    SWDELAY(4);
    EXPECT_EQ(RXCOUNT(0), 5);
    EXPECT_EQ(RXBUF(0, 150, 12), "ab\x0c");
    EXPECT_EQ(RXSTRINGER(), RX_STOP_BYTE);
    EXPECT_EQ(RXBUF(0, 1, 12), "c");
    EXPECT_EQ(RXSTRINGER(), RX_LENGTH);
    EXPECT_EQ(RXBUF(0, 150, 12), "d");
    EXPECT_EQ(RXSTRINGER(), RX_NOTHING_MORE);
    EXPECT_TRUE(RXEMPTY(0));
}

TEST_F(PtyModem, PausesMoveBytesAndZeroTicksReturnAtOnce) {
    connect();
    RXFLUSH(0);
    OpenPort* p = open_port(0);
    const double t0 = wall();
    EXPECT_EQ(SWDELAY(0), OK);
    EXPECT_EQ(SWDELAY(-5), OK);
    EXPECT_LT(wall() - t0, 0.05);
    p->tx.push("ping", 4);          // queued behind the kit's back: only a pump sends it
    SWDELAY(9);
    EXPECT_TRUE(p->tx.empty());
    EXPECT_EQ(p->rx.size(), 4u);    // and the answer came in during the pause
}

TEST_F(PtyModem, KeyPollsOfTheRunTimeMoveBytes) {
    // A new backend resets the run time, idle hooks too: the port opens after it.
    CLOSECOMM(0);
    auto b = std::make_unique<rt::HeadlessBackend>();
    b->keep_real_time();   // the test modem keeps real time
    rt::runtime().install(std::move(b));
    ASSERT_EQ(OPENCOMM(0, 1030, 1030), OK);
    connect();
    RXFLUSH(0);
    OpenPort* p = open_port(0);
    p->tx.push("idle", 4);
    for (int i = 0; i < 200 && p->rx.size() < 4; ++i) {
        rt::inkey();
        ::usleep(2000);
    }
    EXPECT_EQ(p->rx.size(), 4u);
}

TEST_F(PtyModem, BreakIsHeldAndBytesBeforeItLeaveFirst) {
    connect();
    RXFLUSH(0);
    TXSTRING(0, "before");
    const double t0 = wall();
    EXPECT_EQ(TXBREAK(0, 18), OK);
    EXPECT_GE(wall() - t0, 0.9);
    EXPECT_EQ(read_exact(0, 6), "before");
    EXPECT_TRUE(TXEMPTY(0));
}

TEST_F(PtyModem, VanishingDeviceDropsTheCarrier) {
    connect();
    modem_->stop();
    const double until = wall() + 5;
    while (STATUSCD(0) && wall() < until) SWDELAY(1);
    EXPECT_FALSE(STATUSCD(0));
    EXPECT_EQ(TXSTRING(0, "lost"), 0);
    EXPECT_NE(TXCHAR(0, 'x'), OK);
    EXPECT_EQ(RXSTRING(0, 40, 13, 1, 1, 0, 0), "");
    EXPECT_EQ(RXSTRINGER(), RX_CARRIER_LOST);
    EXPECT_EQ(port_of(0)->read_byte(10), -2);
    EXPECT_EQ(CLOSECOMM(0), OK);
    EXPECT_EQ(port_of(0), nullptr);
}

TEST_F(PtyModem, LineSettings) {
    struct Case { long speed; int parity, stop, data; int want; };
    const Case cases[] = {
        {300, 0, 1, 8, OK},    {56000, 2, 2, 7, OK}, {38400, 3, 1, 7, OK}, {9600, 4, 1, 5, OK},
        {12345, 0, 1, 8, ERR_INVALID}, {2400, 5, 1, 8, ERR_INVALID}, {2400, -1, 1, 8, ERR_INVALID},
        {2400, 0, 0, 8, ERR_INVALID},  {2400, 0, 3, 8, ERR_INVALID}, {2400, 0, 1, 4, ERR_INVALID},
        {2400, 0, 1, 9, ERR_INVALID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SETBAUD(0, c.speed, c.parity, c.stop, c.data), c.want) << c.speed << " " << c.parity;
    // What the device was given. A pseudo-terminal keeps the speed, stop
    // bits and the mark/space flags, but always reads 8 bits without parity.
    const int fd = ::open(modem_->line().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(SETBAUD(0, 56000, 3, 2, 7), OK);
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B57600));
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), tcflag_t(PARODD | CMSPAR));   // mark
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    ASSERT_EQ(SETBAUD(0, 1200, 4, 1, 8), OK);
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), tcflag_t(CMSPAR));            // space
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B1200));
    EXPECT_EQ(ENRTSCTS(0, 1), OK);
    EXPECT_EQ(ENXONXOFF(0, 1), OK);
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_TRUE(t.c_iflag & IXON);
    EXPECT_EQ(ENXONXOFF(0, 0), OK);
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    EXPECT_FALSE(t.c_iflag & IXON);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    ::close(fd);
}

TEST_F(PtyModem, PortStates) {
    EXPECT_TRUE(DEVICEPRES(0));
    EXPECT_EQ(OPENCOMM(0, 1030, 1030), ERR_PORT_OPEN);
    EXPECT_EQ(SWSETDEV(0, 0x3F8, 4), ERR_PORT_OPEN);
    EXPECT_EQ(CLOSECOMM(0), OK);
    EXPECT_EQ(CLOSECOMM(0), OK);    // twice: no harm
    EXPECT_EQ(SWSETDEV(0, 0x3F8, 4), OK);
    EXPECT_EQ(SWSETDEV(0, 0x3F8, 99), ERR_INVALID);
    EXPECT_EQ(SETBAUD(0, 2400, 0, 1, 8), ERR_NOT_OPEN);
    EXPECT_EQ(TXSTRING(0, "x"), 0);
    EXPECT_EQ(RXCOUNT(0), 0);
    EXPECT_FALSE(STATUSCD(0));
    EXPECT_EQ(OPENCOMM(0, 0, 1030), ERR_INVALID);
    EXPECT_EQ(OPENCOMM(4, 1030, 1030), ERR_INVALID);
    EXPECT_FALSE(DEVICEPRES(-1));
    EXPECT_EQ(OPENCOMM(0, 16, 8), OK);
    // A send buffer of 8 bytes queues what fits beyond what the device takes.
    EXPECT_LE(TXSTRING(0, std::string(100000, 'a')), 100000);
}

TEST(SerialDevices, MissingAndNonTerminalDevices) {
    struct Case { const char* device; bool present; int open; };
    const Case cases[] = {
        {"/nonexistent/ttyS9", false, ERR_NO_DEVICE},
        {"/dev/null", false, ERR_NOT_TERMINAL},
        {"modem:internet", true, OK},
    };
    for (const Case& c : cases) {
        rt::serial::set_device(1, c.device);
        EXPECT_EQ(DEVICEPRES(1), c.present) << c.device;
        EXPECT_EQ(SWSETDEV(1, 0x2F8, 3), c.present ? OK : ERR_NO_DEVICE) << c.device;
        EXPECT_EQ(OPENCOMM(1, 1030, 1030), c.open) << c.device;
        CLOSECOMM(1);
    }
    rt::serial::set_device(1, "");
}

TEST(SerialClock, CursorAndSeconds) {
    rt::runtime().install(std::make_unique<rt::HeadlessBackend>());
    rt::runtime().screen.set_cursor(7, 33);
    EXPECT_EQ(SWGCURROW(), 7);
    EXPECT_EQ(SWGCURCOL(), 33);
    const long t = SWGTIME();
    SWDELAY(20);
    EXPECT_GE(SWGTIME() - t, 1);
}

}  // namespace
}  // namespace plavik::test
