// ZMODEM sessions against lrzsz's sz on a board: which file the unzip
// command is offered after a batch, a name that starts with a dash, the end
// of a session whose sender leaves out its "OO", and the terminal going on
// at once after a batch.
#include <cstdlib>

#include "base/message_line.h"
#include "comm/unzip.h"
#include "comm/zmodem_fixture.h"

namespace plavik::test {
namespace {

class ZmodemSession : public Zmodem {
protected:
    // The unzip screen's offer, read back from its field (Esc runs nothing).
    std::string offer() {
        keys().script("{Esc}");
        UNZIP();
        return rt::rtrim(at(5, 0, 80));
    }
};

TEST_F(ZmodemSession, TheOfferIsTheLastArchiveReceivedWhateverTheOrder) {
    for (const char* f : {"A.ZIP", "B.txt", "C.zip", "D.txt"}) board_file(f, f);
    struct Case {
        const char* first;    // a batch that comes first in the call
        const char* second;   // and the one after it
        const char* offer;
    };
    const Case cases[] = {
        {"A.ZIP", "B.txt D.txt", "A.ZIP"},
        {"B.txt", "A.ZIP D.txt", "A.ZIP"},
        {"D.txt", "B.txt A.ZIP", "A.ZIP"},
        {"A.ZIP", "C.zip B.txt", "C.zip"},
        {"B.txt", "D.txt C.zip", "C.zip"},
        {"D.txt", "B.txt D.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        for (const char* f : {"A.ZIP", "B.txt", "C.zip", "D.txt"}) {
            std::remove((dir() + "/" + f).c_str());
            std::remove((dir() + "/" + f + ".1").c_str());
        }
        call(Road::Raw, std::string("sz -q -b ") + c.first + "; sz -q -b " + c.second);
        when(23, 0, "ZMODEM: 1 file(s) received ", [] {});
        leave_after_status("ZMODEM: 2 file(s) received");
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        EXPECT_EQ(offer(), rt::rtrim("unzip -o " + std::string(c.offer)));
    }
}

TEST_F(ZmodemSession, ANameThatStartsWithADashIsOfferedAsAFileName) {
    ASSERT_EQ(std::system("printf 'DASHED\\n' > board/wao.txt && cd board && zip -q ./-l.zip wao.txt && rm wao.txt"),
              0);
    call(Road::Raw, "sz -q -b ./-l.zip");
    leave_after_status("ZMODEM: 1 file(s) received");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(modem_run().M_DOWNLOAD, PADR("./-l.zip", 64));
    keys().script("{Enter} ");
    UNZIP();
    EXPECT_EQ(rt::rtrim(row(5)), "unzip -o ./-l.zip");
    EXPECT_EQ(read_file("wao.txt"), "DASHED\n") << dump();
}

TEST_F(ZmodemSession, ASenderThatLeavesOutItsOverAndOutGetsTheLineBackAtOnce) {
    const std::string data = every_byte(20000);
    board_file("F.BIN", data);
    // The sender's last two bytes, "OO", never go out; the board's text follows.
    board_file("strip_oo.py",
               "import os\n"
               "held = b''\n"
               "while True:\n"
               "    b = os.read(0, 4096)\n"
               "    if not b: break\n"
               "    b = held + b\n"
               "    keep = len(b) - len(b.rstrip(b'O'))\n"
               "    held = b[len(b) - keep:] if keep <= 2 else b''\n"
               "    os.write(1, b[:len(b) - len(held)])\n");
    call(Road::Raw, "sz -q -b F.BIN | /usr/bin/python3 strip_oo.py; printf 'After the batch\\r\\n'");
    when(23, 0, "ZMODEM: 1 file(s) received ", [] {});
    press_when(-1, 0, "After the batch", key("Alt-X"));
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_FALSE(said("cancelled"));
    EXPECT_TRUE(read_file("F.BIN") == data) << "the file is the user's";
}

TEST_F(ZmodemSession, AfterABatchTheBoardsLinesFollowAndTheNextKeyIsTheTerminals) {
    board_file("E0", "");
    board_file("B1", "x");
    board_file("M1", every_byte(100000));
    call(Road::Telnet, "sz -q -b E0 B1 M1");
    // The board's two lines after the batch, then the one key that leaves.
    press_when(-1, -1, "Press any key for the menu.", key("Alt-X"));
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_TRUE(said("ZMODEM: 3 file(s) received"));
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
    EXPECT_EQ(read_file("M1").size(), 100000u);
}

}  // namespace
}  // namespace plavik::test
