// The settings screen run with scripted keys, read back from the screen and
// from the settings table on disk (through dbfread).
#include <cstdio>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "comm/mdmedit.h"
#include "support/command_output.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

class ModemSetup : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        create_settings();
        rt::Runtime& r = rt::runtime();
        r.areas.select(SETTINGS_AREA);
        r.areas.use("PLAVIK.INI", "SETTINGS");
        r.areas.select(JOBS_AREA);
        // As the program sets them at start-up and in the main menu.
        r.set.confirm = true;
        r.set.wrap = true;
        r.set.message_row = 16;
    }
    static rt::Attr inv() { return rt::parse_colors(M_INV).standard; }
    static rt::Table& ini() { return *rt::runtime().areas.area(SETTINGS_AREA); }
    static void set(const char* field, const rt::Value& v) {
        ini().set(field, v);
        ini().flush();
    }
    // Runs the editor over a key script; the keys must end it.
    void run(const std::string& script) {
        keys().script(script);
        MDMEDIT();
    }
    // A field of the one record, as dbfread reads the file.
    std::string on_disk(const std::string& field) {
        write_file("read.py",
                   "import sys, dbfread\n"
                   "r = list(dbfread.DBF('PLAVIK.INI', encoding='cp437'))[0]\n"
                   "print(repr(r[sys.argv[1]]), end='')\n");
        return command_output("cd '" + dir() + "' && /usr/bin/python3 read.py " + field);
    }
};

TEST_F(ModemSetup, ScreenShowsPromptsValuesAndTheMessageLine) {
    rt::runtime().screen.say(5, 5, "underneath");
    run("{F12}{Esc}");
    ASSERT_EQ(snaps.size(), 1u);
    const Snapshot& s = snaps[0];
    const char* prompts[] = {"PORT", "BAUD", "PARITY", "STOP", "WORD", "DUPLEX", "ANSI", "BBS_NAME",
                             "DIALNO", "MODEM_INIT", "DELAY", "SEC2SIT4CD", "RTS/CTS", "XON/XOFF",
                             "QUIT TO MAIN MENU"};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(s.row(i + 1).substr(0, std::string(prompts[i]).size()), prompts[i]) << i;
    struct Value { int row; const char* text; };
    const Value values[] = {{1, "COM1 "}, {2, " 2400"}, {3, "None "}, {4, "1 "}, {5, "8 "}, {6, "HALF"},
                            {7, "N "}, {11, "18 "}, {12, "30 "}, {13, "N "}, {14, "N "}};
    for (const Value& v : values) EXPECT_EQ(s.row(v.row).substr(11, std::string(v.text).size()), v.text) << v.row;
    EXPECT_EQ(s.row(1).substr(40), std::string(40, ' '));        // no BASEIO for COM1
    const std::string message = "Move cursor with \x18\x19 and select with \x11\xc4\xd9, <ESC> to abort, Q when done";
    EXPECT_EQ(s.row(23), message + std::string(80 - message.size(), ' '));
    EXPECT_EQ(s.attrs[23][0], inv());
    EXPECT_EQ(s.attrs[2][12], inv());      // values in inverse
    EXPECT_EQ(s.attrs[1][0], inv());       // the bar on the first option
    // Afterwards the screen and the work area are back.
    EXPECT_EQ(at(5, 5, 10), "underneath");
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
    EXPECT_TRUE(rt::runtime().set.insert);
}

TEST_F(ModemSetup, Com3OpensAddressFieldsAndKeepsWhatWasEntered) {
    // PORT: COM3 from COM1, then 3f8 and IRQ 5; COM3 again shows them, Esc.
    run("{Enter}{Right*2}{Enter}{F12}3f8{Enter}5{Enter*3}{F12}{Esc}{F12}{Esc}");
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[0].row(1).substr(45, 17), "BASEIO 3E8  IRQ 4");
    EXPECT_EQ(snaps[1].row(1).substr(45, 17), "BASEIO 3F8  IRQ 5");
    EXPECT_EQ(snaps[2].row(1).substr(0, 62), "PORT       COM3" + std::string(30, ' ') + "BASEIO 3F8  IRQ 5");
    EXPECT_EQ(on_disk("PORT"), "2");
    EXPECT_EQ(on_disk("BASEIO"), "'3F8'");
    EXPECT_EQ(on_disk("IRQ"), "5");
}

TEST_F(ModemSetup, Com2AfterCom4TakesItsStandardAddressWithoutFields) {
    set("PORT", rt::Value(3.0));
    set("BASEIO", rt::Value("ABC"));
    set("IRQ", rt::Value(7.0));
    run("{Enter}{Left*2}{Enter}{F12}{Esc}");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(1).substr(11, 4), "COM2");
    EXPECT_EQ(snaps[0].row(1).substr(40), std::string(40, ' '));
    EXPECT_EQ(on_disk("PORT"), "1");
    EXPECT_EQ(on_disk("BASEIO"), "'2F8'");
    EXPECT_EQ(on_disk("IRQ"), "3");
}

