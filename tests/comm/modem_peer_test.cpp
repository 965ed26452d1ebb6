// MODEM against the pty test modem: the dial loop and its call log, the
// speed switch, the failure messages, and the closing steps.
#include "comm/modem_fixture.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

// init_string() drops everything from "**" on and the blanks at the end, turns a caret and the
// character after it into a control code (^[ gives 1B, ^G gives 07), and ends the text with one
// carriage return. A final ^M already is that return, so "ATS0=0^M" does not get a second. Text
// that comes out empty sends nothing, not even the return, and a caret with nothing after it stays
// a caret.
TEST(ModemText, InitialisationString) {
    struct Case {
        const char* init;
        std::string sent;
    };
    const Case cases[] = {
        {"ATZ", "ATZ\r"},
        {"AT&F ** factory settings", "AT&F\r"},
        {"ATS0=0^M", "ATS0=0\r"},
        {"AT^[X^G", "AT\x1bX\x07\r"},
        {"ATX4   ", "ATX4\r"},
        {"   ", ""},
        {"** only a comment", ""},
        {"AT^", "AT^\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(init_string(c.init), c.sent) << c.init;
}

// The number after CONNECT is read up to the first character that is not a digit, so "2400/ARQ"
// gives 2400. 0 stands for a reply that names no speed.
TEST(ModemText, ConnectSpeed) {
    EXPECT_EQ(connect_speed("CONNECT 2400"), 2400);
    EXPECT_EQ(connect_speed("CONNECT 2400/ARQ"), 2400);
    EXPECT_EQ(connect_speed("CONNECT"), 0);
    EXPECT_EQ(connect_speed("CONNECT FAST"), 0);
    EXPECT_EQ(connect_speed("CONNECT 14400"), 14400);
}

// BUSY, NO CARRIER, a time-out, space to redial, then CONNECT 1200 with BAUD
// 2400: every attempt in the log, the speed switched, the call up.
TEST_F(ModemTest, DialsUntilTheCarrierComesWithTheLogOfEveryAttempt) {
    // The test modem reports 1200, which must end up in M_BAUD.
    start_modem(1200);
    set("DIALNO", "BUSY");
    set("BBS_NAME", "The Job Line");
    set("SEC2SIT4CD", 2);
    // New entries go in at row 1 and push the older ones down, so each step can look for its entry
    // at the same place.
    const std::string log1 = "    1) 12:00:00-BUSY";
    const std::string log2 = "    2) 12:00:00-NO CARRIER";
    const std::string log3 = "    3) 12:00:00-NO CONNECT";
    const std::string log4 = "    4) 12:00:00-USER REDIAL";
    std::string status_line, log_seen;
    // The number is changed in modem_run().set, not in the settings table, because MODEM is
    // already running. Each attempt dials what stands there, so the step that sees one result
    // arranges the next one.
    when(1, 50, log1, [&] { modem_run().set.DIALNO = "TCP:127.0.0.1:1"; });
    when(1, 50, log2, [&] { modem_run().set.DIALNO = "SILENT"; });
    // Nothing to do here, but the step keeps the order: the fourth call is not looked for until
    // the third entry has been seen.
    when(1, 50, log3, [] {});
    // Taken while the call is being dialled, as the terminal's screen replaces this line later.
    when(0, 0, "Call #4", [&] { status_line = rt::rtrim(row(0)); });
    // The wait is 2 here, so a count of 1 at column 78 means that the attempt is under way and not
    // yet over. The space then gives USER REDIAL; left alone, the attempt would end as NO CONNECT.
    press_when(23, 78, " 1", " ");
    // The last chance to read the log, since the next number connects. The four rows are joined
    // from the top down, newest first.
    when(1, 50, log4, [&] {
        modem_run().set.DIALNO = "5551234";
        for (int r = 1; r <= 4; ++r) log_seen += rt::rtrim(at(r, 50, 30)) + "|";
    });
    press_when(0, -1, "CONNECT", "{Alt-X}");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(status_line, "Call #4 Started: 12:00 Time: 12:00 Dialing The Job Line");
    EXPECT_EQ(log_seen, log4 + "|" + log3 + "|" + log2 + "|" + log1 + "|");
    EXPECT_TRUE(said("Hit <spacebar> to redial, <ESC> to abort..."));
    EXPECT_TRUE(said("Redialing..."));
    EXPECT_EQ(modem_run().M_BAUD, 1200);
    EXPECT_FALSE(said("Hanging up phone...")) << "Alt-X leaves without the hang-up";
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
    EXPECT_EQ(port_of(0), nullptr) << "the port is closed";
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
}

// The internet modem dialling a port nobody listens on: its BUSY comes
// after the dial pause, as a real modem's does, so the loop reads it, logs
// it, and dials again at once rather than waiting out SEC2SIT4CD.
TEST_F(ModemTest, TheInternetModemsBusyIsLoggedAndRedialledAtOnce) {
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    // Lives to the end of the test, as the dialler may call its port more than once.
    const RefusingPort refusing;
    set("DIALNO", "127.0.0.1:" + std::to_string(refusing.port()));
    set("SEC2SIT4CD", 20);
    using clock = std::chrono::steady_clock;
    // The clock starts before MODEM, so the time measured takes in the opening of the port and the
    // pause set by DELAY as well as the first attempt. The limit of 10 s leaves room for these and
    // is still well under the 20 s of SEC2SIT4CD.
    const clock::time_point start = clock::now();
    clock::time_point second_call;
    when(1, 50, "    1) 12:00:00-BUSY", [] {});
    when(0, 0, "Call #2", [&] {
        second_call = clock::now();
        keys().script("{Esc}");
    });
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_LT(second_call - start, std::chrono::seconds(10)) << "the first attempt waited out SEC2SIT4CD";
    EXPECT_EQ(rt::rtrim(at(2, 50, 30)), "") << "one entry: " << dump();
}

// Esc during the wait must hang up, close the port, select the jobs area again and leave no
// download name from an earlier call.
TEST_F(ModemTest, TheStatusScreenAndEscWhileDialling) {
    start_modem();
    set("DIALNO", "SILENT");
    set("MODEM_INIT", "ATZ ** reset");
    bool labels = false;
    // The labels are checked inside the step, while the dialling screen is up. A find at position
    // 0 with rfind(text, 0) means that the row starts with the text.
    when(23, 0, "Hit <spacebar>", [&] {
        labels = rt::rtrim(row(3)) == "PORT       COM1" && rt::rtrim(row(11)).rfind("DIALNO     SILENT", 0) == 0 &&
                 rt::rtrim(row(16)).rfind("XON/XOFF", 0) == 0 && rt::rtrim(row(0)).find("Dialing SILENT") != std::string::npos;
    });
    // The fixture sets a wait of 5, so 4 is a count already running when Esc comes.
    press_when(23, 78, " 4", "{Esc}");
    // A name left from before, which MODEM has to clear.
    modem_run().M_DOWNLOAD = "OLD.ZIP";
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_TRUE(labels) << dump();
    EXPECT_TRUE(said("Initializing modem..."));
    EXPECT_EQ(rt::rtrim(row(23)), "Hanging up phone...") << "Esc hangs up";
    EXPECT_EQ(modem_run().M_DOWNLOAD, "");
    EXPECT_EQ(port_of(0), nullptr);
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
}

// With a wait of 0 each silent call ends as NO CONNECT without a key, and the loop dials on until
// Esc. The key is sent when entry 3 is on top, so entry 2 must be in the row below.
TEST_F(ModemTest, NoTimeToWaitLogsEveryAttemptAtOnce) {
    start_modem();
    set("DIALNO", "SILENT");
    set("SEC2SIT4CD", 0);
    press_when(1, 50, "    3) 12:00:00-NO CONNECT", "{Esc}");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(rt::rtrim(at(2, 50, 30)), "    2) 12:00:00-NO CONNECT");
}

// The modem answers with a bare CONNECT for 0 and with 14400 for the other. M_BAUD keeps what was
// reported in both cases. Each pass starts a new modem, whose line replaces the last one in
// PLAVIK_COM1.
TEST_F(ModemTest, ConnectWithoutASpeedAndAFasterOneSwitchNothing) {
    for (long speed : {0L, 14400L}) {
        start_modem(speed);
        press_when(0, -1, "CONNECT", "{Alt-X}");
        run_modem();
        EXPECT_TRUE(steps_done()) << speed << dump();
        EXPECT_EQ(modem_run().M_BAUD, speed);
        EXPECT_EQ(rt::rtrim(row(0)), "") << "the terminal's screen was cleared by Alt-X";
    }
}

// Each failure message of the opening, with the way out it takes.
TEST_F(ModemTest, OpeningFailures) {
    // The message is given without its "Hit any key" ending, which the loop adds.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no device", [] { ::setenv("PLAVIK_COM1", "/nonexistent/tty", 1); }, "No COM1 present"},
        {"COM3 with no device there",
         [this] {
             set("PORT", 2);
             set("BASEIO", "3E8");
             ::setenv("PLAVIK_COM3", "/nonexistent/tty", 1);
         },
         "Error: No device in assigning BASEIO=0x3E8 IRQ4"},
        {"COM3 already in use",
         [this] {
             start_modem();
             ::setenv("PLAVIK_COM3", modem_->line().c_str(), 1);
             // This case opens the port itself through the kit, so the kit needs the device name
             // too. PORT counts from 0, so 2 is COM3.
             rt::serial::set_device(2, modem_->line());
             set("PORT", 2);
             set("BASEIO", "3E8 ");
             set("IRQ", 5);
             // The port is taken before MODEM starts, so its own opening finds it in use. BASEIO
             // was set with a blank at the end, which must not show in the message.
             ASSERT_EQ(OPENCOMM(2, 100, 100), OK);
         },
         "Error: Port in use in assigning BASEIO=0x3E8 IRQ5"},
        {"COM1 already open",
         [this] {
             start_modem();
             ASSERT_EQ(OPENCOMM(0, 100, 100), OK);
         },
         "Error #-98 in opening COM1"},
    };
    // Cases change PORT, BASEIO and IRQ, so each starts again from the same values before its own
    // arrangement.
    for (const Case& c : cases) {
        set("PORT", 0);
        set("BASEIO", "");
        set("IRQ", 4);
        c.arrange();
        press_when(23, 0, c.message + ".  Hit any key to continue...", " ");
        run_modem();
        EXPECT_TRUE(steps_done()) << c.name << dump();
        EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA) << c.name;
        // Some cases open a port themselves and MODEM does not get that far, so all four are
        // closed here before the modem behind them goes away.
        for (int p = 0; p < 4; ++p) CLOSECOMM(p);
        modem_.reset();
    }
}

TEST_F(ModemTest, ARefusedLineSettingIsSaidAndDiallingGoesOn) {
    start_modem();
    set("BAUD", 12345);
    // The same message is expected twice. Steps are taken in order, so the second one can match
    // only after the redial prompt has been seen and Esc pressed.
    press_when(23, 0, "can't set baud.  Hit any key", " ");
    press_when(23, 0, "Hit <spacebar> to redial", "{Esc}");
    press_when(23, 0, "can't set baud.  Hit any key", " ");   // again in the hang-up
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
}

TEST_F(ModemTest, ALostLineCannotDial) {
    start_modem();
    // The PORT label shows that the status screen is up and the modem has not yet been dialled, so
    // the line dies between the two.
    when(3, 0, "PORT", [this] { modem_->stop(); });
    press_when(23, 0, "Can't communicate with the modem.  Hit any key", " ");
    press_when(23, 0, "can't set baud.  Hit any key", " ");   // the hang-up on the dead line
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(port_of(0), nullptr);
}

}  // namespace
}  // namespace plavik::test
