// The kit's child bridge: a program's standard input and output on an open
// port (the internet modem on a socat board), its standard error to the
// caller, the caller's allowance, what comes before the program's part of
// the line, a missing program, a cancel, a line that goes down under a
// program that had all it needed, or not, and a file's worth of bytes to a
// program slower than the line.
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/serial/child_bridge.h"
#include "platform/serial/kit.h"
#include "platform/serial/kit_helpers.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

constexpr int COM3 = 2;

class ChildBridge : public ::testing::Test {
protected:
    void SetUp() override {
        rt::serial::set_device(2, "modem:internet");
        ASSERT_EQ(OPENCOMM(COM3, 1030, 1030), OK);
        dir_ = make_temp_dir("bridge");
    }
    void TearDown() override {
        CLOSECOMM(COM3);
        rt::serial::set_device(2, "");
        remove_tree(dir_);
    }
    void call(const std::string& board) {
        int port = 0;
        board_ = start_socat(board, port);
        ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + std::to_string(port)), OK);
        ASSERT_TRUE(await_line(COM3, "CONNECT"));
        ASSERT_EQ(read_exact(COM3, 1, 1000), "\n");   // the end of the CONNECT line
    }
    BridgeResult run(const std::string& script, BridgeHooks hooks = {}) {
        return bridge_child(COM3, {"sh", "-c", script}, dir_, hooks);
    }
    std::unique_ptr<PeerProcess> board_;
    std::string dir_;   // the program's working directory
};

TEST_F(ChildBridge, BothWaysWithItsErrorsToTheCallerAndTheRestLeftForIt) {
    call("PIPE");   // an echo board
    std::string errors;
    BridgeHooks hooks;
    hooks.diagnostics = [&](const char* p, size_t n) { errors.append(p, n); };
    // The program may have its first five bytes; the echo of the rest waits.
    size_t allowed = 0;
    hooks.allow = [&](const char*, size_t n) {
        const size_t k = std::min(n, 5 - allowed);
        allowed += k;
        return k;
    };
    const BridgeResult r =
        run("printf 'hello, board'; head -c 5 > got; echo \"took $(cat got)\" >&2; exit 3", hooks);
    EXPECT_EQ(r.end, BridgeEnd::Exited);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(errors, "took hello\n");
    EXPECT_EQ(read_exact(COM3, 7, 2000), ", board") << "the rest of the echo stays for the terminal";
}

TEST_F(ChildBridge, WhatComesBeforeTheProgramsPartIsTheCallersAndNeverReachesIt) {
    call("PIPE");   // an echo board
    // The program's part begins at "**" ZDLE "B"; a "*" at the end may begin it.
    std::string taken, shown_last;
    int asked = 0;
    BridgeHooks hooks;
    hooks.lead = [&](const std::string& waiting, bool& begun) {
        ++asked;
        shown_last = waiting;
        size_t at = waiting.find("**\x18" "B");
        begun = at != std::string::npos;
        if (!begun) at = waiting.find_last_not_of('*') + 1;
        taken += waiting.substr(0, at);
        return at;
    };
    const BridgeResult r =
        run("printf 'menu C G *'; sleep 0.3; printf '*\030B01 rest'; dd bs=1 count=9 of=got 2>/dev/null", hooks);
    EXPECT_EQ(r.end, BridgeEnd::Exited);
    EXPECT_EQ(taken, "menu C G ");
    EXPECT_EQ(shown_last.substr(0, 4), "**\x18" "B") << "the held '*' is shown again with what followed";
    EXPECT_GE(asked, 2);
    std::ifstream got(dir_ + "/got", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), "**\x18" "B01 re");
}

TEST_F(ChildBridge, AMissingProgramAndACancel) {
    call("PIPE");
    EXPECT_EQ(bridge_child(COM3, {"no-such-program-here"}, "", {}).end, BridgeEnd::NotFound);
    EXPECT_FALSE(program_on_path("no-such-program-here"));
    EXPECT_TRUE(program_on_path("sh"));
    BridgeHooks hooks;
    int asked = 0;
    hooks.cancel = [&] { return ++asked == 3; };
    const double t0 = wall();
    const BridgeResult r = run("sleep 20", hooks);
    EXPECT_EQ(r.end, BridgeEnd::Cancelled);
    EXPECT_LT(wall() - t0, 2.0);
    EXPECT_TRUE(STATUSCD(COM3)) << "the line stays up";
    EXPECT_EQ(bridge_child(3, {"sh"}, "", {}).end, BridgeEnd::NotOpen);
}

TEST_F(ChildBridge, ALineThatGoesDownEndsTheProgramsInput) {
    struct Case { const char* script; BridgeEnd end; };
    const Case cases[] = {
        // Both read to the end of their input. One had all it wanted: it ends well.
        {"dd bs=1 count=3 of=got 2>/dev/null; cat >/dev/null; test \"$(cat got)\" = abc", BridgeEnd::Exited},
        // The other wanted more: it ends badly.
        {"dd bs=1 count=4 of=got 2>/dev/null; cat >/dev/null; test \"$(cat got)\" = abcd", BridgeEnd::CarrierLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        call("SYSTEM:printf abc; sleep 0.2");   // a board that says three bytes and hangs up
        const double t0 = wall();
        EXPECT_EQ(run(c.script).end, c.end);
        EXPECT_LT(wall() - t0, 1.5);
        EXPECT_FALSE(STATUSCD(COM3));
    }
}

TEST_F(ChildBridge, AFileToASlowProgramWholeAndInOrderWithTheRestLeft) {
    // A megabyte (no byte 255: the line stays raw), then what is not the program's.
    std::string data(1u << 20, '\0');
    std::mt19937 rng(7);
    for (auto& c : data) c = char(rng() % 255);
    const std::string rest = "the rest!";
    std::ofstream(dir_ + "/blob", std::ios::binary) << data << rest;
    call("SYSTEM:cat " + dir_ + "/blob; sleep 3");
    // The program is slow to start reading: the line's bytes wait for it.
    std::string allowed;   // what the caller was shown and let through, in order
    BridgeHooks hooks;
    hooks.allow = [&](const char* p, size_t n) {
        const size_t k = std::min(n, data.size() - allowed.size());
        allowed.append(p, k);
        return k;
    };
    const BridgeResult r = run("sleep 0.3; timeout 5 head -c " + std::to_string(data.size()) + " > got", hooks);
    EXPECT_EQ(r.end, BridgeEnd::Exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(allowed == data) << "each byte the program had was shown once, in order";
    std::ifstream f(dir_ + "/got", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data) << "the file reached the program whole and in order";
    EXPECT_EQ(read_exact(COM3, rest.size(), 2000), rest) << "what came after stays for the terminal";
}

}  // namespace
}  // namespace plavik::test
