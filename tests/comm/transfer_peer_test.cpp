// The download and upload screens through the kit's internet modem to
// tools/board (telnet and raw): the prompts, the flashing line, the
// messages, WAO.ZIP kept in M_DOWNLOAD, the estimate's formats, Esc, the
// upload's entry check, Ctrl-X, and the carrier lost ending the terminal.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/app_fixture.h"
#include "base/message_line.h"
#include "board_process.h"
#include "comm/modem_run.h"
#include "comm/transfer.h"
#include "platform/platform.h"
#include "platform/serial/kit.h"
#include "support/eventually.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

// The kit counts ports from 0.
constexpr int COM3 = 2;

// These tests do not go through MODEM. They open the port, dial and talk to the board themselves,
// then call DOWNLOAD, UPLOAD or XXERR directly. The keys are put in before the call, because it
// does not return until the screen is done; what it showed meanwhile is read afterwards from what
// seen() collected.
class Transfer : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A backend that notes every message the screens show (with row 4)
        // and the flashing line, as they are painted.
        auto b = std::make_unique<Recording>();
        b->on_present = [this](const rt::Screen& sc) { seen(sc); };
        // The runtime takes over the backend below and b is empty from then on, so the pointer is
        // kept first and everything b needs is set before the move.
        hb_ = b.get();
        b->keep_real_time();   // the board keeps real time
        rt::runtime().install(std::move(b));
        // A test puts this key in its script to keep a picture of the screen in the middle of an
        // entry.
        rt::set_key(SNAP, [this] { snaps.push_back(take_snapshot()); });
        create_settings();
        rt::WorkAreas& a = rt::runtime().areas;
        a.select(SETTINGS_AREA);
        a.use("PLAVIK.INI", "SETTINGS");
        a.current()->set("PORT", rt::Value(COM3));
        a.current()->flush();
        // The call's port, as the dialler opened it.
        modem_run().set.PORT = COM3;
        // The dialler names the device from the environment; the tests that
        // open the port themselves name it to the kit.
        ::setenv("PLAVIK_COM3", "modem:internet", 1);
        set_device(COM3, "modem:internet");
    }
    void TearDown() override {
        // The port is closed while its device name still stands.
        CLOSECOMM(COM3);
        ::unsetenv("PLAVIK_COM3");
        set_device(COM3, "");
        AppTest::TearDown();
    }
    // Dials the board and waits for its menu.
    void call(bool raw) {
        ASSERT_TRUE(board.start(raw));
        ASSERT_EQ(OPENCOMM(COM3, 1030, 1030), OK);
        // OK here means that dialling has begun. The carrier comes later, so it is waited for and
        // then checked.
        ASSERT_EQ(SMDIAL(COM3, "127.0.0.1:" + std::to_string(board.port)), OK);
        eventually([] { return STATUSCD(COM3); });
        ASSERT_TRUE(STATUSCD(COM3));
        // Reading up to the menu also takes the greeting off the line, so a transfer that follows
        // does not find it in the buffer.
        ASSERT_TRUE(await_text("Your choice: "));
    }
    // The text may arrive in pieces, so all that was read is kept and searched each time. Bytes
    // read here are gone from the port, even those after the text.
    bool await_text(const std::string& text, int seconds = 5) {
        std::string got;
        return eventually(
            [&] {
                got += RXBUF(COM3, 150, -1);
                return got.find(text) != std::string::npos;
            },
            seconds * 1000);
    }

    // The base class handles the screen first, then the test's function looks at it, if there is
    // one.
    struct Recording : rt::HeadlessBackend {
        std::function<void(const rt::Screen&)> on_present;
        void present(const rt::Screen& sc) override {
            HeadlessBackend::present(sc);
            if (on_present) on_present(sc);
        }
    };
    // Runs at every paint, and one message may be painted many times, so a message equal to the
    // last one noted is skipped. Two equal messages in a row therefore count as one unless the
    // test clears the list between them. row4 grows together with messages, so the same index
    // belongs to the same moment.
    void seen(const rt::Screen& sc) {
        const std::string r23 = rt::rtrim(sc.text(23));
        if (r23.find("Hit any key to continue...") != std::string::npos &&
            (messages.empty() || messages.back() != r23)) {
            messages.push_back(r23);
            row4.push_back(rt::rtrim(sc.text(4)));
        }
        // Keeps the first flashing line and its colour, until a test empties the string.
        if (r23.find("Hit <CTL-X> to abort...") != std::string::npos && flashing.empty()) {
            flashing = r23;
            flash_attr = sc.at(23, 0).attr;
        }
    }

    BoardProcess board;
    std::vector<std::string> messages, row4;
    std::string flashing;
    rt::Attr flash_attr = 0;
};

