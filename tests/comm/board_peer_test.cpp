// tools/board on raw TCP: the welcome screen, WAO.ZIP downloaded by our
// XMODEM receiver and unpacked to the sample registry, an upload taken by
// the board's rx, and the goodbye that hangs up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/serial/fd_line.h"
#include "platform/serial/xmodem_file.h"
#include "board_process.h"
#include "support/eventually.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

class Board : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        keys().keep_real_time();   // the board keeps real time
        ASSERT_TRUE(board_.start(true));
        port_ = board_.port;
        eventually(
            [this] {
                const int s = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(uint16_t(port_));
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) fd_ = s;
                else close(s);
                return fd_ >= 0;
            },
            4000, 20);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
        Headless::TearDown();
    }
    // What the board sends until `text` shows (or a second of silence).
    std::string read_until(const std::string& text, std::string got = "") {
        while (got.find(text) == std::string::npos) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0) break;
            char buf[4096];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
        return got;
    }
    void say(const std::string& s) { ASSERT_EQ(write(fd_, s.data(), s.size()), ssize_t(s.size())); }

    BoardProcess board_;
    int port_ = 0, fd_ = -1;
};

TEST_F(Board, DownloadUploadAndGoodbye) {
    const std::string welcome = read_until("Your choice: ");
    EXPECT_NE(welcome.find("PLAVIK TEST BOARD"), std::string::npos);
    EXPECT_NE(welcome.find("\x1b[2J"), std::string::npos);

    say("D");
    FdLine line(fd_);
    ASSERT_EQ(xmodem_receive_file(line, "WAO.ZIP"), XM_DONE);
    const std::string sample = std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt";
    EXPECT_EQ(std::system(("unzip -p WAO.ZIP wao.txt | cmp -s - " + sample).c_str()), 0);
    EXPECT_NE(read_until("Press any key", line.take_buffered()).find("Download complete."), std::string::npos);

    say(" ");
    read_until("Your choice: ");
    say("U");
    read_until("file on the board: ");
    say("../Up Load.txt\r");
    write_file("mine.txt", std::string(500, 'm'));
    FdLine up(fd_);
    EXPECT_EQ(xmodem_send_file(up, "mine.txt"), XM_DONE);
    EXPECT_NE(read_until("Press any key", up.take_buffered()).find("Upload received."), std::string::npos);
    // The board keeps the name within its uploads folder.
    EXPECT_EQ(read_file("uploads/Up_Load.txt").substr(0, 500), std::string(500, 'm'));

    say(" ");
    read_until("Your choice: ");
    say("G");
    EXPECT_NE(read_until("Goodbye.").find("Goodbye."), std::string::npos);
    char c;
    EXPECT_EQ(read(fd_, &c, 1), 0);   // hung up
}

}  // namespace
}  // namespace plavik::test
