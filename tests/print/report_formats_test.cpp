// The printed layouts byte for byte: the full format and the call sheet over
// small sets of jobs that take every branch, two prints of the current job
// in a row, a print after a form feed, and fields holding control bytes.
#include <gtest/gtest.h>

#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "browse/browse.h"
#include "browse/jobs_fixture.h"
#include "print/print.h"

namespace plavik::test {
namespace {

// n must not be negative: the cast would make it a huge length, and std::string would throw.
std::string sp(int n) { return std::string(size_t(n), ' '); }
// The printed page from row 0: one text per row, rows joined by CR LF.
std::string page(const std::vector<std::pair<int, std::string>>& rows) {
    std::string out;
    // at is the row reached so far. Rows 2 and 4 give two CR LF, the text, two CR LF, the text.
    // Rows must be given in rising order, since a row already passed adds no CR LF and its text
    // would run on behind the one before. Nothing follows the last text.
    int at = 0;
    for (const auto& [r, text] : rows) {
        for (; at < r; ++at) out += "\r\n";
        out += text;
    }
    return out;
}
rt::Date d(int y, int m, int day) { return rt::Date::from_ymd(y, m, day); }

// 80 columns with the corners, the full width of the page.
const std::string BOX_TOP = "\xda" + std::string(78, '\xc4') + "\xbf";
const std::string BOX_BOTTOM = "\xc0" + std::string(78, '\xc4') + "\xd9";

class Formats : public JobsTest {
protected:
    // The print menu's run of all jobs in one format. The run polls the
    // keyboard between jobs, so the script ends with it: the menu then waits.
    void print_all(const std::string& format) {
        keys().script("A" + format + "{Enter}");
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run.
        ASSERT_TRUE(until_script_ends([] { PRINT(); })) << dump();
    }
};

Job clerk() {
    Job j;
    j.marked = true;
    j.title = "CLERK";
    return j;
}

// The engineer's job in full format from row t, as record `recno`.
std::vector<std::pair<int, std::string>> engineer_full(int t, int recno) {
    // The layout takes 22 rows, t to t + 21. Blanks fill each field to a fixed width: the title 20
    // + 18 and the area 9 + 8 keep the right border in column 79, and an address line is 28 wide,
    // as in 14 + 14. Remarks start in column 8 and wrap at 72: the first line is exactly 72 long,
    // so "for" goes to the next.
    return {
        {t, "MGMT:Y" + sp(20) + "MARKED: N" + sp(31) + "RECNO:       " + std::to_string(recno)},
        {t + 2, " GRADE2:12  GRADE1: 9" + sp(29) + "DATE1:03/05/93  DATE2:12/31/26"},
        {t + 3, BOX_TOP},
        {t + 4, "\xb3 TITLE:SUPERVISORY ENGINEER" + sp(18) + sp(9) + "AREA: DENVER CO" + sp(8) + " \xb3"},
        {t + 5, BOX_BOTTOM},
        {t + 7, "ANNOUNCENO:DE-93-0042" + sp(24) + "NO_JOBS:  3"},
        {t + 9, "CONTACT:JOHN SMITH, PERSONNEL"},
        {t + 11, "  PHONE:(303) 555-1234 "},
        {t + 13, "  ADDR1:DEPT OF ENERGY" + sp(14)},
        {t + 14, "  ADDR2:1000 INDEPENDENCE AVE SW" + sp(4)},
        {t + 15, "  ADDR3:DENVER CO 80225" + sp(13)},
        {t + 16, "  ADDR4:" + sp(28)},
        {t + 17, "  ADDR5:" + sp(28)},
        {t + 19, "REMARKS:"},
        {t + 20, "        Apply by mail only. Status candidates may also apply; relocation is paid"},
        {t + 21, "        for the selected candidate. Travel required."},
    };
}

// The parts are put one after the other without sorting, so they must come in page order for
// page() to place them.
std::vector<std::pair<int, std::string>> joined(std::vector<std::vector<std::pair<int, std::string>>> parts) {
    std::vector<std::pair<int, std::string>> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(Formats, FullFormatOfTwoJobs) {
    make_table({engineer(), clerk()});
    print_all("F");
    // The engineer's job ends on row 2 + 21 = 23. The dashed line takes row 24 and the next job
    // starts at once on row 25, not two rows further down as the first one does from the top.
    const std::string want = page(joined({
        engineer_full(2, 1),
        {
            {24, std::string(80, '-')},
            {25, "MGMT:N" + sp(20) + "MARKED: Y" + sp(31) + "RECNO:       2"},
            {27, " GRADE2: 0  GRADE1: 0" + sp(29) + "DATE1:  /  /    DATE2:  /  /  "},
            {28, BOX_TOP},
            {29, "\xb3 TITLE:CLERK" + sp(33) + sp(9) + "AREA: " + sp(17) + " \xb3"},
            {30, BOX_BOTTOM},
            {32, "ANNOUNCENO:" + sp(34) + "NO_JOBS: ??"},
            {34, "CONTACT:"},
            {36, "  PHONE:" + sp(15)},
            {38, "  ADDR1:" + sp(28)},
            {39, "  ADDR2:" + sp(28)},
            {40, "  ADDR3:" + sp(28)},
            {41, "  ADDR4:" + sp(28)},
            {42, "  ADDR5:" + sp(28)},
            {44, "REMARKS:"},
        },
    }));
    EXPECT_EQ(printed(), want);
    EXPECT_EQ(rt::prow(), 0) << "closed for the test";
}

TEST_F(Formats, CurrentJobTwiceThenAfterAFormFeed) {
    // TEST is in brackets in the calls below because gtest has a macro of that name taking
    // arguments; a name followed by a closing bracket is not expanded, so the program's own
    // function is called.
    make_table({engineer()});
    (TEST)();
    (TEST)();
    // The form feed sets the row count back to the top, so the next job starts on row 2 again and
    // has no dashed line before it.
    FF();
    (TEST)();
    // The second job ends without a CR LF, so the form feed comes directly after its last text.
    // The expected page after it is counted from row 0 anew.
    const std::string twice = page(joined({engineer_full(2, 1), {{24, std::string(80, '-')}}, engineer_full(25, 1)}));
    const std::string after_feed = page(engineer_full(2, 1));
    EXPECT_EQ(printed(), twice + "\f" + after_feed) << "a dashed line under the first, none after the form feed";
}

TEST_F(Formats, PrinterRowGoesOnFromTheBrowserIntoThePrintMenu) {
    make_table({engineer()});
    (TEST)();
    // The first print leaves the printer on row 23. The menu must go on from there, with the
    // dashed line on row 24 and its job on row 25, just as if the job had been printed twice from
    // the browser.
    keys().script("JF{Enter}");
    EXPECT_TRUE(until_script_ends([] { PRINT(); }));
    EXPECT_EQ(printed(), page(joined({engineer_full(2, 1), {{24, std::string(80, '-')}}, engineer_full(25, 1)})));
}

// The first line of a call sheet depends on which of contact and phone are filled in. Each of the
// seven jobs takes another way through that choice, the address joining, the job count or the
// remarks.
TEST_F(Formats, CallSheetsOfEveryKind) {
    std::vector<Job> jobs(7);
    // Chosen so that the two wrap widths part. Joined by slashes, the text up to ROOM is 69 long
    // and with " 4A/B" it is 74. Under a contact the width is 70, so 4A/B moves down; without
    // contact and phone it is 74, and 4A/B just fits.
    const std::string gsa[5] = {"GENERAL SERVICES ADMIN", "CIVILIAN PERSONNEL OFFICE", "401 M STREET SW ROOM 4A",
                                "B 2 NORTH WING", "WASHINGTON DC 20407"};
    {   // contact and phone joined by ON
        Job& j = jobs[0];
        j.contact = "MARY JONES";
        j.phone = "(202) 555-0101";
        j.addr[0] = "DEPT OF THE NAVY";
        j.addr[1] = "WASHINGTON DC 20350";
        j.no_jobs = 5;
        j.announceno = "NV-93-0101";
        j.title = "ENGINEER";
        j.date1 = d(1993, 3, 5);
        j.date2 = d(1993, 4, 30);
        j.grade1 = 9;
        j.grade2 = 12;
        // Mixed capitals, because the call sheet prints remarks in small letters. The full format
        // leaves them as they are.
        j.remarks = "Apply by MAIL Only.";
    }
    {   // a contact that names its own number; five address lines that wrap at 70
        Job& j = jobs[1];
        j.contact = "R. GARCIA ON 555-0199";
        // This number must not appear in the output, since the contact already holds one.
        j.phone = "(303) 555-0000";
        for (int i = 0; i < 5; ++i) j.addr[i] = gsa[i];
        j.no_jobs = 99;
        j.announceno = "DE-93-0042";
        j.title = "SUPERVISORY PHYSICIST";
        j.date1 = d(1993, 1, 4);
        j.date2 = d(1999, 1, 1);
        j.grade1 = 13;
        j.grade2 = 15;
        j.remarks = engineer().remarks;
        // The new word is as long as the old, so the line breaks stay the same. The remarks must
        // contain "Travel": otherwise find gives npos and replace throws.
        j.remarks.replace(j.remarks.find("Travel"), 6, "TRAVEL");
    }
    {   // a bracket in the contact; no remarks
        Job& j = jobs[2];
        j.contact = "L. CHEN (STAFFING)";
        j.phone = "(206) 555-0123";
        j.addr[0] = "DEPT OF AGRICULTURE";
        j.addr[1] = "PO BOX 2510";
        j.addr[2] = "SEATTLE WA 98101";
        j.announceno = "AG-93-7";
        j.title = "CLERK";
        j.date1 = d(1993, 6, 1);
        j.date2 = d(1993, 6, 30);
        j.grade1 = 4;
        j.grade2 = 5;
    }
    {   // phone only; remarks of blanks count as none
        Job& j = jobs[3];
        // With no contact the phone is the heading. It is printed 15 wide, so this number of 14
        // characters is followed by a blank.
        j.phone = "(206) 555-0123";
        j.addr[0] = "NASA";
        j.addr[1] = "JOHNSON SPACE CENTER";
        j.addr[2] = "MAIL CODE AH2";
        j.addr[3] = "HOUSTON TX 77058";
        j.no_jobs = 12;
        j.announceno = "JSC-93-12";
        j.title = "ANALYST";
        j.date1 = d(1993, 5, 15);
        j.date2 = d(1993, 5, 31);
        j.grade1 = 7;
        j.grade2 = 11;
        j.remarks = "   ";
    }
    {   // neither: the address from column 0, wrapped at 74
        Job& j = jobs[4];
        for (int i = 0; i < 5; ++i) j.addr[i] = gsa[i];
        j.no_jobs = 1;
        j.announceno = "GS-93-1";
        j.title = "LIBRARIAN";
        // date1 stays empty, so the range is printed with bare slashes on its left side.
        j.date2 = d(2026, 12, 31);
        j.grade1 = 11;
        j.grade2 = 11;
        j.remarks = "Part-time.";
    }
    {   // a later address line counts only when the ones before it are there
        Job& j = jobs[5];
        j.addr[0] = "DEPT OF COMMERCE";
        j.addr[3] = "ROOM 5";
        j.no_jobs = 2;
        j.title = "GUARD";
    }
    // jobs[6]: all blank
    make_table(jobs);
    print_all("C");
    // Each sheet starts two rows below the last text of the one before, so its length depends on
    // the remarks: the first ends on row 8 and the next starts on 10, while the third, without
    // remarks, ends on 24 and is followed on 26. The announcement number is filled to 20 between
    // two gaps of 5, which makes 30 blanks where it is empty.
    const std::string want = page({
        {2, "Contact: MARY JONES ON (202) 555-0101"},
        {3, "    Addr: DEPT OF THE NAVY/WASHINGTON DC 20350"},
        {4, "    # jobs: 5     NV-93-0101" + sp(10) + "     ENGINEER"},
        {6, "    Dates: 03/05/93-04/30/93          Grades: 9-12"},
        {7, "    Remarks:"},
        {8, "        apply by mail only."},

        {10, "Contact: R. GARCIA ON 555-0199"},
        {11, "    Addr: GENERAL SERVICES ADMIN/CIVILIAN PERSONNEL OFFICE/401 M STREET SW ROOM"},
        {12, "          4A/B 2 NORTH WING/WASHINGTON DC 20407"},
        {13, "    # jobs: Many     DE-93-0042" + sp(10) + "     SUPERVISORY PHYSICIST"},
        {15, "    Dates: 01/04/93-01/01/99          Grades: 13-15"},
        {16, "    Remarks:"},
        {17, "        apply by mail only. status candidates may also apply; relocation is paid"},
        {18, "        for the selected candidate. travel required."},

        {20, "Contact: L. CHEN (STAFFING)"},
        {21, "    Addr: DEPT OF AGRICULTURE/PO BOX 2510/SEATTLE WA 98101"},
        {22, "    # jobs: 0     AG-93-7" + sp(13) + "     CLERK"},
        {24, "    Dates: 06/01/93-06/30/93          Grades: 4-5"},

        {26, "Phone: (206) 555-0123 "},
        {27, "    Addr: NASA/JOHNSON SPACE CENTER/MAIL CODE AH2/HOUSTON TX 77058"},
        {28, "    # jobs: 12     JSC-93-12" + sp(11) + "     ANALYST"},
        {30, "    Dates: 05/15/93-05/31/93          Grades: 7-11"},

        {32, "Addr: GENERAL SERVICES ADMIN/CIVILIAN PERSONNEL OFFICE/401 M STREET SW ROOM 4A/B"},
        {33, "      2 NORTH WING/WASHINGTON DC 20407"},
        {34, "    # jobs: 1     GS-93-1" + sp(13) + "     LIBRARIAN"},
        {36, "    Dates:   /  /  -12/31/26          Grades: 11-11"},
        {37, "    Remarks:"},
        {38, "        part-time."},

        {40, "Addr: DEPT OF COMMERCE/"},
        {41, "    # jobs: 2" + sp(30) + "GUARD"},
        {43, "    Dates:   /  /  -  /  /            Grades: 0-0"},

        {45, "Addr: /"},
        {46, "    # jobs: 0" + sp(30)},
        {48, "    Dates:   /  /  -  /  /            Grades: 0-0"},
    });
    EXPECT_EQ(printed(), want);
}

TEST_F(Formats, StoredControlBytesKeepTheRows) {
    // Bytes 0-31 and 128-255 go out as stored; the layout's rows stay where
    // they are: the dates two rows under the title line, the next job two
    // rows under that.
    Job j;
    // The line feed and form feed in the title must not count as rows or as a new page. The layout
    // still sends two CR LF before the dates, as for a plain title.
    j.title = "A\rB\nC\fD\x01\xff";
    j.contact = "X\x1b[2JY";
    // The same job twice, so that the second one shows whether the row count came through the
    // first unharmed.
    make_table({j, j});
    print_all("C");
    const std::string one = "Contact: X\x1b[2JY\r\n    Addr: /\r\n    # jobs: 0" + sp(30) + j.title +
                            "\r\n\r\n    Dates:   /  /  -  /  /            Grades: 0-0";
    EXPECT_EQ(printed(), "\r\n\r\n" + one + "\r\n\r\n" + one);
}

TEST_F(Formats, NumberOfJobsOnTheCallSheet) {
    struct Case {
        int no_jobs;
        std::string shown;
    };
    // 98 and 99 are the two sides of the limit: 98 is still printed as a number, 99 as Many.
    const std::vector<Case> cases = {{0, "0"}, {5, "5"}, {98, "98"}, {99, "Many"}};
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        Job j;
        j.no_jobs = c.no_jobs;
        jobs.push_back(j);
    }
    make_table(jobs);
    print_all("C");
    const std::string out = printed();
    size_t at = 0;
    for (const Case& c : cases) {
        // The blanks after the count are part of the search text, so a longer number beginning
        // with the same digits does not match.
        const std::string line = "    # jobs: " + c.shown + "     " + sp(20) + "     ";
        // Each search starts where the last match began, so the sheets must come in the order of
        // the cases. Once one is not found, at is npos and the later searches fail too.
        at = out.find(line, at);
        EXPECT_NE(at, std::string::npos) << c.no_jobs;
    }
}

}  // namespace
}  // namespace plavik::test
