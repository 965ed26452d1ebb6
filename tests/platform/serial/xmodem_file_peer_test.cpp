// Whole-file transfers: the received file takes its name only when the
// transfer is done, a failure leaves the earlier file as it was and no
// temporary behind, file errors, and the progress box gives the screen back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/serial/fd_line.h"
#include "platform/serial/xmodem_file.h"
#include "platform/term/keys.h"
#include "pty_peer.h"
#include "support/crash_points.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

// Runs whole-file receives and sends against sx, rx or a silent program on a pseudo-terminal, all
// inside the fixture's own directory. Each test writes its files first, starts the peer there,
// then makes the call and compares the result code, file contents and full directory listing. The
// listing exposes a stray temporary or a second file whose name differs only in case.
class XmodemFile : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        keys().keep_real_time();   // sx and rx keep real time
    }
    // Sorted because a directory walk has no fixed order and the tests compare whole lists. The
    // order is by byte, so .xmodem-Held01 comes before NEW.ZIP, and capitals before big.bin.
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(dir())) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<std::string> temporaries() const {
        std::vector<std::string> v;
        for (const std::string& n : names())
            if (n.rfind(".xmodem-", 0) == 0) v.push_back(n);
        return v;
    }
    // Runs a receive in a child that is killed (SIGKILL: nothing cleaned
    // up) once a temporary of its own holds part of the data; false when
    // none did.
    bool killed_mid_transfer(const std::function<void()>& receive) {
        // Listed before the child starts, so that a temporary left by an earlier kill, perhaps
        // already past 4096 bytes, cannot end the wait at once.
        const std::vector<std::string> before = temporaries();
        const auto mid = [&] {
            for (const std::string& t : temporaries())
                if (std::find(before.begin(), before.end(), t) == before.end() &&
                    std::filesystem::file_size(dir() + "/" + t) >= 4096)
                    return true;
            return false;
        };
        return killed_when(mid, receive);
    }
    static XmodemTimes quick() {
        XmodemTimes t;
        t.block_ms = 3000;
        t.crc_request_ms = 1000;
        return t;
    }
};

TEST_F(XmodemFile, ReceivedFileReplacesTheOneOfThatNameWhenDone) {
    write_file("Wao.Zip", "old");
    write_file("registry.zip", std::string(300, 'r'));
    rt::runtime().screen.say(12, 20, "under the box");
    const std::string before = dump();
    PtyPeer sx;
    ASSERT_TRUE(sx.start({"sx", "-q", "registry.zip"}, dir()));
    FdLine line(sx.master);
    // The name is padded with blanks to 64 characters and differs in case from Wao.Zip, yet it
    // must replace that file and keep its spelling.
    EXPECT_EQ(xmodem_receive_file(line, "WAO.ZIP" + std::string(57, ' '), quick()), XM_DONE);
    // 300 bytes take three blocks of 128, which is 384, so 84 bytes of padding stay in the file.
    EXPECT_EQ(read_file("Wao.Zip"), std::string(300, 'r') + std::string(84, '\x1a'));
    EXPECT_EQ(names(), (std::vector<std::string>{"Wao.Zip", "registry.zip"}));
    EXPECT_EQ(dump(), before);
}

TEST_F(XmodemFile, ACancelledReceiveLeavesTheEarlierFileAndNoTemporary) {
    write_file("WAO.ZIP", "old");
    write_file("big.bin", std::string(200000, 'b'));
    PtyPeer sx;
    ASSERT_TRUE(sx.start({"sx", "-q", "big.bin"}, dir()));
    FdLine line(sx.master);
    line.on_user_abort(ctrl_x_pressed);
    // The key is queued before the receive starts, while 200000 bytes (1563 blocks of 128) are
    // still to come, so the abort falls well before the end.
    keys().script("{Ctrl-X}");
    EXPECT_EQ(xmodem_receive_file(line, "wao.zip", quick()), XM_KEY_ABORT);
    EXPECT_EQ(read_file("WAO.ZIP"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"WAO.ZIP", "big.bin"}));
}

TEST_F(XmodemFile, TheNextReceiveRemovesWhatKilledReceivesLeft) {
    write_file("WAO.ZIP", "old");
    write_file("big.bin", std::string(200000, 'b'));
    // The first kill leaves one temporary. The second receive must remove it before leaving its
    // own, so the count is 1 after both rounds, not 2.
    for (int kill = 1; kill <= 2; ++kill) {
        PtyPeer sx;
        ASSERT_TRUE(sx.start({"sx", "-q", "big.bin"}, dir()));
        ASSERT_TRUE(killed_mid_transfer([&] {
            FdLine line(sx.master);
            xmodem_receive_file(line, "WAO.ZIP", quick());
        }));
        EXPECT_EQ(temporaries().size(), 1u) << "only the last killed receive's, after kill " << kill;
        EXPECT_EQ(read_file("WAO.ZIP"), "old");
    }
    // A temporary that a receive running elsewhere holds stays.
    write_file(".xmodem-Held01", "in use");
    // A flock belongs to the open file, not the process, so the receive below meets it as held
    // although it runs in this same process.
    const int held = ::open((dir() + "/.xmodem-Held01").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    write_file("registry.zip", std::string(300, 'r'));
    PtyPeer sx;
    ASSERT_TRUE(sx.start({"sx", "-q", "registry.zip"}, dir()));
    FdLine line(sx.master);
    EXPECT_EQ(xmodem_receive_file(line, "NEW.ZIP", quick()), XM_DONE);
    ::close(held);
    EXPECT_EQ(names(), (std::vector<std::string>{".xmodem-Held01", "NEW.ZIP", "WAO.ZIP", "big.bin", "registry.zip"}));
    EXPECT_EQ(read_file("WAO.ZIP"), "old");
}

TEST_F(XmodemFile, NamesThatCannotBeWrittenOrReadAreFileErrors) {
    std::filesystem::create_directory(dir() + "/adir");
    PtyPeer quiet;
    ASSERT_TRUE(quiet.start({"sleep", "5"}, dir()));
    FdLine line(quiet.master);
    // In turn an empty name, one of blanks only, a missing directory and a name that is a
    // directory. The peer never speaks, so the error has to come from the file.
    for (const char* name : {"", "    ", "nodir/x.zip", "adir"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(xmodem_receive_file(line, name), XM_FILE_ERROR);
        EXPECT_EQ(xmodem_send_file(line, name), XM_FILE_ERROR);
    }
    EXPECT_EQ(xmodem_send_file(line, "missing.txt"), XM_FILE_ERROR);
    EXPECT_EQ(names(), std::vector<std::string>{"adir"});
}

TEST_F(XmodemFile, SendsAFileMatchedWithoutRegardToCase) {
    write_file("Upload.Txt", std::string(1000, 'u'));
    PtyPeer rx;
    ASSERT_TRUE(rx.start({"rx", "-q", "-c", "got.txt"}, dir()));
    FdLine line(rx.master);
    EXPECT_EQ(xmodem_send_file(line, "UPLOAD.TXT  "), XM_DONE);
    EXPECT_EQ(rx.wait(), 0);
    // Only the first 1000 bytes are compared, since rx may keep the padding that fills the eighth
    // block up to 1024.
    EXPECT_EQ(read_file("got.txt").substr(0, 1000), std::string(1000, 'u'));
    EXPECT_EQ(xmodem_file_seconds("upload.txt", 2400, 128), xmodem_send_seconds(1000, 2400, 128));
    EXPECT_EQ(xmodem_file_seconds("none.txt", 2400, 128), -1);
}

}  // namespace
}  // namespace plavik::test
