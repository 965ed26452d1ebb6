// The browser's marks as dbfread reads them from the jobs table on disk:
// one job, the whole selection, no criterion, an empty selection.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "view_fixture.h"

namespace plavik::test {
namespace {

// Drives VIEW with scripted keys and has a separate Python process read the table file, so a mark
// counts only once it has reached the disk. Where the moment matters, an F11 handler placed
// between the browser's own keys does the reading while VIEW still runs. The expected string has
// one letter per record in file order, and M_MARKED is compared with it.
TEST_F(View, MarkUnmarkInvertsTheJobAndIsOnDiskAtOnce) {
    make_plain(3, {3});
    std::vector<std::string> disk;
    std::vector<long> counted;
    rt::set_key(rt::K::F11, [&] {
        disk.push_back(marks_on_disk());
        counted.push_back(globals().M_MARKED);
    });
    // N moves to job 2 and M marks it, giving "NYY" with job 3 marked from the start. The second M
    // takes the mark away again.
    keys().script("NM");
    snap();
    keys().script("{F11}M");
    snap();
    keys().script("{F11}Q");
    EXPECT_FALSE(view());
    ASSERT_EQ(disk.size(), 2u);
    EXPECT_EQ(disk[0], "NYY");
    EXPECT_EQ(counted[0], 2);
    EXPECT_EQ(snaps[0].row(0).substr(34, 1), "Y");
    EXPECT_EQ(snaps[0].attrs[0][34], inv());
    EXPECT_EQ(disk[1], "NNY") << "twice: as it was";
    EXPECT_EQ(counted[1], 1);
    EXPECT_EQ(snaps[1].row(0).substr(34, 1), "N");
}

TEST_F(View, MarkAllAndUnmarkAllWorkOnTheSelectionOnly) {
    // 10 of 15 jobs selected, 3 of them marked, 2 marked jobs outside.
    make_graded(15, {1, 2, 3, 4, 5, 6, 8, 10, 11, 13}, {2, 5, 8, 12, 14});
    select("GRADE1 = 1");
    ASSERT_EQ(globals().M_SELECTED, 10);
    // M_MARKED counts the whole table: jobs 2, 5 and 8 inside the selection, 12 and 14 outside it.
    ASSERT_EQ(globals().M_MARKED, 5);
    std::vector<std::string> disk;
    std::vector<long> counted;
    rt::set_key(rt::K::F11, [&] {
        disk.push_back(marks_on_disk());
        counted.push_back(globals().M_MARKED);
    });
    keys().script("NNN{F3}");   // NNN: job 4, not marked
    snap();
    keys().script("{F11}{F2}");
    snap();
    keys().script("{F11}Q");
    EXPECT_FALSE(view());

    ASSERT_EQ(disk.size(), 2u);
    // All ten selected jobs plus 12 and 14 make twelve. Unmarking the selection then leaves just
    // those two.
    EXPECT_EQ(counted[0], 12);
    EXPECT_EQ(disk[0], "YYYYYYNYNYYYYYN");
    EXPECT_EQ(counted[1], 2);
    EXPECT_EQ(disk[1], "NNNNNNNNNNNYNYN");
    // These messages are gone again before a snapshot is taken, so they are looked up among the
    // recorded paintings of row 23.
    for (const char* text : {"Marking all currently selected jobs.", "Marking 10 jobs.",
                             "Unmarking all currently selected jobs."})
        EXPECT_EQ(recorder_->painted_in(text), flash2()) << text;
    for (const ScreenSnapshot& s : snaps) {
        EXPECT_EQ(recno_shown(s), 4) << "the job that was current";
        EXPECT_EQ(rt::rtrim(s.row(23)), "FILTER:GRADE1 = 1") << "row 23 put back";
        EXPECT_EQ(s.attrs[12][51], rt::parse_colors(M_NORM).enhanced) << "the menu goes on";
    }
    EXPECT_EQ(snaps[0].row(0).substr(34, 1), "Y");
    EXPECT_EQ(snaps[1].row(0).substr(34, 1), "N");
    EXPECT_EQ(jobs_table().filter(), "GRADE1 = 1");
    EXPECT_EQ(tones(), 2u);
}

TEST_F(View, MarkAllWithoutCriterionMarksEveryJobAndLeavesNoFilter) {
    make_plain(4, {2});
    keys().script("N{F3}Q");
    EXPECT_FALSE(view());
    EXPECT_EQ(globals().M_MARKED, 4);
    EXPECT_EQ(marks_on_disk(), "YYYY");
    EXPECT_EQ(jobs_table().filter(), "");
    // Marking runs through all the records but must return to job 2, where N had left the browser.
    EXPECT_EQ(jobs_table().recno(), 2);
}

TEST_F(View, AnEmptySelectionShowsTheEmptyRecordAndMarksNothing) {
    make_plain(3, {1});
    // No job has grade 7, so the browser stands on the empty record 4, one past the last. M there
    // must change neither the file nor the count, which stays at 1.
    select("GRADE1 = 7");
    keys().script("NMP");
    snap();
    keys().script("Q");
    EXPECT_FALSE(view());
    EXPECT_EQ(recno_shown(snaps[0]), 4);
    EXPECT_EQ(globals().M_MARKED, 1);
    EXPECT_EQ(marks_on_disk(), "YNN");
}

}  // namespace
}  // namespace plavik::test
