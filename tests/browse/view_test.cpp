// The browser: the OPTIONS box, paging within the selection with the tone
// at its ends, Esc and Quit, marking one job and the whole selection (also
// from inside the Goto field and the remarks viewer), Goto with its range,
// and the main menu's "View Database".
#include <gtest/gtest.h>

#include "app/startup.h"
#include "browse/browse.h"
#include "view_fixture.h"

namespace plavik::test {
namespace {

// Runs the browser from a key script and compares snapshots taken between the keys. A letter
// chooses an option of the box, function keys act at once, and F11 is bound by the tests to sample
// state while VIEW is running. view() is true when the script ends with the browser still waiting
// and false when Q made it return. The keys must therefore be queued before the call, and a test
// that needs VIEW to finish ends its script with Q.
TEST_F(View, OptionsBoxOverTheDetailScreen) {
    make_plain(3);
    snap();
    EXPECT_TRUE(view());
    ASSERT_EQ(snaps.size(), 1u);
    const ScreenSnapshot& s = snaps[0];
    // The frame spans columns 48 to 64: two corners, one line character, the pointer, the seven
    // letters of OPTIONS and six more line characters make 17.
    EXPECT_EQ(s.row(11).substr(48, 17), "\xc9\xcd\x10OPTIONS" + std::string(6, '\xcd') + "\xbb") << s.text();
    EXPECT_EQ(s.attrs[11][50], flash());
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Next", "F1-Help"}, {"Previous", "F2-Unmark all"}, {"Goto", "F3-Mark all"},
        {"Mark/unmark", "F4-Print"}, {"Quit", ""}};
    for (int i = 0; i < 5; ++i) {
        const std::string& r = s.row(12 + i);
        EXPECT_EQ(r.substr(48, 1), "\xba");
        EXPECT_EQ(r.substr(64, 1), "\xba");
        EXPECT_EQ(rt::rtrim(r.substr(51, 13)), lines[size_t(i)].first) << s.text();
        // The function key labels stand to the right of the frame, from column 66, and the row of
        // Quit has none.
        EXPECT_EQ(rt::rtrim(r.substr(66)), lines[size_t(i)].second) << s.text();
    }
    EXPECT_EQ(s.row(17).substr(48, 17), "\xc8" + std::string(15, '\xcd') + "\xbc");
    EXPECT_EQ(s.attrs[12][51], rt::parse_colors(M_NORM).enhanced) << "the bar on Next";
    EXPECT_EQ(s.attrs[13][51], norm());
    EXPECT_EQ(s.row(0).substr(0, 5), "MGMT:") << "the detail screen under it";
    EXPECT_EQ(s.row(13).substr(2, 6), "ADDR1:");
}

TEST_F(View, NextAndPreviousStayInTheSelectionAndToneAtItsEnds) {
    make_graded(7, {2, 3, 5, 6});
    select("GRADE1 = 1");
    const std::vector<std::string> steps = {"N", "N", "N", "N", "P", "P", "P", "P"};
    // From job 2, Next goes to 3, 5 and 6, passing over 4, which is not selected. The fourth Next
    // finds nothing after 6, stays there and gives the first tone. Previous does the same in
    // reverse, with the second tone at job 2.
    const std::vector<long> want = {3, 5, 6, 6, 5, 3, 2, 2};
    const std::vector<size_t> tones_after = {0, 0, 0, 1, 1, 1, 1, 2};
    std::vector<size_t> tones_seen;
    rt::set_key(rt::K::F11, [&] { tones_seen.push_back(tones()); });
    snap();
    for (const std::string& k : steps) {
        keys().script(k);
        snap();
        // F11 follows the snapshot of each step, so the tones are counted after that step and
        // before the next one.
        keys().script("{F11}");
    }
    keys().script("Q");
    EXPECT_FALSE(view());
    ASSERT_EQ(snaps.size(), steps.size() + 1);
    EXPECT_EQ(recno_shown(snaps[0]), 2);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(recno_shown(snaps[i + 1]), want[i]) << "after step " << i + 1 << " " << steps[i];
        EXPECT_EQ(tones_seen[i], tones_after[i]) << "after step " << i + 1;
    }
    for (const auto& t : hb_->tones()) {
        EXPECT_EQ(t.hz, 100);
        EXPECT_EQ(t.ticks, 1);
    }
    // The bar stays on the option chosen last.
    EXPECT_EQ(snaps.back().attrs[13][51], rt::parse_colors(M_NORM).enhanced);
    EXPECT_EQ(jobs_table().recno(), 2) << "left on the job last shown";
}

