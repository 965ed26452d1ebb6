// An open port's receive flush against a raw board that sends the moment it
// answers (socat), through the internet modem: the flush drops what the
// line has sent so far and nothing that the call brings after it.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/serial/kit.h"
#include "platform/serial/kit_helpers.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

constexpr int COM3 = 2;

class PortFlush : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("portflush");
        set_device(COM3, "modem:internet");
        // The dialler's buffers: smaller than one read of the line.
        ASSERT_EQ(OPENCOMM(COM3, 1030, 1030), OK);
    }
    void TearDown() override {
        CLOSECOMM(COM3);
        set_device(COM3, "");
        board_.reset();
        remove_tree(dir_);
    }
    // A board that sends `bytes` as soon as it answers, then runs the
    // shell's `then`, and stays on line.
    int start_board(const std::string& bytes, const std::string& then = "true") {
        std::ofstream(dir_ + "/banner", std::ios::binary) << bytes;
        int port = 0;
        board_ = start_socat("SYSTEM:cat " + dir_ + "/banner; " + then + "; sleep 30", port, false);
        return port;
    }
    std::string dir_;
    std::unique_ptr<PeerProcess> board_;
};

TEST_F(PortFlush, ACallAnsweredAsTheEchoIsFlushedKeepsItsConnectAndTheBoardsFirstBytes) {
    std::string banner;
    for (int i = 0; banner.size() < 2000; ++i) banner += "line " + std::to_string(i) + " of the board's banner\r\n";
    const int port = start_board(banner);
    ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + std::to_string(port)), OK);
    // As the dialler does after its pause: the echo of the command is
    // flushed for as long as no carrier has come.
    const double until = wall() + 10;
    while (!STATUSCD(COM3) && wall() < until) RXFLUSH(COM3);
    ASSERT_TRUE(STATUSCD(COM3));
    const std::string want = "\r\nCONNECT 2400\r\n" + banner;
    EXPECT_EQ(read_exact(COM3, want.size()), want);
}

TEST_F(PortFlush, OnLineItDropsWhatCameAndKeepsWhatComesAfter) {
    // More than the ring holds: the rest waits in the port's read-ahead.
    const int port = start_board(std::string(3000, 'x'), "sleep 1; printf END");
    ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + std::to_string(port)), OK);
    ASSERT_TRUE(await_line(COM3, "CONNECT", 10));
    for (int i = 0; i < 100 && RXCOUNT(COM3) < 1000; ++i) SWDELAY(1);
    SWDELAY(2);
    EXPECT_EQ(RXFLUSH(COM3), OK);
    EXPECT_EQ(RXCOUNT(COM3), 0);
    EXPECT_EQ(read_exact(COM3, 3), "END");
    EXPECT_TRUE(STATUSCD(COM3));
}

}  // namespace
}  // namespace plavik::test