TEST_F(Transfer, DownloadsWaoZipTypedInLowerCaseOverTelnetAndRaw) {
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "telnet");
        call(raw);
        // Asks the board to send, before the download screen is opened.
        TXSTRING(COM3, "D");
        // A known text and cursor position, so that the test can tell whether DOWNLOAD puts both
        // back as they were.
        rt::runtime().screen.say(10, 5, "the terminal's screen");
        rt::runtime().screen.set_cursor(10, 26);
        const std::string before = dump();
        modem_run().M_DOWNLOAD = "";
        messages.clear();
        flashing.clear();
        keys().script("wao.zip{Enter*2}");   // the second Enter: the message
        DOWNLOAD();
        // The name is kept in capitals and padded to the 64 columns of the field.
        EXPECT_EQ(modem_run().M_DOWNLOAD, PADR("WAO.ZIP", 64));
        EXPECT_EQ(messages, std::vector<std::string>{"File sent ok.  Hit any key to continue..."});
        EXPECT_EQ(flashing, "Downloading WAO.ZIP.  Hit <CTL-X> to abort...");
        EXPECT_EQ(flash_attr, rt::parse_colors(M_FLASH2).standard);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(rt::runtime().screen.row(), 10);
        EXPECT_EQ(rt::runtime().screen.col(), 26);
        EXPECT_EQ(rt::runtime().set.typeahead, 0);
        const std::string sample = std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt";
        // The shell returns the status of cmp, the last command of the pipe, so 0 means that the
        // unpacked file equals the sample byte for byte.
        EXPECT_EQ(std::system(("unzip -p WAO.ZIP wao.txt | cmp -s - " + sample).c_str()), 0);
        CLOSECOMM(COM3);
        // The old board is ended and a new one built in the same place, as the second pass needs
        // another process. The two lines belong together: the fixture destroys this member once
        // more at the end.
        board.~BoardProcess();
        new (&board) BoardProcess();
        // Otherwise the second pass could be judged by the file of the first.
        std::remove("WAO.ZIP");
    }
}

TEST_F(Transfer, UploadsAnExistingFileWithItsEstimate) {
    call(false);
    TXSTRING(COM3, "U");
    // The board asks for a name before it receives, and must have its answer before UPLOAD starts.
    ASSERT_TRUE(await_text("file on the board: "));
    TXSTRING(COM3, "SENT.TXT\r");
    write_file("mine.txt", std::string(13440, 'm'));   // 105 blocks: 59 s at 2400 bit/s
    modem_run().M_BAUD = 2400;
    keys().script("mine.txt{Enter*2}");
    UPLOAD();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "File sent ok.  Hit any key to continue...");
    EXPECT_EQ(row4[0], "Estimated upload time:  0:59");
    EXPECT_EQ(flashing, "Uploading MINE.TXT.  Hit <CTL-X> to abort...");
    // The board may still be writing when UPLOAD returns, so the file gets up to 3 s to reach its
    // size. The comparison takes the first 13440 bytes and ignores anything after them.
    eventually([this] { return read_file("uploads/SENT.TXT").size() >= 13440; }, 3000);
    EXPECT_EQ(read_file("uploads/SENT.TXT").substr(0, 13440), std::string(13440, 'm'));
}

TEST_F(Transfer, EstimateFormats) {
    // No port open: the transfer fails at once, after the estimate is shown.
    struct Case { size_t bytes; long baud; const char* text; };
    // The times fit 134 bytes on the line for each block of 128, at 10 bits a byte. 28544 bytes
    // are 223 blocks, 223 * 1340 / 2400 is 124.5 s, shown as 2:05; 2000000 bytes are 15625 blocks
    // and 8724 s, which is 145:24.
    const Case cases[] = {
        {13440, 2400, "Estimated upload time:  0:59"},
        {28544, 2400, "Estimated upload time:  2:05"},
        {28544, 0, "Estimated upload time:  2:05"},          // the port's speed: 2400
        {2000000, 2400, "Estimated upload time: 145:24"},    // 100 minutes or more take more columns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("f.bin", std::string(c.bytes, 'x'));
        modem_run().M_BAUD = c.baud;
        // Every case ends with the same message, which seen() would skip if the last one were
        // still in the list.
        messages.clear();
        row4.clear();
        keys().script("f.bin{Enter*2}");
        UPLOAD();
        ASSERT_EQ(row4.size(), 1u);
        EXPECT_EQ(row4[0], c.text);
        EXPECT_EQ(messages[0], "Transmission Error.  Hit any key to continue...");
    }
}

