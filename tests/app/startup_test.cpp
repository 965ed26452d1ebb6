// Start-up and the main menu: tables created and opened, the first-time
// question, both menu variants at their places, the messages, the selection
// area and the choices.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/globals.h"
#include "app/startup.h"
#include "subset/subset_format.h"
#include "app_fixture.h"
#include "platform/screen/color.h"
#include "platform/core/errors.h"
#include "platform/ui/picture.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

// Runs start-up and the main menu on scripted keys, then checks the screen text, the colours and
// the global values left behind. Some tests call start() on an empty directory or beside a
// prepared jobs table, others set a few globals and call MAINMENU directly. Keys have to be queued
// before the call, since the program reads them while it runs. When the script runs out the run is
// cut off, so the checks see the screen that was waiting for the next key. Each {F12} in a script
// adds one entry to snaps, for tests that compare several moments of a run.
class Startup : public StartupTest {
protected:
    // A table of jobs with known date stamps on its two files.
    void jobs_with_stamps(int n, int marked) {
        // The tables must exist before they can be stamped. The two dates differ so that a test
        // can tell which file a shown date came from.
        make_jobs(n, marked);
        set_stamp("PLAVIK.DBT", 1993, 3, 5);
        set_stamp("PLAVIK.DBF", 1993, 3, 8);
    }
    void expect_prompts(const std::vector<std::string>& want) {
        // Entry i belongs to screen row 5 + i, columns 20 to 49, so eight entries cover rows 5 to
        // 12. An empty string demands a blank row.
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(rt::rtrim(at(5 + int(i), 20, 30)), want[i]) << "row " << 5 + i << "\n" << dump();
    }
};

// The 49 characters fill columns 0 to 48, so the answer field at column 51 is outside the
// comparison and is checked by itself.
const std::string QUESTION = "Would you like to create the jobs database (Y/N)?";

TEST_F(Startup, EmptyDirectoryCreatesTheTablesAndAsks) {
    // No keys are scripted, so the run stops at the question with its default answer still
    // showing.
    EXPECT_TRUE(start());
    EXPECT_TRUE(rt::file_exists("plavik.ini"));
    EXPECT_TRUE(rt::file_exists("plavik.dbf"));
    EXPECT_TRUE(rt::file_exists("plavik.dbt"));
    EXPECT_FALSE(rt::file_exists("new_stru.dbf"));
    EXPECT_EQ(rt::runtime().areas.alias(1), "PLAVIK");
    EXPECT_EQ(rt::runtime().areas.alias(3), "SETTINGS");
    EXPECT_EQ(rt::runtime().areas.alias(2), "PLVHLP");   // a copy of the built help table
    // Three areas were opened; the jobs table has to be the current one afterwards, whatever the
    // order of opening.
    EXPECT_EQ(rt::runtime().areas.selected(), 1);

    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
    EXPECT_EQ(at(23, 51, 1), "Y");
    EXPECT_EQ(attr(23, 51), rt::parse_colors("N/W*,W*/N").enhanced);
    EXPECT_EQ(rt::runtime().set.message_row, 23);

    // The banner and the introduction, with the registry's name put in.
    EXPECT_NE(rt::rtrim(row(0)), "");
    EXPECT_NE(rt::rtrim(row(1)), "");
    std::string intro;
    // Rows 3 to 19 are joined so that the name is found on whichever line of the introduction it
    // falls.
    for (int r = 3; r <= 19; ++r) intro += row(r);
    EXPECT_NE(intro.find("wao.txt"), std::string::npos) << dump();
    EXPECT_EQ(intro.find('@'), std::string::npos);
    EXPECT_EQ(rt::rtrim(row(2)), "");
    EXPECT_TRUE(rt::runtime().set.confirm);
    EXPECT_TRUE(rt::runtime().set.wrap);
}

