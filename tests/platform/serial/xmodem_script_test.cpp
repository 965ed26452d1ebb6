// The XMODEM engine against scripted peers: hostile senders and receivers
// (blocks out of order, numbers that wrap, endless NAK, CAN or noise,
// repeated blocks), a lost carrier, Ctrl-X, and the damaged-EOT rule. The
// script's clock runs on its own, so every time-out is exact and instant.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/serial/xmodem.h"
#include "platform/serial/xmodem_block.h"
#include "script_line.h"

namespace plavik::test {
namespace {

using namespace rt::serial;
using namespace rt::serial::xmodem_byte;

// Builds blocks by hand and plays the far end of a transfer from callbacks, so each reply is
// decided by what the engine has just written. Replies are pushed into the line's input, and
// everything the engine sends is kept in out for the checks. The first half drives the receiver
// with queued items, the second drives the sender with fixed answers. Results are compared along
// with the bytes kept and the cancel sent, because a refused transfer must also tell the other
// side to stop.
std::vector<uint8_t> block(uint8_t n, char fill, bool crc = true, size_t size = 128) {
    const std::string d(size, fill);
    return build_block(n, reinterpret_cast<const uint8_t*>(d.data()), d.size(), size, crc);
}

struct Received {
    std::string data;
    // The returned function keeps a pointer to this object, so the object must stay in place until
    // the transfer has ended.
    XmodemSink sink() {
        return [this](const uint8_t* p, size_t n) {
            data.append(reinterpret_cast<const char*>(p), n);
            return true;
        };
    }
};

// A sender that answers each of our ACKs (and the first "C") with the next
// item of its script.
void play_sender(ScriptLine& l, std::vector<std::vector<uint8_t>> items) {
    // The queue is shared with the callback, which goes on using it after this function has
    // returned.
    auto queue = std::make_shared<std::deque<std::vector<uint8_t>>>(items.begin(), items.end());
    l.on_write = [queue](ScriptLine& line, const std::vector<uint8_t>& w) {
        // A NAK also moves the script on, so a block is not repeated unless the script lists it
        // again. That is why clean endings list EOT twice: the first is answered with NAK, the
        // second with ACK. A longer write such as the cancel gets no reply, and an empty queue
        // means silence.
        if (w.size() == 1 && (w[0] == C || w[0] == NAK || w[0] == ACK) && !queue->empty()) {
            line.push(queue->front());
            queue->pop_front();
        }
    };
}

TEST(XmodemScript, CrcAndChecksumBlocksOf128And1KAreTakenAsReceived) {
    ScriptLine l;
    play_sender(l, {block(1, 'a'), block(2, 'b', true, 1024), {EOT}, {EOT}});
    Received r;
    XmodemStats st;
    EXPECT_EQ(xmodem_receive(l, r.sink(), {}, {}, &st), XM_DONE);
    EXPECT_EQ(r.data, std::string(128, 'a') + std::string(1024, 'b'));
    EXPECT_EQ(st.blocks, 2);
    EXPECT_TRUE(st.crc);
    EXPECT_EQ(l.out.back(), ACK);
}

TEST(XmodemScript, ASenderThatIgnoresCFallsBackToChecksum) {
    ScriptLine l;
    int cs = 0;
    l.on_write = [&](ScriptLine& line, const std::vector<uint8_t>& w) {
        if (w[0] == C) ++cs;
        // The first NAK after the C requests gets the checksum block, and clearing cs marks it as
        // sent. A later NAK then refers to the first EOT and is answered with another one.
        if (w[0] == NAK && line.in.empty() && cs) {
            line.push(block(1, 'z', false));
            cs = 0;
        } else if (w[0] == ACK) {
            line.push({EOT});
        } else if (w[0] == NAK && !cs) {
            line.push({EOT});
        }
    };
    Received r;
    XmodemStats st;
    XmodemTimes t;
    EXPECT_EQ(xmodem_receive(l, r.sink(), t, {}, &st), XM_DONE);
    EXPECT_FALSE(st.crc);
    EXPECT_EQ(r.data, std::string(128, 'z'));
    EXPECT_EQ(std::count(l.out.begin(), l.out.end(), C), t.crc_requests);
}

TEST(XmodemScript, BlockNumbersWrapPast255) {
    std::vector<std::vector<uint8_t>> items;
    // The cast does the wrapping: block 256 is sent as number 0, 257 as 1 and the last one, 300,
    // as 44.
    for (int i = 1; i <= 300; ++i) items.push_back(block(uint8_t(i), char('A' + i % 26)));
    items.push_back({EOT});
    items.push_back({EOT});
    ScriptLine l;
    play_sender(l, items);
    Received r;
    XmodemStats st;
    EXPECT_EQ(xmodem_receive(l, r.sink(), {}, {}, &st), XM_DONE);
    EXPECT_EQ(st.blocks, 300);
    ASSERT_EQ(r.data.size(), 300u * 128);
    // This is the first byte of block 300: 300 % 26 is 14, so it must be 'O'. A block lost or kept
    // twice at the wrap would shift it.
    EXPECT_EQ(r.data[299 * 128], char('A' + 300 % 26));
}

TEST(XmodemScript, ARepeatedBlockIsAcknowledgedAndNotKept) {
    ScriptLine l;
    // A sender repeats a block when our ACK was lost. It must get another ACK or it would not go
    // on, but its data must not be written twice.
    play_sender(l, {block(1, 'a'), block(1, 'a'), block(2, 'b'), {EOT}, {EOT}});
    Received r;
    EXPECT_EQ(xmodem_receive(l, r.sink()), XM_DONE);
    EXPECT_EQ(r.data, std::string(128, 'a') + std::string(128, 'b'));
}

TEST(XmodemScript, HostileSendersEndWithTheirResultAndKeepOnlyGoodBlocks) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> items;
        int result;
        size_t kept;
    };
    auto damaged = block(2, 'x');
    // Offset 50 lies in the data, behind the three header bytes, so the number is right and only
    // the check can reveal the damage.
    damaged[50] ^= 0x10;
    auto bad_complement = block(2, 'x');
    // Byte 2 should be the complement of the block number, 253 for block 2, so this header
    // contradicts itself.
    bad_complement[2] = 0;
    std::vector<std::vector<uint8_t>> dups{block(1, 'a')};
    for (int i = 0; i < 20; ++i) dups.push_back(block(1, 'a'));
    std::vector<std::vector<uint8_t>> bad(20, damaged);
    const auto whole = block(1, 'a');
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + 40);
    // A good block 1 comes first, so the damaged block 2 is the one expected next, and the 128
    // bytes kept show that earlier data survives the failure.
    bad.insert(bad.begin(), block(1, 'a'));
    const Case cases[] = {
        {"out of order", {block(1, 'a'), block(3, 'c')}, XM_FAILED, 128},
        {"first block not 1", {block(7, 'g')}, XM_FAILED, 0},
        {"cancel", {block(1, 'a'), {CAN, CAN}}, XM_REMOTE_CANCEL, 128},
        {"endless repeats", dups, XM_FAILED, 128},
        {"endless damage", bad, XM_FAILED, 128},
        {"bad complement", std::vector<std::vector<uint8_t>>(12, bad_complement), XM_FAILED, 0},
        {"short block then silence", {part},
         XM_TIMEOUT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptLine l;
        play_sender(l, c.items);
        Received r;
        EXPECT_EQ(xmodem_receive(l, r.sink()), c.result);
        EXPECT_EQ(r.data.size(), c.kept);
        // When the other side cancelled there is nobody left to stop, so a cancel of our own is
        // not asked for there.
        if (c.result != XM_REMOTE_CANCEL) {
            // We cancelled the other side.
            EXPECT_GE(std::count(l.out.begin(), l.out.end(), CAN), 8);
        }
    }
}