TEST_F(View, EscKeepsTheBrowserAndOnlyQuitLeaves) {
    make_plain(3);
    // N leaves the bar on Next and the browser on job 2. Neither Esc may change the one or the
    // other.
    keys().script("N{Esc*2}");
    snap();
    EXPECT_TRUE(view()) << "Esc does not leave";
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(recno_shown(snaps[0]), 2);
    EXPECT_EQ(snaps[0].attrs[12][51], rt::parse_colors(M_NORM).enhanced) << "the bar where it was";

    keys().script("Q");
    EXPECT_FALSE(view());
    // After Quit the keys must have no handler left, or F2 to F4 would still act on the jobs
    // outside the browser.
    EXPECT_FALSE(rt::get_key(rt::K::F2));
    EXPECT_FALSE(rt::get_key(rt::K::F3));
    EXPECT_FALSE(rt::get_key(rt::K::F4));
}

TEST_F(View, FunctionKeysAreBoundOnlyWhileTheBrowserRuns) {
    make_plain(2);
    std::vector<bool> bound;
    rt::set_key(rt::K::F11, [&] {
        bound.push_back(rt::get_key(rt::K::F2) && rt::get_key(rt::K::F3) && rt::get_key(rt::K::F4));
    });
    keys().script("{F11}");
    EXPECT_TRUE(view());
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_TRUE(bound[0]);
    // A script that ends inside the browser still takes the bindings away.
    EXPECT_FALSE(rt::get_key(rt::K::F3));
}

TEST_F(View, HotKeysWorkInsideGotoAndInsideTheRemarksViewer) {
    std::vector<Job> jobs(3);
    // Seven lines are more than the remarks window holds, so showing job 2 opens the viewer and
    // waits there, which gives F2 a place to be pressed.
    for (int i = 0; i < 7; ++i) jobs[1].remarks += "line " + std::to_string(i) + "\r\n";
    make_table(jobs);
    select("");
    // In the Goto field: F3 marks all, the field goes on and takes the number.
    keys().script("G{F3}");
    snap();
    keys().script("2{Enter}");
    // The viewer of job 2's remarks waits: F2 unmarks all there.
    keys().script("{F2}");
    snap();
    keys().script("{Esc}Q");
    EXPECT_FALSE(view());
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].row(0).substr(0, 17), "Pls enter record?") << snaps[0].text();
    // The Goto question has blanked this part of the row, yet F3 still writes the new mark at
    // column 34.
    EXPECT_EQ(snaps[0].row(0).substr(34, 1), "Y");
    // Marking writes elsewhere on the screen, so the cursor has to be put back at column 18, right
    // after the 17-character question and a blank.
    EXPECT_EQ(snaps[0].crow, 0) << "the cursor back in the field";
    EXPECT_EQ(snaps[0].ccol, 18);
    EXPECT_EQ(recno_shown(snaps[1]), 2);
    EXPECT_EQ(snaps[1].row(11).substr(50, 24), "NOTE: There are too many") << snaps[1].text();
    EXPECT_EQ(snaps[1].row(0).substr(34, 1), "N");
    EXPECT_EQ(globals().M_MARKED, 0);
    EXPECT_EQ(jobs_table().recno(), 2);
}

TEST_F(View, GotoFindsTheJobByItsNumberInTheSelection) {
    make_graded(8, {2, 4, 6, 8});
    select("GRADE1 = 1");
    // The selection is jobs 2, 4, 6 and 8. Two Nexts from job 2 reach job 6, whose ORDER is 3, and
    // the field starts with that number and not with the record number.
    keys().script("NNG");   // from job 6, number 3
    snap();
    // Only four jobs are selected, so 5 is refused with the range and the field stays open for
    // another number.
    keys().script("5{Enter}");
    snap();
    keys().script("1{Enter}G2{Enter}");
    snap();
    keys().script("G7{Esc}");
    snap();
    keys().script("Q");
    EXPECT_FALSE(view());
    ASSERT_EQ(snaps.size(), 4u);
    const ScreenSnapshot& field = snaps[0];
    EXPECT_EQ(field.row(0).substr(0, 44), "Pls enter record?    3" + std::string(22, ' ')) << field.text();
    EXPECT_EQ(field.attrs[0][18], rt::parse_colors(M_NORM).enhanced);
    EXPECT_EQ(field.row(0).substr(44, 6), "ORDER:") << "only columns 0-43 are blanked";
    EXPECT_EQ(snaps[1].row(0).substr(60, 12), "Range: 1 - 4") << snaps[1].text();
    // Number 2 in the selection is record 4.
    EXPECT_EQ(recno_shown(snaps[2]), 4);
    EXPECT_EQ(recno_shown(snaps[3]), 4) << "Esc goes nowhere";
    EXPECT_EQ(snaps[3].row(0).substr(0, 5), "MGMT:") << "the screen redrawn";
}