TEST_F(Startup, NoAtTheQuestionGivesTheShortMenu) {
    // The table just created is empty, so answering no leads to the menu variant for zero jobs.
    keys().script("N{Enter}");
    EXPECT_TRUE(start());
    EXPECT_EQ(at(3, 27, 13), "\xb9 MAIN MENU \xcc") << dump();
    EXPECT_EQ(at(3, 18, 1), "\xc9");
    EXPECT_EQ(at(15, 50, 1), "\xbc");
    // The two empty entries are rows 10 and 11. Quit stays on row 12, the same place it has in the
    // full menu.
    expect_prompts({"Create the jobs Database", "Select specific jobs", "Dial into remote system",
                    "Edit/view modem setup", "Unzip the downloaded file", "", "",
                    "Quit to DOS"});
    EXPECT_EQ(at(4, 66, 14), "Job count:   0");
    EXPECT_EQ(at(6, 64, 16), "Marked jobs:   0");
    // Without jobs there are no dates to show: the places of the Registry and Created lines stay
    // blank, and so does M_RDATE.
    EXPECT_EQ(rt::rtrim(at(8, 51, 29)), "") << dump();
    EXPECT_EQ(rt::rtrim(at(10, 51, 29)), "");
    EXPECT_TRUE(globals().M_RDATE.blank());
    EXPECT_EQ(rt::trim(row(16)), "Import the wao.txt file into the database");
    EXPECT_EQ(row(18), std::string(80, '\xb0'));
    EXPECT_EQ(rt::rtrim(row(19)), "No job selection criterion has been set.");
    // The bar stands on the first prompt.
    EXPECT_EQ(attr(5, 20), rt::parse_pair("N/W"));
    EXPECT_EQ(attr(6, 20), rt::parse_pair("W/N"));
    // The question used row 23 for messages; the menu has to move them to row 16.
    EXPECT_EQ(rt::runtime().set.message_row, 16);
}

TEST_F(Startup, EscAtTheQuestionAnswersYesAndStartsTheImport) {
    // Esc leaves the default Y standing, so the run goes on into the import instead of the short
    // menu.
    keys().script("{Esc}");
    EXPECT_TRUE(start());
    EXPECT_EQ(globals().M_HELP, 7);   // the file prompt's topic
    // Without a name on the command line the import asks for the file.
    EXPECT_NE(row(21).find("Enter source filename"), std::string::npos) << dump();
    EXPECT_EQ(row(3).find("MAIN MENU"), std::string::npos) << dump();
}

TEST_F(Startup, WithJobsTheIntroductionWaitsForAKey) {
    // With records present there is no question to answer; the introduction ends in a plain wait
    // for a key.
    jobs_with_stamps(3, 2);
    EXPECT_TRUE(start());
    EXPECT_EQ(rt::rtrim(row(23)), "Hit any key to continue...") << dump();
    std::string intro;
    for (int r = 3; r <= 19; ++r) intro += row(r);
    EXPECT_NE(intro.find("wao.txt"), std::string::npos) << dump();
    EXPECT_EQ(globals().M_MAXREC, 3);
    EXPECT_EQ(globals().M_MARKED, 2);
    // M_RDATE comes from the stamp of PLAVIK.DBT and M_CDATE from that of PLAVIK.DBF; swapping
    // them would show here as 5 against 8 March.
    EXPECT_EQ(globals().M_RDATE, rt::Date::from_ymd(1993, 3, 5));
    EXPECT_EQ(globals().M_CDATE, rt::Date::from_ymd(1993, 3, 8));
    // Whatever was read to get the counts, the table must stand on its first record again.
    EXPECT_EQ(rt::runtime().areas.current()->recno(), 1);
}

TEST_F(Startup, WithJobsTheStandingCriterionIsLoaded) {
    jobs_with_stamps(3, 2);
    // The file must be in place before start(), which loads it. Its single item picks marked jobs,
    // so 2 of the 3 records match and the filter becomes "marked".
    write_file("autoexec.sub", encode_subfile(SubFile{"", {CritItem{kind::MARKED, 1, rt::Value(""), 0}}}));
    EXPECT_TRUE(start());
    EXPECT_EQ(rt::rtrim(row(23)), "2 jobs match the selected criterion.  Hit any key to continue...") << dump();
    EXPECT_EQ(rt::rtrim(row(14)), "You have loaded the following selection criterion:");
    EXPECT_EQ(rt::rtrim(row(15)), "Find all the jobs where the job has been marked.");
    EXPECT_EQ(*globals().M_SELECTED, 2);
    EXPECT_EQ(rt::runtime().areas.area(1)->filter(), "marked");
}

TEST_F(Startup, TheMainMenuShowsTheStandingCriterion) {
    jobs_with_stamps(3, 2);
    write_file("autoexec.sub", encode_subfile(SubFile{"", {CritItem{kind::MARKED, 1, rt::Value(""), 0}}}));
    // The x only ends the wait after the introduction; the script then runs out with the main menu
    // on the screen.
    keys().script("x");
    EXPECT_TRUE(start());
    EXPECT_EQ(row(3).substr(27, 13), "\xb9 MAIN MENU \xcc") << dump();
    EXPECT_EQ(rt::rtrim(row(19)), "Find all the jobs where the job has been marked.");
}

