// The key tester, the printer form feed, the file picker, the arrow-key
// modes and the menu pointer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/globals.h"
#include "base/keyhelpers.h"
#include "app/startup.h"
#include "base/message_line.h"
#include "app/app_fixture.h"
#include "platform/screen/color.h"
#include "platform/core/errors.h"
#include "platform/ui/picture.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

using KeyHelpers = AppTest;

// Joins all rows, each without its trailing blanks and ended by a newline, so one search string
// can span several screen lines.
std::string screen_text() {
    std::string s;
    for (int r = 0; r < rt::ROWS; ++r) s += rt::rtrim(rt::runtime().screen.text(r)) + "\n";
    return s;
}

TEST_F(KeyHelpers, KeyTesterShowsTheWordThenTheCode) {
    keys().script("{F1}a");
    EXPECT_TRUE(until_script_ends([] { TESTKEY(); }));
    const std::string s = screen_text();
    // The word is the scan code times 256 plus the character. F1 is 3B00, or 59 * 256 = 15104,
    // with no character, and inkey() reports it as 28. The letter a is 1E61, or 30 * 256 + 97 =
    // 7777, and inkey() gives the same 97. The last "get a key?" shows the tester waiting for
    // more.
    EXPECT_NE(s.find("get a key?\nbefore inkey, cget()=      15104 3B00\ninkey()=         28\n"
                     "get a key?\nbefore inkey, cget()=       7777 1E61\ninkey()=         97\n"
                     "get a key?"),
              std::string::npos)
        << dump();
    // The script ran out inside the tester, so these are its working settings: cursor on and no
    // typeahead.
    EXPECT_TRUE(rt::runtime().screen.cursor_shown());
    EXPECT_EQ(rt::runtime().set.typeahead, 0);
}

TEST_F(KeyHelpers, KeyTesterEndsOnEscAfterItsWordLine) {
    rt::runtime().screen.say(7, 7, "keep me");
    // The cursor is put just behind the text, at a place the tester would hardly leave it by
    // chance, to prove that its position is restored.
    rt::runtime().screen.set_cursor(7, 14);
    const Snapshot before = take_snapshot();
    // The tester puts the old screen back when it ends, so its output is also sent to KEYS.TXT to
    // be read afterwards.
    rt::set_alternate("KEYS");
    rt::alternate_on(true);
    keys().script("{F1}{Esc}");
    TESTKEY();
    rt::alternate_on(false);
    rt::set_alternate("");
    EXPECT_EQ(take_snapshot(), before);
    EXPECT_EQ(rt::runtime().screen.row(), 7);
    EXPECT_EQ(rt::runtime().screen.col(), 14);
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());
    // Here the tester ended by itself, so typeahead is back at 200 and the cursor is hidden again.
    EXPECT_EQ(rt::runtime().set.typeahead, 200);
    const std::string out = read_file("KEYS.TXT");
    EXPECT_NE(out.find("before inkey, cget()=      15104 3B00"), std::string::npos) << out;
    // Esc is 011B, or 256 + 27 = 283. Its word line is written, but the tester ends before the
    // inkey() line, so none may follow this place.
    const size_t esc = out.find("before inkey, cget()=        283 011B");
    ASSERT_NE(esc, std::string::npos) << out;
    EXPECT_EQ(out.find("inkey()=", esc + 10), std::string::npos) << out;
}

// F9 can interrupt a screen in any colour (the blinking answer field of a
// yes/no question): the tester itself is drawn in normal colours, and the
// interrupted screen gets its own colours back.
TEST_F(KeyHelpers, KeyTesterDrawsInNormalColoursWhateverWasSet) {
    const rt::Attr normal = rt::parse_pair("W/N");
    // A blinking colour is set first, so a tester that just drew in the current colour would fail.
    rt::runtime().screen.set_color(M_FLASH2);
    const rt::Colors before = rt::runtime().screen.colors();
    keys().script("a");
    EXPECT_TRUE(until_script_ends([] { TESTKEY(); }));
    EXPECT_EQ(at(1, 0, 10), "get a key?") << dump();
    // The prompt stands on row 1; rows 0 and 24 show that the screen around the text was cleared
    // in normal colours too.
    for (int r : {0, 1, 2, 24}) EXPECT_EQ(attr(r, 0), normal) << r;

    rt::runtime().screen.set_colors(before);   // the run above was cut off inside the tester
    // Only a run that ends by Esc reaches the code that gives the colours back, so the tester is
    // run a second time.
    keys().script("{Esc}");
    TESTKEY();
    EXPECT_EQ(rt::runtime().screen.colors().standard, before.standard);
    EXPECT_EQ(rt::runtime().screen.colors().enhanced, before.enhanced);
}