TEST_F(Transfer, EscAtEitherPromptAndABlankUploadNameDoNothing) {
    const std::string before = dump();
    modem_run().M_DOWNLOAD = PADR("OLD.ZIP", 64);
    // The name is typed in full but left with Esc, so neither M_DOWNLOAD nor the disk may show it.
    keys().script("x.zip{Esc}");
    DOWNLOAD();
    keys().script("{Esc}");
    UPLOAD();
    keys().script("{Enter}");   // blank
    UPLOAD();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(modem_run().M_DOWNLOAD, PADR("OLD.ZIP", 64));
    EXPECT_FALSE(rt::file_exists("X.ZIP"));
}

TEST_F(Transfer, UploadRefusesAMissingFileUntilMended) {
    std::vector<Snapshot> seen;
    // Enter on a missing file does not leave the field, so F12 still finds the cursor in row 3
    // with the name there. Esc is then the way out.
    keys().script("nothere.txt{Enter}{F12}{Esc}");   // F12: still in the field
    UPLOAD();
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(3).substr(0, 11), "NOTHERE.TXT");
    EXPECT_EQ(snaps[0].crow, 3);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Transfer, ABlankDownloadNameIsADiskErrorAndCtrlXAUserAbort) {
    call(false);
    TXSTRING(COM3, "D");
    modem_run().M_DOWNLOAD = PADR("OLD.ZIP", 64);
    // Unlike a blank upload name, a blank download name goes on to the transfer, which fails and
    // shows its message; hence the second Enter.
    keys().script("{Enter*2}");   // a blank name, the message
    DOWNLOAD();
    // Ctrl-X is already waiting when the transfer starts. The last Enter answers the message.
    keys().script("new.zip{Enter}{Ctrl-X}{Enter}");
    DOWNLOAD();
    EXPECT_EQ(messages, (std::vector<std::string>{"DOS Disk error.  Hit any key to continue...",
                                                  "User Abort.  Hit any key to continue..."}));
    // Neither failed download replaces the name kept from before.
    EXPECT_EQ(modem_run().M_DOWNLOAD, PADR("OLD.ZIP", 64));
    EXPECT_FALSE(rt::file_exists("NEW.ZIP"));
}

// XXERR shows the text for a result, waits for a key and returns true. A code without a text of
// its own, such as -1, gets the same words as -80.
TEST_F(Transfer, XxerrMessagesAndTheCarrierBreak) {
    struct Case { int result; const char* text; };
    const Case cases[] = {
        {0, "File sent ok"},       {-89, "Timeout"},           {-88, "User Abort"},
        {-87, "DOS Disk error"},   {-82, "Remote User Abort"}, {-80, "Transmission Error"},
        {-1, "Transmission Error"},
    };
    for (const Case& c : cases) {
        messages.clear();
        keys().script("{Enter}");
        EXPECT_TRUE(XXERR(c.result));
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0], std::string(c.text) + ".  Hit any key to continue...");
        EXPECT_TRUE(rt::runtime().screen.cursor_shown());
    }
    messages.clear();
    // -85 is the lost carrier: XXERR breaks out to the enclosing protected_block, which then
    // returns false. No key is put in, as no message waits for one.
    EXPECT_FALSE(rt::protected_block([] { XXERR(-85); }));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Transfer, ACarrierLostDuringADownloadBreaksOutWithoutAMessage) {
    call(false);
    TXSTRING(COM3, "G");   // the board says goodbye and hangs up
    // Waits for the farewell, so that the board is already hanging up when the download begins.
    ASSERT_TRUE(await_text("Goodbye."));
    // One Enter, for the name; there is no message to answer.
    keys().script("gone.zip{Enter}");
    const bool finished = rt::protected_block([] { DOWNLOAD(); });
    EXPECT_FALSE(finished);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(rt::file_exists("GONE.ZIP"));
}

}  // namespace
}  // namespace plavik::test
