// The built-in modem's escape, timed on the scripted clock: "+++" takes it
// to command state only between two guard silences (S12 fiftieths of a
// second) with the three characters within a guard time of each other;
// anything else reaches the board as data. The board is a socket of the
// test's own; no real time passes between the steps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/os/unique_fd.h"
#include "platform/serial/kit.h"
#include "platform/serial/kit_helpers.h"
#include "support/headless_backend.h"

namespace plavik::test {
namespace {

using namespace rt::serial;
using rt::posix::UniqueFd;

constexpr int COM1 = 0;

class HayesGuard : public ::testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<rt::HeadlessBackend>();
        hb_ = b.get();
        rt::runtime().install(std::move(b));
        listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_TRUE(listener_);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(listener_.get(), 1), 0);
        ASSERT_EQ(::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&a), &len), 0);
        port_ = ntohs(a.sin_port);
        set_device(COM1, "modem:internet");
        ASSERT_EQ(OPENCOMM(COM1, 4096, 4096), OK);
        ASSERT_EQ(SETBAUD(COM1, 56000, 0, 1, 8), OK);
    }
    void TearDown() override {
        CLOSECOMM(COM1);
        set_device(COM1, "");
    }

    // What the modem has said since the last look, moving the port's bytes
    // (and the modem's timers) on without any time passing.
    std::string modem_said() {
        RXCOUNT(COM1);
        return RXBUF(COM1, 4096, 0);
    }
    // Waits (in real time: the connection is the system's) for a word.
    bool modem_says(const std::string& word) {
        std::string all;
        const double until = wall() + 5;
        while (wall() < until) {
            all += modem_said();
            if (all.find(word) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the modem said " << testing::PrintToString(all) << ", not " << word;
        return false;
    }
    void command(const std::string& line) {
        TXSTRING(COM1, line + "\r");
        ASSERT_TRUE(modem_says("OK"));
    }
    void dial() {
        TXSTRING(COM1, "ATDT127.0.0.1:" + std::to_string(port_) + "\r");
        ASSERT_TRUE(modem_says("CONNECT"));
        board_.reset(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(board_);
        modem_said();
    }
    // What has reached the board since the last look.
    std::string board_heard() {
        RXCOUNT(COM1);
        std::string s;
        char buf[256];
        for (ssize_t n; (n = ::recv(board_.get(), buf, sizeof buf, MSG_DONTWAIT)) > 0;) s.append(buf, size_t(n));
        return s;
    }

    rt::HeadlessBackend* hb_ = nullptr;
    UniqueFd listener_, board_;
    int port_ = 0;
};

TEST_F(HayesGuard, ThePlusesEscapeOnlyBetweenTwoGuardSilences) {
    // Each step: the clock moves on by `pause` seconds, then `send` goes.
    struct Step {
        double pause;
        std::string send;
    };
    struct Case {
        const char* what;
        std::string setting;   // a command before the call
        std::vector<Step> steps;
        bool escapes;
        std::string board_hears;
    };
    const Case cases[] = {
        {"a second of silence either side", "", {{0, "hi"}, {1.05, "+++"}, {1.05, ""}}, true, "hi"},
        {"too soon after the data", "", {{0, "hi"}, {0.95, "+++"}, {1.05, ""}}, false, "hi+++"},
        {"data too soon after", "", {{0, "hi"}, {1.05, "+++"}, {0.95, "x"}, {1.05, ""}}, false, "hi+++x"},
        {"too long between the pluses", "", {{0, "hi"}, {1.05, "+"}, {1.05, "+"}, {1.05, "+"}, {1.05, ""}},
         false, "hi+++"},
        {"two pluses are data", "", {{0, "hi"}, {1.05, "++"}, {1.05, ""}}, false, "hi++"},
        {"half a second is too short by default", "", {{0, "hi"}, {0.55, "+++"}, {0.55, ""}}, false, "hi+++"},
        {"S12=25 makes it enough", "ATS12=25", {{0, "hi"}, {0.55, "+++"}, {0.55, ""}}, true, "hi"},
        {"S12=25 and too soon", "ATS12=25", {{0, "hi"}, {0.45, "+++"}, {0.55, ""}}, false, "hi+++"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (!c.setting.empty()) command(c.setting);
        dial();
        std::string said;
        for (const Step& s : c.steps) {
            hb_->advance(s.pause);
            if (!s.send.empty()) TXSTRING(COM1, s.send);
            said += modem_said();
        }
        EXPECT_EQ(said.find("OK") != std::string::npos, c.escapes) << testing::PrintToString(said);
        EXPECT_EQ(board_heard(), c.board_hears);
        EXPECT_TRUE(STATUSCD(COM1)) << "the call stays up either way";
        TearDown();
    }
}

TEST_F(HayesGuard, TheKitsEscapeKeepsTheGuardTimesAndTheCallGoesOnAfterIt) {
    dial();
    TXSTRING(COM1, "hi");
    const double t0 = rt::seconds();
    EXPECT_EQ(SMESCAPE(COM1), OK);
    // 28 ticks of silence, the pluses, 28 ticks: on the scripted clock.
    EXPECT_GE(rt::seconds() - t0, 2 * 28 / 18.2);
    EXPECT_NE(modem_said().find("OK"), std::string::npos);
    EXPECT_EQ(board_heard(), "hi");
    // In command state the modem answers; ATO goes back on line.
    command("AT");
    TXSTRING(COM1, "ATO\r");
    ASSERT_TRUE(modem_says("CONNECT"));
    TXSTRING(COM1, "again");
    EXPECT_EQ(board_heard(), "again");
}

}  // namespace
}  // namespace plavik::test