// The printer the program names: PLAVIK_PRINTER, else PLAVIK.PRN in the
// data directory.
TEST_F(KeyHelpers, ThePrinterIsNamedByTheEnvironmentOrPlavikPrn) {
    unsetenv("PLAVIK_PRINTER");
    FF();
    // The printer is closed before its file is read, and again between the two names, so that the
    // next FF() opens the one named by then.
    rt::printer_close();
    EXPECT_EQ(read_file("PLAVIK.PRN"), "\f");
    setenv("PLAVIK_PRINTER", (dir() + "/elsewhere.out").c_str(), 1);
    FF();
    rt::printer_close();
    unsetenv("PLAVIK_PRINTER");
    EXPECT_EQ(read_file("elsewhere.out"), "\f");
    // Still a single form feed: the second one went to the named printer alone.
    EXPECT_EQ(read_file("PLAVIK.PRN"), "\f");
}

TEST_F(KeyHelpers, F9AndF10WorkOnTheMainMenu) {
    const std::string printer = dir() + "/printer.out";
    setenv("PLAVIK_PRINTER", printer.c_str(), 1);
    globals().M_MAXREC = 1;
    // MAINMENU is called without start-up, so the test ties the two keys to their routines itself.
    rt::set_key(rt::K::F9, TESTKEY);
    rt::set_key(rt::K::F10, FF);
    // The first Esc ends the key tester, not the menu. The second snapshot must then equal the
    // first, and F10 prints while the menu keeps waiting for the Q.
    keys().script("{F12}{F9}{Esc}{F12}{F10}Q");
    EXPECT_THROW(MAINMENU(), rt::ProgramEnd);
    rt::printer_close();
    unsetenv("PLAVIK_PRINTER");
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0], snaps[1]);
    EXPECT_EQ(read_file("printer.out"), "\f");
}

class Picker : public AppTest {
protected:
    // Writes F01.SUB, F02.SUB and so on, all with one date. The content is no real criterion,
    // which does not matter to a picker that only lists files.
    void files(int n, const std::string& prefix = "F") {
        for (int i = 1; i <= n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.SUB", prefix.c_str(), i);
            write_file(name, "x");
            set_stamp(name, 1993, 3, 5);
        }
    }
};

TEST_F(Picker, NoFileGivesTheMessageAndKeepsTheScreen) {
    rt::runtime().screen.say(5, 0, "the subset menu");
    // The x answers the message, so the first call returns an empty name. The second call has no
    // key left and is cut off with the message still showing.
    keys().script("x");
    EXPECT_EQ(GETDIR("*.SUB", "load"), "");
    EXPECT_EQ(at(5, 0, 15), "the subset menu");
    EXPECT_TRUE(until_script_ends([] { GETDIR("*.SUB", "load"); }));
    EXPECT_EQ(rt::rtrim(row(23)),
              "Sorry, no selection criterion have been saved.  Hit any key to continue...");
    EXPECT_EQ(at(5, 0, 15), "the subset menu");
}

TEST_F(Picker, BoxFitsTheList) {
    struct Case { int n; int bottom; bool more; };
    // The list starts on row 2 and the bottom edge is on row n + 2, but never below 13: 1 file
    // gives 3 and 11 files give 13. A twelfth file does not fit, so the box stays at 13 and shows
    // the More mark.
    const std::vector<Case> cases = {{1, 3, false}, {11, 13, false}, {12, 13, true}};
    for (const Case& c : cases) {
        // The framework prepares the fixture once per test, so each case tears it down and sets it
        // up by hand to begin afresh.
        Headless::TearDown();
        Headless::SetUp();
        files(c.n);
        EXPECT_TRUE(until_script_ends([] { GETDIR("*.SUB", "delete"); })) << c.n;
        EXPECT_EQ(at(1, 15, 1), "\xda") << c.n << dump();
        EXPECT_EQ(at(1, 18, 25), "Pls select file to delete") << c.n;
        EXPECT_EQ(at(c.bottom, 15, 1), "\xc0") << c.n << dump();
        EXPECT_EQ(at(c.bottom, 65, 1), "\xd9") << c.n;
        EXPECT_EQ(at(c.bottom + 1, 15, 1), " ") << c.n;
        EXPECT_EQ(at(c.bottom, 60, 5) == "More\x19", c.more) << c.n << dump();
        // Lines fill the window rows 2 .. bottom-1; the first is lit.
        EXPECT_EQ(at(2, 24, 24), ".SUB" + std::string(15, ' ') + "03/05") << dump();
        EXPECT_NE(rt::rtrim(at(c.bottom - 1, 21, 39)), "") << c.n;
        EXPECT_EQ(attr(2, 21), rt::parse_pair("N/W")) << c.n;
    }
}

TEST_F(Picker, NameDateAndTimeColumns) {
    write_file("ABCDEFGH.SUB", "x");
    set_stamp("ABCDEFGH.SUB", 1993, 3, 5);
    // The pattern is in small letters and the file name in capitals; they have to match all the
    // same.
    EXPECT_TRUE(until_script_ends([] { GETDIR("*.sub", "load"); }));
    EXPECT_EQ(at(2, 21, 12), "ABCDEFGH.SUB");
    // The name takes columns 21 to 32, ten blanks follow to 42, the date takes 43 to 50 and the
    // time starts at 52.
    EXPECT_EQ(at(2, 33, 10), std::string(10, ' '));
    EXPECT_EQ(at(2, 43, 8), "03/05/93");
    EXPECT_EQ(at(2, 52, 8), "12:00:00");
}

