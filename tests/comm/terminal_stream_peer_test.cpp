// The dialler and the terminal against a raw board that starts sending the
// moment it answers (socat streaming board screens), through the internet
// modem with no pauses: the modem's CONNECT and the board's first bytes
// come together, and the whole stream is drawn on the one call.
#include <fstream>
#include <string>

#include "comm/modem_fixture.h"
#include "support/board_screens.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

const std::string MARKER = "LAST SCREEN OF THE STREAM";

// The console device's test screens to `size` bytes, then a cleared screen
// with the marker on it.
std::string board_stream(size_t size) {
    return stream_of_boards(std::string(PLAVIK_SOURCE_DIR) + "/tests/platform/screen/boards", size) +
           "\033[0m\033[2J\033[12;23H" + MARKER;
}

class StreamingBoard : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        dir_ = make_temp_dir("streamboard");
        ::setenv("PLAVIK_COM1", "modem:internet", 1);
        set("DELAY", 0);
        set("SEC2SIT4CD", 10);
        set("ANSI", true);
    }
    void TearDown() override {
        board_.reset();
        ModemTest::TearDown();
        remove_tree(dir_);
    }
    // A board that sends `stream` to its caller at once and then stays on
    // the line for a while.
    void start_board(const std::string& stream) {
        {
            std::ofstream f(dir_ + "/stream.ans", std::ios::binary);
            f << stream;
        }
        int port = 0;
        board_ = start_socat("SYSTEM:cat " + dir_ + "/stream.ans; sleep 20", port, false);
        set("DIALNO", "127.0.0.1:" + std::to_string(port));
    }
    std::string dir_;
    std::unique_ptr<PeerProcess> board_;
};

TEST_F(StreamingBoard, TheWholeStreamIsDrawnOnTheFirstCall) {
    start_board(board_stream(256 * 1024));
    press_when(11, 22, MARKER, key("Alt-X"));
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(modem_run().M_COUNT, 1) << "one call";
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
    EXPECT_FALSE(said("Carrier Dropped"));
}

}  // namespace
}  // namespace plavik::test
