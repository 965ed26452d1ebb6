// ZMODEM sessions against lrzsz's sz on a board: which file the unzip
// command is offered after a batch, and a name that starts with a dash.
#include <cstdlib>

#include "app/message_line.h"
#include "comm/unzip.h"
#include "comm/zmodem_fixture.h"

namespace plavik::test {
namespace {

class ZmodemSession : public Zmodem {
protected:
    // The unzip screen's offer, read back from its field (Esc runs nothing).
    std::string offer() {
        keys().press(key("Esc"));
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
        press_when(23, 0, "ZMODEM: 1 file(s) received.  Hit any key to continue...", chr(' '));
        leave_after("ZMODEM: 2 file(s) received");
        run_modem();
        EXPECT_TRUE(steps_done()) << dump();
        EXPECT_EQ(offer(), rt::rtrim("unzip -o " + std::string(c.offer)));
    }
}

TEST_F(ZmodemSession, ANameThatStartsWithADashIsOfferedAsAFileName) {
    ASSERT_EQ(std::system("printf 'DASHED\\n' > board/wao.txt && cd board && zip -q ./-l.zip wao.txt && rm wao.txt"),
              0);
    call(Road::Raw, "sz -q -b ./-l.zip");
    leave_after("ZMODEM: 1 file(s) received");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(G().M_DOWNLOAD, PADR("./-l.zip", 64));
    keys().press(key("Enter"));
    keys().press(chr(' '));
    UNZIP();
    EXPECT_EQ(rt::rtrim(row(5)), "unzip -o ./-l.zip");
    EXPECT_EQ(read_file("wao.txt"), "DASHED\n") << dump();
}

}  // namespace
}  // namespace plavik::test