TEST_F(Picker, ReturnsTheChosenFileByItsPlace) {
    files(3);
    write_file("A_VERY_LONG_NAME.SUB", "x");
    // The expected names are taken from the directory call itself, so the test does not assume any
    // order of the files.
    const std::vector<rt::DirEntry> listed = rt::directory("*.SUB");
    ASSERT_EQ(listed.size(), 4u);
    struct Case { std::string keys; std::string want; };
    const std::vector<Case> cases = {
        {"{Enter}", listed[0].name},
        {"{Down}{Enter}", listed[1].name},
        {"{End}{Enter}", listed[3].name},
        {"{Down}{Esc}", ""},
    };
    for (const Case& c : cases) {
        keys().script(c.keys);
        EXPECT_EQ(GETDIR("*.SUB", "load"), c.want);
    }
    // The long name is shown cut to its 12 columns and returned whole.
    for (size_t i = 0; i < listed.size(); ++i)
        if (listed[i].name.size() > 12) {
            // The snapshot is taken before the bar moves, so entry i is still on row 2 + i. Then i
            // downs bring the bar to the long name.
            keys().script("{F12}");
            for (size_t d = 0; d < i; ++d) keys().script("{Down}");
            keys().script("{Enter}");
            EXPECT_EQ(GETDIR("*.SUB", "load"), "A_VERY_LONG_NAME.SUB");
            EXPECT_EQ(snaps.back().rows[2 + i].substr(21, 13), "A_VERY_LONG_ ");
        }
}

class Arrows : public AppTest {
protected:
    // A menu of three prompts in a column and two in a row; returns the choice.
    int vertical_menu() {
        // The menu starts on the first prompt and returns the number of the chosen one counted
        // from 1, or 0 after Esc.
        rt::prompt(5, 0, "Alpha");
        rt::prompt(6, 0, "Beta");
        rt::prompt(7, 0, "Gamma");
        return rt::menu_to(1);
    }
    int horizontal_menu() {
        rt::prompt(5, 10, "has");
        rt::prompt(5, 20, "has not");
        return rt::menu_to(1);
    }
};

TEST_F(Arrows, VerticalModeBeepsOnLeftAndRight) {
    CURSORKEY(true);
    EXPECT_EQ(rt::rtrim(row(23)),
              "Type A--N or move cursor with \x18\x19 and select with \x11\xc4\xd9, "
              "<ESC> aborts, Q when done");
    EXPECT_EQ(attr(23, 0), rt::parse_pair("N/W"));
    // Left and Right may only beep, one tone each; Down alone moves the bar, from 1 to 2.
    keys().script("{Left}{Right}{Down}{Enter}");
    EXPECT_EQ(vertical_menu(), 2);
    EXPECT_EQ(keys().tones().size(), 2u);
    keys().script("{Esc}");
    EXPECT_EQ(vertical_menu(), 0);
}

TEST_F(Arrows, HorizontalModeBeepsOnUpAndDown) {
    CURSORKEY(false);
    EXPECT_EQ(rt::rtrim(row(23)), "Move cursor with \x1b \x1a , select an option with \x11\xc4\xd9, "
                                  "<ESC> to abort");
    // The mirror case: Up and Down give the two tones and Right moves from "has" to "has not".
    keys().script("{Up}{Down}{Right}{Enter}");
    EXPECT_EQ(horizontal_menu(), 2);
    EXPECT_EQ(keys().tones().size(), 2u);
}

TEST_F(Arrows, NoArgumentReleasesAllFour) {
    // Both modes are set in turn, so that all four arrow keys have been taken over before the call
    // without an argument releases them.
    CURSORKEY(false);
    CURSORKEY(true);
    CURSORKEY();
    // The help line goes as well: row 23 is blank and in normal colours again.
    EXPECT_EQ(row(23), std::string(80, ' '));
    EXPECT_EQ(attr(23, 0), rt::parse_pair("W/N"));
    for (int k : {rt::K::UP, rt::K::DOWN, rt::K::LEFT, rt::K::RIGHT}) EXPECT_FALSE(rt::get_key(k)) << k;
    keys().script("{Down}{Left}{Right}{Enter}");
    EXPECT_EQ(vertical_menu(), 2);   // Down, back with Left, on again with Right
    EXPECT_TRUE(keys().tones().empty());
}

TEST_F(Arrows, PointerBlinksThenNormalAgain) {
    EXPECT_TRUE(ARROW(12, 0));
    EXPECT_EQ(at(12, 0, 4), "\xc4\xc4\x10 ");
    EXPECT_EQ(attr(12, 0), rt::parse_pair("W/N*"));
    EXPECT_EQ(attr(12, 3), rt::parse_pair("W/N*"));
    // The blinking colour is for the pointer's own four cells; the current colour must be normal
    // again, or later output would blink.
    EXPECT_EQ(rt::runtime().screen.colors().standard, rt::parse_pair("W/N"));
}

}  // namespace
}  // namespace plavik::test
