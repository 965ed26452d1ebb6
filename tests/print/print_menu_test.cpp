// The print menu: its screen and bar memory, the format question, the runs
// for all, marked, selected and single jobs with the filter and record put
// back, the key that stops a run, and a printer that is not ready.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "app/startup.h"
#include "print/print.h"
#include "print_menu_fixture.h"

namespace plavik::test {
namespace {

// Snapshots are queued among the keys. The first comes before any key and shows the menu as first
// painted; the second comes after the Esc out of the format question and shows where the bar is
// left.
TEST_F(PrintMenu, MenuScreenAndItsBar) {
    make_six();
    snap();
    keys().script("{Down*2}{Enter}");   // "Currently selected jobs": the format question
    keys().script("{Esc}");
    snap();
    EXPECT_TRUE(print());
    ASSERT_EQ(snaps.size(), 2u);
    const ScreenSnapshot& s = snaps[0];
    EXPECT_NE(rt::rtrim(s.row(0)), "") << "the banner";
    EXPECT_NE(rt::rtrim(s.row(1)), "");
    // The box is 38 columns wide, from 15 to 52: two corners around 36 cells, the title with its
    // two joints taking 20 of them. That is why the right border is looked for in column 52 below.
    EXPECT_EQ(s.row(6).substr(15, 38),
              "\xc9\xcd\xcd\xcd\xcd\xcd\xb9 PRINT WHICH JOBS \xcc" + std::string(11, '\xcd') + "\xbb")
        << s.text();
    EXPECT_EQ(s.row(18).substr(15, 38), "\xc8" + std::string(36, '\xcd') + "\xbc");
    const std::vector<std::pair<int, std::string>> prompts = {{8, "All jobs in the registry"},
                                                              {10, "Marked jobs only"},
                                                              {12, "Currently selected jobs"},
                                                              {14, "Just the current job"},
                                                              {16, "Quit to Main Menu"}};
    for (const auto& [r, text] : prompts) {
        EXPECT_EQ(s.row(r).substr(15, 2), "\xba ");
        EXPECT_EQ(s.row(r).substr(17, text.size()), text);
        EXPECT_EQ(s.row(r).substr(52, 1), "\xba");
    }
    // The bar is the enhanced half of M_NORM, tested on a prompt's first letter in column 17. Two
    // Downs move it from row 8 to row 12, and row 8 must then be back in the plain colour.
    const rt::Attr bar = rt::parse_colors(M_NORM).enhanced;
    EXPECT_EQ(s.attrs[8][17], bar);
    EXPECT_EQ(snaps[1].attrs[12][17], bar) << "the bar on the last choice";
    EXPECT_EQ(snaps[1].attrs[8][17], norm());
}

TEST_F(PrintMenu, FormatQuestionTakesOnlyFOrCAndBlankPrintsNothing) {
    make_six();
    keys().script("A");
    snap();
    keys().script("xq1-");   // each refused with the beep: the field stays blank
    snap();
    keys().script("c");
    snap();
    keys().script("{Esc}");  // nothing printed, the menu again
    snap();
    keys().script("A{Enter}");   // blank: nothing printed
    snap();
    EXPECT_TRUE(print());
    ASSERT_EQ(snaps.size(), 5u);
    // The question fills columns 0 to 30 and column 31 is blank, so the one-letter field is in
    // column 32. The cursor must be there too, and still be there after the refused keys.
    EXPECT_EQ(snaps[0].row(20).substr(0, 33), "Full or Callsheet format (F/C)?  ") << snaps[0].text();
    EXPECT_EQ(snaps[0].attrs[20][32], rt::parse_colors(M_NORM).enhanced);
    EXPECT_EQ(snaps[0].crow, 20);
    EXPECT_EQ(snaps[0].ccol, 32);
    EXPECT_EQ(snaps[1].row(20).substr(0, 34), "Full or Callsheet format (F/C)?   ") << "refused, still asking";
    EXPECT_EQ(snaps[1].ccol, 32);
    EXPECT_EQ(snaps[2].row(20).substr(0, 34), "Full or Callsheet format (F/C)? C ") << "capitals";
    // Snapshot 3 follows the Esc and 4 the blank Enter. Both ways out must clear the question and
    // leave the bar on "All jobs", the choice that A made.
    for (int i : {3, 4}) {
        EXPECT_EQ(rt::rtrim(snaps[size_t(i)].row(20)), "") << "row 20 blanked\n" << snaps[size_t(i)].text();
        EXPECT_EQ(snaps[size_t(i)].attrs[8][17], rt::parse_colors(M_NORM).enhanced);
    }
    // No output file may exist at all, which is stricter than finding an empty one.
    EXPECT_FALSE(rt::file_exists("printer.out"));
    ASSERT_EQ(hb_->tones().size(), 4u) << "one beep for each refused key";
    for (const auto& t : hb_->tones()) EXPECT_EQ(t.hz, 100);
}

TEST_F(PrintMenu, RunsPrintTheirJobsAndPutTheSelectionBack) {
    struct Case {
        std::string key;
        bool criterion;
        std::vector<long> jobs;
    };
    // The criterion narrows only C. Job 5 has no GRADE1 of 1 and is still printed by M, and A
    // still prints all six.
    const std::vector<Case> cases = {
        {"A", false, {1, 2, 3, 4, 5, 6}}, {"A", true, {1, 2, 3, 4, 5, 6}},
        {"M", false, {2, 5}},             {"M", true, {2, 5}},
        {"C", false, {1, 2, 3, 4, 5, 6}}, {"C", true, {1, 2, 3}},
        {"J", false, {3}},                {"J", true, {3}},
    };
    for (const Case& c : cases) {
        const std::string what = c.key + (c.criterion ? " with a criterion" : " without one");
        // The cases share one test, so areas, globals, recorded painting, beeps and the output
        // file are cleared before each; otherwise a check could be met by what an earlier case
        // left.
        rt::runtime().areas.close_all();
        reset_globals();
        recorder_->painted23.clear();
        hb_->clear_tones();
        hb_->advance(1);   // the screen is painted again when a poll comes after a while
        std::remove((dir() + "/printer.out").c_str());
        make_six();
        if (c.criterion) select("GRADE1 = 1");
        // Record 3 is inside the criterion, so the same current job serves both kinds of case, and
        // it is neither the first nor the last record, so a run that leaves the pointer at an end
        // is noticed.
        jobs_table().go(3);
        // The small f must work as F: printed_jobs() finds jobs by RECNO, which the call sheet
        // does not print.
        keys().script(c.key + "f{Enter}");
        EXPECT_TRUE(print()) << what;
        EXPECT_EQ(printed_jobs(), c.jobs) << what;
        EXPECT_EQ(jobs_table().filter(), c.criterion ? "GRADE1 = 1" : "") << what;
        EXPECT_EQ(jobs_table().recno(), 3) << what;
        // The message is gone from row 23 when the run is over, so its colour comes from the
        // recorder. It names the record number, not a running count: the M run starts with job #2.
        EXPECT_EQ(recorder_->painted_in("Printing job #" + std::to_string(c.jobs[0]) + ". Hit any key to abort..."),
                  flash2())
            << what;
        EXPECT_EQ(rt::rtrim(row(23)), "") << "row 23 put back: " << what;
        EXPECT_EQ(rt::rtrim(row(20)), "") << what;
        // One beep for a run, whether it prints one job or six.
        EXPECT_EQ(hb_->tones().size(), 1u) << what;
        EXPECT_EQ(globals().M_MARKED, 2) << what;
    }
}

TEST_F(PrintMenu, AKeyStopsTheRunBeforeTheNextJob) {
    make_six();
    select("GRADE1 = 1");
    // There is a poll before each job. The two F5 go to the polls before jobs 1 and 2, and x to
    // the one before job 3, so two of the three jobs in a full run's first half are printed.
    keys().script("AF{Enter}{F5*2}x");   // F5: codes below 0 are taken and do not stop it
    EXPECT_TRUE(print());
    EXPECT_EQ(printed_jobs(), (std::vector<long>{1, 2}));
    EXPECT_EQ(jobs_table().filter(), "GRADE1 = 1");
    EXPECT_EQ(jobs_table().recno(), 1);
    EXPECT_EQ(hb_->tones().size(), 1u);
    EXPECT_EQ(rt::rtrim(row(23)), "");
}

// A run of one job polls as well. The x is already waiting when that poll comes, so the run ends
// before its only job, with the usual single beep.
TEST_F(PrintMenu, AKeyWaitingForTheCurrentJobPrintsNothing) {
    make_six();
    keys().script("JC{Enter}x");
    EXPECT_TRUE(print());
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(hb_->tones().size(), 1u);
}

TEST_F(PrintMenu, PrinterThatFailsOnceIsRetriedWithTheWholeRun) {
    make_six();
    const std::string flag = dir() + "/failed-once";
    // On its first run the command reads all its input, throws it away, leaves the flag file and
    // fails; later runs find the flag and append to printer.out. Reading to the end lets the
    // failure show only when the run is over.
    const std::string cmd = "|if [ -e '" + flag + "' ]; then cat >> '" + dir() +
                            "/printer.out'; else cat > /dev/null; touch '" + flag + "'; exit 1; fi";
    setenv("PLAVIK_PRINTER", cmd.c_str(), 1);
    // Without these two keys the poll before job 2 would take the Y and stop the run, and nothing
    // would be left to answer the retry question.
    keys().script("MF{Enter}{F5*2}");   // F5: the polls before the two jobs
    keys().script("Y");                 // the command failed at the end of the run: again
    EXPECT_TRUE(print());
    EXPECT_EQ(printed_jobs(), (std::vector<long>{2, 5}));
    EXPECT_EQ(rt::rtrim(row(0)).find("Retry"), std::string::npos) << "row 0 put back";
}

TEST_F(PrintMenu, MainMenuRunsThePrintMenu) {
    make_six();
    std::vector<int> help;
    // The handler notes M_HELP at the moment F11 is pressed, while the print menu is waiting. The
    // snapshot after Q shows that quitting leads back to the main menu.
    rt::set_key(rt::K::F11, [&] { help.push_back(globals().M_HELP); });
    keys().script("P{F11}Q");
    snap();
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], 4);
    EXPECT_EQ(snaps[0].row(3).substr(27, 13), "\xb9 MAIN MENU \xcc");
}

}  // namespace
}  // namespace plavik::test