TEST(XmodemScript, NoiseBetweenBlocksIsSkipped) {
    ScriptLine l;
    std::vector<uint8_t> noisy{'x', 0xFF, '\r', '\n', 0x00};
    auto b1 = block(1, 'a');
    noisy.insert(noisy.end(), b1.begin(), b1.end());
    play_sender(l, {noisy, {'?', '?', EOT}, {EOT}});
    Received r;
    EXPECT_EQ(xmodem_receive(l, r.sink()), XM_DONE);
    EXPECT_EQ(r.data, std::string(128, 'a'));
}

TEST(XmodemScript, ASingleDamagedEotDoesNotEndTheTransfer) {
    // A header damaged into EOT is NAKed; the real block follows and is taken.
    ScriptLine l;
    // The lone EOT gets a NAK and block 2 answers it. The pair at the end is the real finish, so
    // the EOT before the block must not count towards it.
    play_sender(l, {block(1, 'a'), {EOT}, block(2, 'b'), {EOT}, {EOT}});
    Received r;
    EXPECT_EQ(xmodem_receive(l, r.sink()), XM_DONE);
    EXPECT_EQ(r.data, std::string(128, 'a') + std::string(128, 'b'));
}

TEST(XmodemScript, AnEndlessStreamOfNoiseEndsWithinTheTimeOuts) {
    // Random bytes for ever at about 1 ms a byte, SOH and STX among them.
    ScriptLine l;
    l.ms_per_byte = 1;
    std::mt19937 rng(5);
    long long fed = 0;
    // Refilling whenever the input runs dry means the line is never silent, so the receiver cannot
    // rely on a quiet moment to end its purge.
    l.on_empty = [&](ScriptLine& line) {
        for (int i = 0; i < 4096; ++i) line.in.push_back(uint8_t(rng()));
        fed += 4096;
    };
    Received r;
    const int res = xmodem_receive(l, r.sink());
    EXPECT_TRUE(res == XM_FAILED || res == XM_TIMEOUT || res == XM_FAILED || res == XM_REMOTE_CANCEL) << res;
    const XmodemTimes t;
    EXPECT_LT(l.clock, (long long)t.retries * (t.block_ms + t.purge_max_ms + 1100 * t.char_ms / 1000 + 2000));
    // Random bytes may happen to form a block that passes its check, so some data is allowed, up
    // to one 1K block for each retry.
    EXPECT_LE(r.data.size(), 1024u * t.retries);
}