// A damaged standing criterion is reported; the program goes on without one.
TEST_F(Startup, ADamagedStandingCriterionIsReported) {
    jobs_with_stamps(3, 2);
    // One byte is too short for a complete criterion file, which gives the "ends too soon"
    // message.
    write_file("autoexec.sub", "\x05");
    EXPECT_TRUE(start());
    EXPECT_EQ(rt::rtrim(row(23)), "autoexec.sub damaged (ends too soon) - not loaded.  Hit any key to continue...");
    // Nothing may be half loaded: both the sentence and the filter of the jobs area stay empty.
    EXPECT_EQ(globals().M_SENTENCE, "");
    EXPECT_EQ(rt::runtime().areas.area(1)->filter(), "");
}

TEST_F(Startup, WithJobsTheFullMenuShowsCountsAndDates) {
    jobs_with_stamps(3, 2);
    keys().script("x");
    EXPECT_TRUE(start());
    // With jobs present, View Database and Print Options join the list and Create the jobs
    // Database moves from first to fourth place.
    expect_prompts({"View Database", "Select specific jobs", "Print Options",
                    "Create the jobs Database", "Dial into remote system",
                    "Edit/view modem setup", "Unzip the downloaded file", "Quit to DOS"});
    // The four status lines all end at column 79, so the start column depends on the length: 66 +
    // 14, 64 + 16, 62 + 18 and 63 + 17 each make 80.
    EXPECT_EQ(at(4, 66, 14), "Job count:   3") << dump();
    EXPECT_EQ(at(6, 64, 16), "Marked jobs:   2");
    EXPECT_EQ(at(8, 62, 18), "Registry: 03/05/93");
    EXPECT_EQ(at(10, 63, 17), "Created: 03/08/93");
    EXPECT_EQ(rt::trim(row(16)), "Scroll thru the available jobs");
}

TEST_F(Startup, TheMessageRowFollowsTheBarCentred) {
    jobs_with_stamps(1, 0);
    // lead: the blanks before the message, (80 - its length) / 2 counted
    // by hand (30, 55, 44, 41 and 79 characters).
    struct Case { int downs; std::string msg; int lead; };
    // An odd remainder is dropped: 55 characters leave 25 blanks, so the lead is 12, and 79
    // characters leave one, so it is 0.
    const std::vector<Case> cases = {
        {0, "Scroll thru the available jobs", 25},
        {1, "Creates, save and/or load a subset of the jobs database", 12},
        {2, "Print call-lists, labels, and database dumps", 18},
        {3, "Import the REG.TXT file into the database", 19},
        {4, "Download the Registry from a Bulletin Board - requires a HAYES-compatible MODEM", 0},
        {5, "", 0},
        {7, "", 0},
    };
    // The first snapshot shows the bar on the first prompt and each Down adds another, so snaps[n]
    // is the menu after n downs.
    keys().script("x{F12}");
    for (int i = 1; i <= 7; ++i) {
        keys().script("{Down}{F12}");
    }
    // The name given on the command line takes the place of wao.txt in the import message.
    EXPECT_TRUE(start({"REG.TXT"}));
    ASSERT_EQ(snaps.size(), 8u);
    for (const Case& c : cases) {
        const std::string r16 = snaps[size_t(c.downs)].rows[16];
        EXPECT_EQ(rt::trim(r16), c.msg) << c.downs;
        // A blank row has no first non-blank character, so there is no lead to measure.
        if (!c.msg.empty()) {
            EXPECT_EQ(int(r16.find_first_not_of(' ')), c.lead) << r16;
        }
    }
}

TEST_F(Startup, SelectionAreaShowsAtMostFiveLines) {
    std::string sentence;
    // Sixty phrases fill far more than five lines. M_SENTENCE holds only the condition; the
    // display puts "Find all the jobs where" in front of it.
    for (int i = 0; i < 60; ++i) sentence += "the title contains WORD" + std::to_string(i) + " or ";
    sentence += "the job has been marked";
    // The display sentence wraps at the words to 80 columns; its sixth line
    // onwards does not show.
    const std::vector<std::string> lines = {
        "Find all the jobs where the title contains WORD0 or the title contains WORD1 or",
        "the title contains WORD2 or the title contains WORD3 or the title contains WORD4",
        "or the title contains WORD5 or the title contains WORD6 or the title contains",
        "WORD7 or the title contains WORD8 or the title contains WORD9 or the title",
        "contains WORD10 or the title contains WORD11 or the title contains WORD12 or the",
    };
    globals().M_SENTENCE = sentence;
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    EXPECT_EQ(row(18), std::string(80, '\xb0'));
    // The second line is exactly 80 characters long (three phrases of 24 and two joins of 4), so
    // the following "or" has to open the third.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rt::rtrim(row(19 + i)), lines[size_t(i)]) << i;
    EXPECT_EQ(rt::rtrim(row(24)), "");
}

