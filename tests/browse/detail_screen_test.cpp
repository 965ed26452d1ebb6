// The detail screen: every label and value at its row and column in its
// colour, the ORDER and NO_JOBS forms, the FILTER line, and the remarks
// window with and without the note.
#include <gtest/gtest.h>

#include "base/message_line.h"
#include "browse/browse.h"
#include "jobs_fixture.h"

namespace plavik::test {
namespace {

// Puts jobs in a table, sets the selection globals and lets VIEW_ONE paint the current record,
// then compares the screen cell by cell. The text comes from the record, while the ORDER total and
// the FILTER line come from M_SELECTED and M_FILT, so these have to be set before the call.
// VIEW_ONE returns at once when the remarks fit their window. Longer remarks make it wait for
// keys, so that test queues its scrolling and snapshots beforehand.
class DetailScreen : public JobsTest {
protected:
    // The engineer's job, marked, with all five address lines.
    static Job full_job() {
        // The sample engineer has three address lines. The third is replaced and the city moves
        // down to the fifth, so that all five rows carry text. The remarks become one short line
        // that leaves row 20 empty.
        Job j = engineer();
        j.marked = true;
        j.addr[2] = "ROOM 4A";
        j.addr[3] = "BLDG 220";
        j.addr[4] = "DENVER CO 80225";
        j.remarks = "Apply by mail only.";
        return j;
    }
    struct Item {
        int row, col;
        std::string text;
        bool value;
    };
    // The colour is compared in every cell of the text, padding included. A value given with PADR
    // must therefore be inverse over its full field width, and a value without padding only as far
    // as its text.
    void expect_items(const std::vector<Item>& items) {
        for (const Item& it : items) {
            EXPECT_EQ(at(it.row, it.col, int(it.text.size())), it.text) << it.row << "," << it.col << "\n" << dump();
            for (int c = 0; c < int(it.text.size()); ++c)
                EXPECT_EQ(attr(it.row, it.col + c), it.value ? inv() : norm())
                    << "colour of " << it.text << " at " << it.row << "," << it.col + c;
        }
    }
};

// With a corner on each side the 78 line characters fill the 80 columns of a row.
const std::string HLINE(78, '\xc4');

TEST_F(DetailScreen, EveryItemAtItsPlaceInItsColour) {
    // The blank job comes first, so the full one is record 2 but the first match of GRADE1 > 0.
    // RECNO then shows 2 while ORDER shows 1, and the two cannot be confused.
    make_table({Job{}, full_job()});
    select("GRADE1 > 0");
    // This must follow select(), which counts the one matching job and would set M_SELECTED back
    // to 1.
    globals().M_SELECTED = 10;   // as if more jobs had matched
    VIEW_ONE();
    expect_items({
        {0, 0, "MGMT:", false},      {0, 5, "Y", true},
        {0, 26, "MARKED:", false},   {0, 34, "Y", true},
        {0, 44, "ORDER:", false},    {0, 51, "1/10", true},
        {0, 66, "RECNO:", false},    {0, 73, "      2", true},
        {2, 1, "GRADE2:", false},    {2, 8, "12", true},
        {2, 12, "GRADE1:", false},   {2, 19, " 9", true},
        {2, 50, "DATE1:", false},    {2, 56, "03/05/93", true},
        {2, 66, "DATE2:", false},    {2, 72, "12/31/26", true},
        {3, 0, "\xda" + HLINE + "\xbf", false},
        {4, 0, "\xb3", false},
        {4, 2, "TITLE:", false},     {4, 8, PADR("SUPERVISORY ENGINEER", 38), true},
        {4, 55, "AREA:", false},     {4, 61, PADR("DENVER CO", 17), true},
        {4, 79, "\xb3", false},
        {5, 0, "\xc0" + HLINE + "\xd9", false},
        {7, 0, "ANNOUNCENO:", false}, {7, 11, "DE-93-0042", true},
        {7, 45, "NO_JOBS:", false},  {7, 54, " 3", true},
        {9, 0, "CONTACT:", false},   {9, 8, "JOHN SMITH, PERSONNEL", true},
        {11, 2, "PHONE:", false},    {11, 8, PADR("(303) 555-1234", 15), true},
        {13, 2, "ADDR1:", false},    {13, 8, PADR("DEPT OF ENERGY", 28), true},
        {14, 2, "ADDR2:", false},    {14, 8, PADR("1000 INDEPENDENCE AVE SW", 28), true},
        {15, 2, "ADDR3:", false},    {15, 8, PADR("ROOM 4A", 28), true},
        {16, 2, "ADDR4:", false},    {16, 8, PADR("BLDG 220", 28), true},
        {17, 2, "ADDR5:", false},    {17, 8, PADR("DENVER CO 80225", 28), true},
        {19, 0, "REMARKS:", false},  {19, 8, "Apply by mail only.", false},
        {23, 0, "FILTER:GRADE1 > 0", true},
    });
    // Trimmed values end where their text ends; nothing else is on the screen.
    EXPECT_EQ(attr(7, 21), norm());
    // CONTACT's 21 characters start at column 8 and end at 28, so column 29 is the first one that
    // must be back in the normal colour.
    EXPECT_EQ(attr(9, 29), norm());
    for (int r : {1, 6, 8, 10, 12, 18, 20, 21, 22, 24}) EXPECT_EQ(rt::rtrim(row(r)), "") << r << "\n" << dump();
    // "FILTER:" and the ten characters of the criterion end at column 16, which leaves 63 blanks
    // to the edge.
    EXPECT_EQ(at(23, 17, 63), std::string(63, ' '));
    EXPECT_EQ(attr(23, 17), norm()) << "inverse as far as the text goes";
    EXPECT_TRUE(hb_->tones().empty());
}

TEST_F(DetailScreen, BlankJobBeforeAnyCriterion) {
    make_table({Job{}});
    VIEW_ONE();
    EXPECT_EQ(at(0, 0, 6), "MGMT:N");
    EXPECT_EQ(at(0, 34, 1), "N");
    EXPECT_EQ(rt::rtrim(at(0, 44, 22)), "ORDER: 0/") << "no count before a criterion";
    EXPECT_EQ(at(2, 8, 2), " 0");
    EXPECT_EQ(at(2, 56, 8), "  /  /  ");
    EXPECT_EQ(at(2, 72, 8), "  /  /  ");
    EXPECT_EQ(at(7, 54, 2), "??");
    EXPECT_EQ(rt::rtrim(row(23)), "FILTER:");
    // The bare label covers columns 0 to 6. The inverse colour must stop there even with no filter
    // text after it.
    EXPECT_EQ(attr(23, 6), inv());
    EXPECT_EQ(attr(23, 7), norm());
}

TEST_F(DetailScreen, NumberOfJobsAndOrderForms) {
    struct Case {
        int no_jobs, order;
        // An empty count and a count of zero are different states: without a value nothing follows
        // the slash, while 0 is written out as "0/0".
        std::optional<long> selected;
        std::string jobs_shown, order_shown;
    };
    const std::vector<Case> cases = {
        {0, 0, std::nullopt, "??", "0/"},
        {5, 7, 12L, " 5", "7/12"},
        {99, 9999, 9999L, "99", "9999/9999"},
        {1, 0, 0L, " 1", "0/0"},
    };
    Job j;
    // One record is made for each case, in the same order, so that the skip() at the end of the
    // checking loop keeps the current record in step with the case.
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        j.no_jobs = c.no_jobs;
        j.order = c.order;
        jobs.push_back(j);
    }
    make_table(jobs);
    for (const Case& c : cases) {
        globals().M_SELECTED = c.selected;
        VIEW_ONE();
        EXPECT_EQ(at(7, 54, 2), c.jobs_shown);
        EXPECT_EQ(rt::rtrim(at(0, 51, 15)), c.order_shown);
        // This is the last character of the value: "7/12" starts at column 51 and ends at 54.
        EXPECT_EQ(attr(0, 51 + int(c.order_shown.size()) - 1), inv());
        jobs_table().skip();
    }
}

TEST_F(DetailScreen, FilterLineShowsTheFirst73Characters) {
    make_table({Job{}});
    std::string filt;
    while (filt.size() < 100) filt += "GRADE1>" + std::to_string(filt.size()) + ".AND.";
    // Only the global is set and the table itself gets no filter, so the text is displayed without
    // being evaluated. The label's 7 columns leave room for 73 characters.
    globals().M_FILT = filt;
    VIEW_ONE();
    EXPECT_EQ(row(23), "FILTER:" + filt.substr(0, 73));
}

std::string lines_of_remarks(int n) {
    // Each paragraph is one wrapped line; the soft breaks join within one.
    std::string s;
    // The hard break stands between paragraphs and not after the last, so the text ends with line
    // n and no empty line follows it.
    for (int i = 1; i <= n; ++i) s += (i > 1 ? "\r\n" : "") + std::string("remark\x8d line ") + std::to_string(i);
    return s;
}

TEST_F(DetailScreen, FourRemarksLinesShowAtOnce) {
    Job j;
    j.remarks = lines_of_remarks(4);
    make_table({j});
    VIEW_ONE();   // no key is waited for
    // The four lines fill rows 19 to 22, the whole remarks window.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(rt::rtrim(at(18 + i, 8, 72)), "remark line " + std::to_string(i));
    EXPECT_EQ(rt::rtrim(at(11, 49, 31)), "") << "no note";
    EXPECT_EQ(keys().keys_left(), 0u);
}

TEST_F(DetailScreen, LongRemarksShowTheNoteAndScrollUntilEsc) {
    Job j;
    j.remarks = lines_of_remarks(7);
    make_table({j});
    // Everything is queued before VIEW_ONE starts: a picture of the first page, the scrolling, a
    // picture of the last page, then Esc. Both snapshots have to come before Esc, which removes
    // the note.
    snap();
    keys().script("{Down*4}");
    snap();
    keys().script("{Esc}");
    VIEW_ONE();
    ASSERT_EQ(snaps.size(), 2u);
    const ScreenSnapshot& first = snaps[0];
    EXPECT_EQ(first.row(11).substr(49, 25), "\x10NOTE: There are too many");
    // Only the pointer character at column 49 flashes; the note itself starts at column 50 in the
    // normal colour.
    EXPECT_EQ(first.attrs[11][49], flash());
    EXPECT_EQ(first.attrs[11][50], norm());
    const char* note[] = {"NOTE: There are too many", "lines in the REMARKS to fit",
                          "on this page.  Use the cursor", "keys to scroll and hit <ESC>",
                          "when done reviewing REMARKS."};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rt::rtrim(first.row(11 + i).substr(50)), note[i]) << first.text();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(rt::rtrim(first.row(18 + i).substr(8)), "remark line " + std::to_string(i));
    // Scrolled to the end, the last four lines show.
    for (int i = 4; i <= 7; ++i)
        EXPECT_EQ(rt::rtrim(snaps[1].row(15 + i).substr(8)), "remark line " + std::to_string(i)) << snaps[1].text();
    // After Esc the note is gone, the rest of the screen stays.
    for (int r = 11; r <= 15; ++r) EXPECT_EQ(at(r, 49, 31), std::string(31, ' ')) << r;
    // The note shares rows 11 to 15 with the phone and address fields, so clearing it may touch
    // only columns 49 to 79.
    EXPECT_EQ(at(11, 2, 6), "PHONE:");
    EXPECT_EQ(keys().keys_left(), 0u);
}

TEST_F(DetailScreen, ControlAndHighBytesShowAsStored) {
    Job j;
    // The literal is split because a hex escape takes in every hex digit that follows: "\x01B"
    // would be one character with the value 1B, not 01 and then B. The title is six bytes long.
    j.title = "A\x01" "B\x1b" "C\xe9";
    make_table({j});
    VIEW_ONE();
    EXPECT_EQ(at(4, 8, 6), j.title);
    EXPECT_EQ(at(4, 55, 5), "AREA:") << "the row keeps its layout";
}

}  // namespace
}  // namespace plavik::test