TEST(XmodemScript, CarrierLossAndCtrlXStopAWaitingReceiver) {
    {
        ScriptLine l;
        // The carrier drops on the receiver's first write, while it is waiting for a first block.
        l.on_write = [](ScriptLine& line, const std::vector<uint8_t>&) { line.up = false; };
        Received r;
        EXPECT_EQ(xmodem_receive(l, r.sink()), XM_CARRIER_LOST);
    }
    {
        ScriptLine l;
        l.abort = [&] { return l.clock > 500; };
        Received r;
        EXPECT_EQ(xmodem_receive(l, r.sink()), XM_KEY_ABORT);
        EXPECT_GE(std::count(l.out.begin(), l.out.end(), CAN), 8);
    }
}

TEST(XmodemScript, AFileThatCannotBeWrittenCancels) {
    ScriptLine l;
    play_sender(l, {block(1, 'a')});
    EXPECT_EQ(xmodem_receive(l, [](const uint8_t*, size_t) { return false; }), XM_FILE_ERROR);
    EXPECT_GE(std::count(l.out.begin(), l.out.end(), CAN), 8);
}

// --- the sender -------------------------------------------------------------

XmodemSource from(const std::string& data) {
    // The position is shared, so copies of the returned function read on from the same place; the
    // text itself is held by value and outlives a temporary argument.
    auto pos = std::make_shared<size_t>(0);
    return [data, pos](uint8_t* p, size_t n) {
        const size_t k = std::min(n, data.size() - *pos);
        std::copy(data.begin() + long(*pos), data.begin() + long(*pos + k), p);
        *pos += k;
        return long(k);
    };
}