TEST_F(View, GotoANumberNoJobHoldsShowsTheEmptyRecordAtTheEnd) {
    make_graded(5, {1, 3, 5});
    select("GRADE1 = 1");
    // This comes after select(), which had numbered the jobs. M_SELECTED is still 3, so Goto
    // accepts 2 and 3 although no job holds either number.
    jobs_table().replace_all("ORDER", rt::Value(0));   // as after an import
    keys().script("G2{Enter}");
    snap();
    keys().script("N");
    snap();
    keys().script("G3{Enter}P");
    snap();
    keys().script("Q");
    EXPECT_FALSE(view());
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(recno_shown(snaps[0]), 6) << "one past the last";
    EXPECT_EQ(rt::rtrim(snaps[0].row(4).substr(8, 38)), "");
    EXPECT_EQ(recno_shown(snaps[1]), 5) << "Next: the last job";
    EXPECT_EQ(hb_->tones().size(), 1u);
    // Previous from the empty record is an ordinary step back to job 5, whereas Next from there
    // counts as running into the end and sounds the tone.
    EXPECT_EQ(recno_shown(snaps[2]), 5) << "Previous: the last job";
    EXPECT_EQ(hb_->tones().size(), 1u) << "without a tone";
}

TEST_F(View, GotoBeforeAnyCriterionTakesTheRecordNumber) {
    make_plain(5);
    keys().script("NG");
    snap();
    keys().script("9{Enter}");
    snap();
    keys().script("4{Enter}");
    snap();
    keys().script("Q");
    EXPECT_FALSE(view());
    ASSERT_EQ(snaps.size(), 3u);
    EXPECT_EQ(snaps[0].row(0).substr(18, 4), "   2") << "starts at the current job";
    // Without a criterion ORDER is 0 in every job, so the field offers the record number and the
    // range runs to the five records in the table.
    EXPECT_EQ(snaps[1].row(0).substr(60, 12), "Range: 1 - 5");
    EXPECT_EQ(recno_shown(snaps[2]), 4);
    EXPECT_EQ(snaps[2].row(4).substr(8, 5), "JOB 4");
}

TEST_F(View, GotoPastTheFourDigitsIsRefused) {
    // Jobs numbered past 9,999 hold 0 in ORDER: the field goes up to 9999.
    make_plain(3);
    select("");
    // Set after select(), which would count the three jobs. The count of 12000 must not appear as
    // the upper limit, and typing 0 brings up the range message that shows it.
    globals().M_SELECTED = 12000;
    keys().script("G0{Enter}");
    snap();
    keys().script("{Esc}Q");
    EXPECT_FALSE(view());
    EXPECT_EQ(snaps[0].row(0).substr(60, 15), "Range: 1 - 9999");
}

TEST_F(View, PrintKeyPrintsTheCurrentJobAndPutsRowTwentyThreeBack) {
    make_plain(2);
    keys().script("N{F4}");
    snap();
    keys().script("Q");
    EXPECT_FALSE(view());
    EXPECT_EQ(recorder_->painted_in("Printing..."), flash2());
    EXPECT_EQ(rt::rtrim(snaps[0].row(23)), "FILTER:");
    // The file is read directly and not through printed(), which closes the printer first and
    // would hide output still held back.
    const std::string out = read_file("printer.out");
    EXPECT_EQ(out.substr(0, 10), "\r\n\r\nMGMT:N") << "printed at once, without waiting for the end";
    EXPECT_NE(out.find("      2"), std::string::npos);
}

TEST_F(View, MainMenuRunsTheBrowserAndShowsTheNewMarkedCount) {
    make_plain(3);
    std::vector<int> help;
    rt::set_key(rt::K::F11, [&] { help.push_back(globals().M_HELP); });
    // V starts the browser, F11 samples M_HELP inside it, M marks job 1 and Q returns to the menu.
    // The snapshot queued next is taken there, and the script then ends with the menu waiting.
    keys().script("V{F11}MQ");
    snap();
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0], 2);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(6).substr(64, 16), "Marked jobs:   1") << snaps[0].text();
    EXPECT_EQ(globals().M_HELP, 1);
}

}  // namespace
}  // namespace plavik::test