// Four jobs, and the settings table open as at start-up.
void open_settings_for_the_menu() {
    // Only the count is set; no job records exist. It is enough to make the menu take its full
    // form.
    globals().M_MAXREC = 4;
    create_settings();
    // The table is opened in the selected area, so the settings area is chosen first and the jobs
    // area is made current again afterwards.
    rt::runtime().areas.select(SETTINGS_AREA);
    rt::runtime().areas.use("PLAVIK.INI", "SETTINGS");
    rt::runtime().areas.select(JOBS_AREA);
}

TEST_F(Startup, DialIntoRemoteSystemRunsTheDiallerWithItsHelpTopic) {
    open_settings_for_the_menu();
    ::setenv("PLAVIK_COM1", "/nonexistent/tty", 1);
    keys().script("D");
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    ::unsetenv("PLAVIK_COM1");
    // The port variable names a device that does not exist, so the dialler stops at this message
    // without needing a modem.
    EXPECT_EQ(rt::rtrim(row(23)), "No COM1 present.  Hit any key to continue...") << dump();
    EXPECT_EQ(globals().M_HELP, 8);
}

TEST_F(Startup, ModemSetupRunsTheSettingsScreenWithItsHelpTopic) {
    open_settings_for_the_menu();
    keys().script("E");
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    EXPECT_EQ(rt::rtrim(row(15)), "QUIT TO MAIN MENU") << dump();
    EXPECT_EQ(globals().M_HELP, 9);
}

TEST_F(Startup, UnzipRunsTheUnzipScreenWithItsHelpTopic) {
    // The unzip screen is reached without the settings table, so the job count is the only
    // preparation.
    globals().M_MAXREC = 4;
    keys().script("U");
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    EXPECT_EQ(rt::rtrim(row(4)), "Please enter unzip command") << dump();
    EXPECT_EQ(globals().M_HELP, 10);
}

TEST_F(Startup, EscRedrawsTheMenuWithTheBarOnTheFirstPrompt) {
    globals().M_MAXREC = 4;
    // Esc comes with the bar on the third prompt. Both snapshots can be equal only if the redraw
    // puts it back on the first.
    keys().script("{F12}{Down*2}{Esc}{F12}");
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0], snaps[1]) << snaps[0].text() << snaps[1].text();
    EXPECT_EQ(globals().M_HELP, 1);
    EXPECT_EQ(globals().M_MAXREC, 4);
}

TEST_F(Startup, QuitEndsTheProgramWithTheCursorShown) {
    keys().script("N{Enter}Q");
    // Quit leaves by throwing ProgramEnd, so PLAVIK is called directly here to catch it and read
    // the exit code; a normal return is a failure.
    try {
        PLAVIK({});
        FAIL() << "PLAVIK returned";
    } catch (const rt::ProgramEnd& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_TRUE(rt::runtime().screen.cursor_shown());
}

TEST_F(Startup, DebugTakesTheNumberOfTheEnvironmentVariable) {
    struct Case { const char* value; double want; };
    // A number at the front counts and the rest is ignored, so "2abc" gives 2. The standard strtod
    // would read "0x10" as 16 and accept "inf" and "nan"; here they must all give 0. The null
    // entry stands for an unset variable.
    const std::vector<Case> cases = {
        {"1", 1}, {"2", 2}, {" 3", 3}, {"2abc", 2}, {"abc", 0}, {"", 0}, {nullptr, 0},
        // Only decimal digits make a number: no hexadecimal, no infinity.
        {"0x10", 0}, {"inf", 0}, {"-infinity", 0}, {"nan", 0},
    };
    for (const Case& c : cases) {
        if (c.value) setenv("DEBUG", c.value, 1);
        else unsetenv("DEBUG");
        EXPECT_TRUE(start());
        EXPECT_EQ(globals().M_DEBUG, c.want) << (c.value ? c.value : "unset");
        // Every round starts the program again in the same process, so the tables of the last
        // round are closed first.
        rt::runtime().areas.close_all();
    }
    // The environment outlives the test, and a leftover value would reach later ones.
    unsetenv("DEBUG");
}

TEST_F(Startup, AnExistingJobsTableIsLeftAsItIs) {
    jobs_with_stamps(2, 0);
    EXPECT_TRUE(start());
    EXPECT_TRUE(rt::file_exists("plavik.ini"));
    // A count of 2 shows that the table was not replaced by a new, empty one.
    EXPECT_EQ(globals().M_MAXREC, 2);
}


}  // namespace
}  // namespace plavik::test