TEST(XmodemScript, SenderUsesTheCheckTheReceiverAsksFor) {
    for (uint8_t ask : {C, NAK}) {
        ScriptLine l;
        l.push({ask});
        std::vector<std::vector<uint8_t>> got;
        l.on_write = [&](ScriptLine& line, const std::vector<uint8_t>& w) {
            got.push_back(w);
            line.push({ACK});
        };
        XmodemStats st;
        EXPECT_EQ(xmodem_send(l, from(std::string(200, 'q')), {}, {}, &st), XM_DONE);
        // 200 bytes make two blocks, and the EOT is the third write. The second block holds the
        // remaining 72 bytes at data offsets 0 to 71, so padding starts at 72.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], block(1, 'q', ask == C));
        std::vector<uint8_t> second = block(2, 'q', ask == C);
        EXPECT_EQ(got[1].size(), second.size());
        EXPECT_EQ(got[1][3 + 71], 'q');
        EXPECT_EQ(got[1][3 + 72], SUB);   // padded
        EXPECT_EQ(got[2], std::vector<uint8_t>{EOT});
        EXPECT_EQ(st.bytes, 200);
    }
}

TEST(XmodemScript, HostileReceiversEndTheSend) {
    struct Case { const char* name; std::vector<uint8_t> answer; int result; };
    const Case cases[] = {
        {"endless NAK", {NAK}, XM_FAILED},
        {"cancel", {CAN, CAN}, XM_REMOTE_CANCEL},
        {"noise only", {'x', 'y'}, XM_TIMEOUT},
        {"silence", {}, XM_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptLine l;
        l.push({C});
        int blocks = 0;
        l.on_write = [&](ScriptLine& line, const std::vector<uint8_t>& w) {
            // The length tells blocks from the one-byte EOT and the short cancel.
            if (w.size() > 100) ++blocks;
            line.push(c.answer);
        };
        EXPECT_EQ(xmodem_send(l, from(std::string(1000, 'q'))), c.result);
        // None of the answers is an ACK, so the sender cannot get past block 1, and each block
        // counted is a repeat of it within the retry limit.
        EXPECT_LE(blocks, XmodemTimes{}.retries);
    }
}

TEST(XmodemScript, SenderWithNoRequestTimesOutAndAReadErrorCancels) {
    ScriptLine quiet;
    EXPECT_EQ(xmodem_send(quiet, from("abc")), XM_TIMEOUT);
    EXPECT_GE(quiet.clock, XmodemTimes{}.sender_start_ms);
    ScriptLine l;
    l.push({NAK});
    EXPECT_EQ(xmodem_send(l, [](uint8_t*, size_t) { return -1L; }), XM_FILE_ERROR);
    EXPECT_GE(std::count(l.out.begin(), l.out.end(), CAN), 8);
}

TEST(XmodemScript, SendEstimate) {
    EXPECT_EQ(xmodem_send_seconds(0, 2400, 128), 1);          // EOT and its ACK
    EXPECT_EQ(xmodem_send_seconds(128, 2400, 128), 1);        // 134 + 2 bytes: 0.57 s
    // At ten bits a byte 2400 baud carries 240 bytes a second. 100 blocks of 133 bytes with an ACK
    // each, plus EOT and its ACK, are 13402 bytes or 55.8 s, rounded up to 56.
    EXPECT_EQ(xmodem_send_seconds(128 * 100, 2400, 128), 56); // 13402 bytes
    EXPECT_EQ(xmodem_send_seconds(1000, 0, 128), -1);
}

}  // namespace
}  // namespace plavik::test
