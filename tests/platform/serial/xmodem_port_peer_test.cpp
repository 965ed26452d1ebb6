// The kit's XMODEM on a port whose carrier follows the modem's words: sx
// behind a "CONNECT" line on a pseudo-terminal, relayed by socat to the
// terminal that COM1 names. The file's own text is data, never a result word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/kit.h"
#include "support/headless.h"
#include "support/peer_process.h"

namespace plavik::test {
namespace {

namespace serial = rt::serial;

class KitXmodem : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        keys().keep_real_time();   // the peer keeps real time
    }
    void TearDown() override {
        serial::CLOSECOMM(0);
        relay_.reset();
        rt::serial::set_device(0, "");
        Headless::TearDown();
    }
    // The relay: socat runs the peer script on one terminal and links a
    // second one as "link"; COM1 opens that one.
    void start_peer(const std::string& script) {
        write_file("peer.sh", "#!/bin/sh\n" + script);
        std::filesystem::permissions("peer.sh", std::filesystem::perms::owner_all);
        relay_ = std::make_unique<PeerProcess>(
            std::vector<std::string>{"socat", "-d", "-d", "EXEC:./peer.sh,pty,raw,echo=0",
                                     "PTY,link=link,raw,echo=0,wait-slave"},
            true, "PTY is");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists("link")) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "socat made no terminal";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        rt::serial::set_device(0, (std::filesystem::current_path() / "link").c_str());
        ASSERT_EQ(serial::OPENCOMM(0, 1030, 1030), 0);
        ASSERT_EQ(serial::SETBAUD(0, 56000, 0, 1, 8), 0);
    }
    void wait_for_carrier() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!serial::STATUSCD(0)) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "no CONNECT line came";
            serial::RXCOUNT(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        serial::RXFLUSH(0);
    }
    std::unique_ptr<PeerProcess> relay_;
};

TEST_F(KitXmodem, ResultWordsInsideTheFileDoNotDropTheCarrier) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\nNO CARRIER\r\nBUSY\r\nOK\r\n";
    write_file("SEND.TXT", text);
    start_peer("printf 'CONNECT 57600\\r\\n'\nexec sx -q SEND.TXT\n");
    wait_for_carrier();
    EXPECT_EQ(serial::RXXMODEM(0, "GOT.TXT"), 0);
    const std::string got = read_file("GOT.TXT");
    ASSERT_GE(got.size(), text.size());
    EXPECT_EQ(got.substr(0, text.size()), text);
    // After the transfer the modem's words count again.
    EXPECT_TRUE(serial::STATUSCD(0));
}

}  // namespace
}  // namespace plavik::test