TEST_F(ModemSetup, AddressChecks) {
    // 3G8 is refused and the cursor stays; Esc keeps the standard address.
    run("{Enter}{Right*2}{Enter}3G8{Enter}{F12}{Esc*2}");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].crow, 1);
    EXPECT_GE(snaps[0].ccol, 52);
    EXPECT_LE(snaps[0].ccol, 54);
    EXPECT_EQ(on_disk("BASEIO"), "'3E8'");
    // A blank address is accepted; an IRQ of 9 is not.
    snaps.clear();
    run("{Enter*2}   {Enter}9{Enter}{F12}{Esc*2}");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(0).find("Range: 3 - 7") != std::string::npos, true) << snaps[0].text();
    EXPECT_EQ(on_disk("BASEIO"), "''");
    EXPECT_EQ(on_disk("IRQ"), "4");
}

TEST_F(ModemSetup, SubMenusStartOnTheValueAndEscChangesNothing) {
    // BAUD: Esc keeps 2400; then one to the right of 2400 is 9600.
    run("{Down}{Enter}{Right}{Esc}{F12}{Enter}{F12}{Right}{Enter}{Esc}");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].attrs[2][0], inv());              // the bar came back on BAUD
    EXPECT_EQ(snaps[1].row(2).substr(21, 42), "300  1200  2400  9600  19200  38400  56000");
    EXPECT_EQ(snaps[1].attrs[2][32], inv());             // the sub-menu starts on 2400
    EXPECT_EQ(on_disk("BAUD"), "9600");
    // PARITY: two to the right of None is Even; DUPLEX: FULL.
    snaps.clear();
    run("{Down*2}{Enter}{Right*2}{Enter}{Down*3}{Enter}{Right}{Enter}{F12}{Esc}");
    EXPECT_EQ(on_disk("PARITY"), "2");
    EXPECT_EQ(on_disk("DUPLEX"), "1");
    EXPECT_EQ(snaps[0].row(3).substr(11, 4), "Even");
    EXPECT_EQ(snaps[0].row(6).substr(11, 4), "FULL");
}

TEST_F(ModemSetup, EntryFieldsAndQuitByLetter) {
    // STOP 2, WORD 7, ANSI yes, names, init in capitals, DELAY 0, RTS/CTS yes.
    run("{Down*3}{Enter}2{Enter}"
        "{Down}{Enter}7{Enter}"
        "{Down*2}{Enter}y{Enter}"
        "{Down}{Enter}Local board{Enter}"
        "{Down}{Enter}127.0.0.1:2323{Enter}"
        "{Down}{Enter}at&f e1 v1 ** a comment that runs longer than the view{Enter}"
        "{Down}{Enter}0{Enter}"
        "{Down*2}{Enter}y{Enter}{F12}Q");
    EXPECT_EQ(on_disk("STOP"), "2");
    EXPECT_EQ(on_disk("WORD"), "7");
    EXPECT_EQ(on_disk("ANSI"), "True");
    EXPECT_EQ(on_disk("BBS_NAME"), "'Local board'");
    EXPECT_EQ(on_disk("DIALNO"), "'127.0.0.1:2323'");
    EXPECT_EQ(on_disk("MODEM_INIT"), "'AT&F E1 V1 ** A COMMENT THAT RUNS LONGER THAN THE VIEW'");
    EXPECT_EQ(on_disk("DELAY"), "0");
    EXPECT_EQ(on_disk("RTS_CTS"), "True");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(10).substr(11, 39), "AT&F E1 V1 ** A COMMENT THAT RUNS LONG ");   // 38 shown
    EXPECT_EQ(snaps[0].row(7).substr(11, 2), "Y ");
}

TEST_F(ModemSetup, HelpKeyFindsTheCallersTopic) {
    globals().M_HELP = 8;
    int seen = 0;
    rt::set_key(rt::K::F1, [&seen] { seen = globals().M_HELP; });
    run("{F1}{Esc}");
    EXPECT_EQ(seen, 8);
}

TEST(ModemHex, JusthexAndHex2dec) {
    struct Case { const char* text; bool hex; double value; };
    const Case cases[] = {
        {"3F8", true, 1016}, {"2E8", true, 744}, {"", true, 0}, {"   ", true, 0}, {"3F8 ", true, 1016},
        {"3G8", false, 3}, {"3f8", false, 1016}, {" 3F", false, 0}, {"FFFF", true, 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JUSTHEX(c.text), c.hex) << c.text;
        EXPECT_EQ(HEX2DEC(c.text), c.value) << c.text;
    }
}

}  // namespace
}  // namespace plavik::test
