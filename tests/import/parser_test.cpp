// The announcement parser over small registries held in memory.
#include <gtest/gtest.h>

#include "import/registry_text.h"
#include "platform/core/text.h"
#include "parser_fixture.h"

namespace plavik::test {
namespace {

// SOFT must stay equal to the line break that parse() in the fixture hands to the parser, or the
// expected remarks no longer match.
const std::string SEP(79, '-');
const std::string SOFT = "\x8d ";

// Title to fifth line of one announcement; the address block and what
// follows it come from the caller.
std::vector<std::string> head(const std::string& title = "HYDROLOGIST") {
    // The fourth line's left part becomes addr[0] and the fifth line addr[1], so a caller's first
    // address line lands in addr[2].
    return {title_line(title, "GS-1315-11/12", "01/05/26", "02/27/26"), "  FULL-TIME PERMANENT",
            third_line("DENVER METRO", "  3"), fourth_line("US GEOLOGICAL SURVEY", "DEN-26-014"),
            "PERSONNEL OFFICE"};
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A name before :: is never looked up as a function, so rt::Date in this file still means the
// namespace although this helper is also called rt.
std::string rt(const std::string& s) { return ::rt::rtrim(s); }

TEST(Parser, OneFullAnnouncement) {
    const Parsed p = parse(join(head("SUPERVISORY HYDROLOGIST"),
                                {"PO BOX 25007", "DENVER CO80225", "(303) 555-0142 EXT 12",
                                 "REMARKS/CONTACT: J SMITH (303) 555-0110", "  FIRST LINE  ",
                                 "SECOND LINE", SEP}));
    ASSERT_EQ(p.jobs.size(), 1u);
    const Announcement& a = p.jobs[0];
    EXPECT_EQ(rt(a.title), "SUPERVISORY HYDROLOGIST");
    EXPECT_TRUE(a.mgmt);
    EXPECT_EQ(a.grade1, 11);
    EXPECT_EQ(a.grade2, 12);
    EXPECT_EQ(a.date1, rt::Date::from_ymd(2026, 1, 5));
    EXPECT_EQ(a.date2, rt::Date::from_ymd(2026, 2, 27));
    EXPECT_EQ(rt(a.area), "DENVER METRO");
    // The openings field is given as "  3"; the leading blanks do not disturb the number.
    EXPECT_EQ(a.no_jobs, 3);
    EXPECT_EQ(rt(a.addr[0]), "US GEOLOGICAL SURVEY");
    EXPECT_EQ(a.announceno, "DEN-26-014");
    EXPECT_EQ(a.addr[1], "PERSONNEL OFFICE");
    EXPECT_EQ(a.addr[2], "PO BOX 25007");
    // The city line is rebuilt: a comma goes in after the city, and five spaces separate the state
    // from the ZIP code.
    EXPECT_EQ(a.addr[3], "DENVER, CO     80225");
    EXPECT_EQ(a.addr[4], "");
    // Here high is the number of the last address slot filled, counted from 1: agency, office, box
    // and city make 4.
    EXPECT_EQ(a.high, 4);
    EXPECT_EQ(a.phone, "(303) 555-0142 EXT 12");
    EXPECT_EQ(a.contact, "J SMITH (303) 555-0110");
    // In the REMARKS/CONTACT form the header's own text goes to the contact, and each line after
    // it is trimmed and followed by a soft break, the last one included.
    EXPECT_EQ(a.remarks, "FIRST LINE" + SOFT + "SECOND LINE" + SOFT);
    EXPECT_TRUE(p.console.empty());
}

// The address block, then a second announcement that must come out whole:
// each case also proves where the first one ended.
TEST(Parser, AddressBlock) {
    struct Case {
        const char* what;
        std::vector<std::string> block;
        std::vector<std::string> addr;   // ADDR3..ADDR5
        std::string phone;
        std::string remarks;
        int high;
        size_t console_lines = 0;
    };
    // The expected high starts at 2, since head() already fills two slots, and stops at 5. A lone
    // city line directly before a separator stays as typed, while one in the last slot is rebuilt
    // even then. With EXTRA and MORE, EXTRA is the current line and is not shown, so the console
    // gets MORE and the separator: 2 lines.
    const std::vector<Case> cases = {
        {"city, blank, remarks", {"DENVER CO80202", "", "REMARKS: R1", SEP},
         {"DENVER, CO     80202", "", ""}, "", "R1", 3},
        {"phone right away", {"(303) 555-0100", "REMARKS: R1", SEP}, {"", "", ""}, "(303) 555-0100", "R1", 2},
        {"phone in column 4", {"   (303) 555-0100", "REMARKS: R1", SEP}, {"", "", ""}, "(303) 555-0100",
         "R1", 2},
        {"blank lines before the remarks", {"(303) 555-0100", "", "", "REMARKS: R1", SEP}, {"", "", ""},
         "(303) 555-0100", "R1", 2},
        {"three lines, then phone", {"A3", "A4", "DENVER CO80202", "(303) 555-0100", "REMARKS: R1", SEP},
         {"A3", "A4", "DENVER, CO     80202"}, "(303) 555-0100", "R1", 5},
        {"three lines, then blank", {"A3", "A4", "AUSTIN TX78701 F", "", "REMARKS: R1", SEP},
         {"A3", "A4", "AUSTIN, TX     78701"}, "", "R1", 5},
        {"three lines, then the remarks header", {"A3", "A4", "A5", "REMARKS: R1", SEP}, {"A3", "A4", "A5"},
         "", "R1", 5},
        {"three lines, then a separator", {"A3", "A4", "DENVER CO80202", SEP},
         {"A3", "A4", "DENVER, CO     80202"}, "", "", 5},
        {"a fourth line is not an address", {"A3", "A4", "A5", "EXTRA", "MORE", SEP}, {"A3", "A4", "A5"}, "",
         "", 5, 2},
        {"separator in the block: no city line", {"DENVER CO80202", SEP}, {"DENVER CO80202", "", ""}, "", "",
         3},
        {"separator right after line five", {SEP}, {"", "", ""}, "", "", 2},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(join(join(head(), c.block), join(head("NEXT JOB"), {"", "REMARKS: R2", SEP})));
        // The checks below index both jobs, so a wrong count has to stop the test here; the
        // remaining cases are then not run.
        ASSERT_EQ(p.jobs.size(), 2u) << c.what;
        const Announcement& a = p.jobs[0];
        // addr counts from 0 while the field names count from 1: i = 0 checks addr[2], reported as
        // addr3.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(a.addr[size_t(2 + i)], c.addr[size_t(i)]) << c.what << " addr" << 3 + i;
        EXPECT_EQ(a.phone, c.phone) << c.what;
        EXPECT_EQ(a.remarks, c.remarks) << c.what;
        EXPECT_EQ(a.high, c.high) << c.what;
        EXPECT_EQ(p.console.size(), c.console_lines) << c.what;
        EXPECT_EQ(rt(p.jobs[1].title), "NEXT JOB") << c.what;
        EXPECT_EQ(p.jobs[1].remarks, "R2") << c.what;
    }
}

TEST(Parser, Remarks) {
    struct Case {
        const char* what;
        std::vector<std::string> tail;
        std::string contact, remarks;
        bool has_remarks;
    };
    // Plain REMARKS puts the soft break only between lines, unlike the contact form, which also
    // ends with one. has_remarks tells a header without text from no header at all: the contact
    // form with no lines is true with empty remarks, but a dashed line containing the word counts
    // as a separator and leaves it false.
    const std::vector<Case> cases = {
        {"contact form", {"REMARKS/CONTACT: J SMITH", "ONE", "  TWO  ", SEP}, "J SMITH",
         "ONE" + SOFT + "TWO" + SOFT, true},
        {"contact form, no lines", {"REMARKS/CONTACT: J SMITH", SEP}, "J SMITH", "", true},
        {"text from column 10", {"REMARKS: SOME TEXT  ", "         MORE TEXT", SEP}, "",
         "SOME TEXT" + SOFT + "MORE TEXT", true},
        {"header alone", {"REMARKS: SOME TEXT", SEP}, "", "SOME TEXT", true},
        {"a blank line ends them", {"REMARKS: ONE", "TWO", ""}, "", "ONE" + SOFT + "TWO", true},
        {"separator holding REMARKS", {"----- REMARKS -----"}, "", "", false},
    };
    for (const Case& c : cases) {
        // The two blank lines come before the tail, so each header is met outside the address
        // block.
        const Parsed p = parse(join(join(head(), join({"", ""}, c.tail)), join(head("NEXT JOB"), {SEP})));
        ASSERT_EQ(p.jobs.size(), 2u) << c.what;
        EXPECT_EQ(p.jobs[0].contact, c.contact) << c.what;
        EXPECT_EQ(p.jobs[0].remarks, c.remarks) << c.what;
        EXPECT_EQ(p.jobs[0].has_remarks, c.has_remarks) << c.what;
        EXPECT_EQ(rt(p.jobs[1].title), "NEXT JOB") << c.what;
    }
    // A contact longer than its limit is cut, not refused: of 100 characters, 80 are kept.
    const Parsed p = parse(join(head(), {"", "REMARKS/CONTACT: " + std::string(100, 'C'), SEP}));
    EXPECT_EQ(p.jobs[0].contact.size(), 80u);
}

TEST(Parser, LinesWithoutRemarksHeaderGoToTheConsole) {
    // Line numbers: head is lines 1-5, the blank line 6, the notes 7-8, the separator 9.
    const Parsed p =
        parse(join(head(), {"", "NOTE ONE", "NOTE TWO", SEP, title_line("NEXT JOB", "GS-0301-12", "", "")}));
    ASSERT_EQ(p.console.size(), 2u);
    EXPECT_EQ(p.console[0], "8: NOTE TWO");     // the first note is the current line, not shown
    // The separator that ends the unread notes is shown as well, under its own line number, and
    // the next title is still read as a title.
    EXPECT_EQ(p.console[1], "9: " + SEP);
    // The second announcement is a title line and nothing more, yet it is delivered when the input
    // ends.
    ASSERT_EQ(p.jobs.size(), 2u);
    EXPECT_EQ(rt(p.jobs[1].title), "NEXT JOB");

    // A separator as the current line ends the announcement quietly.
    EXPECT_TRUE(parse(join(head(), {"", SEP})).console.empty());
}

TEST(Parser, GradeTextWithoutGradesIsReported) {
    // Lines 1-5 and a separator on line 6; the second title is line 7.
    const Parsed p = parse(join(head(), {SEP, title_line("CLERK", "SES", "01/05/26", ""), "x"}));
    ASSERT_EQ(p.jobs.size(), 2u);
    ASSERT_EQ(p.console.size(), 1u);
    // The number is that of the title line in the whole input, not within its announcement: five
    // lines of head, one separator, then 7.
    EXPECT_EQ(rt(p.console[0]), "7: SES");
    const Announcement& a = p.jobs[1];
    EXPECT_FALSE(a.graded);
    EXPECT_EQ(a.grade1, 0);
    EXPECT_EQ(a.grade2, 0);
    // A grade that cannot be read does not stop the rest of the title line from being parsed.
    EXPECT_EQ(a.date1, rt::Date::from_ymd(2026, 1, 5));
    // A blank closing date comes out as 1 January 1999, not as an empty date.
    EXPECT_EQ(a.date2, rt::Date::from_ymd(1999, 1, 1));
}

TEST(Parser, EndOfFileInEachPlace) {
    // Ten lines in all: five from head(), then city, blank, two of remarks and the separator. Each
    // case below parses only the first few of them.
    const std::vector<std::string> full =
        join(head(), {"DENVER CO80202", "", "REMARKS: R1", "R2", SEP});
    struct Case { size_t lines; size_t jobs; bool area; int high; std::string remarks; };
    const std::vector<Case> cases = {
        {0, 0, false, 0, ""},
        {1, 1, false, 0, ""},                      // title only
        {2, 1, false, 0, ""},                      // after the second line
        {3, 1, true, 0, ""},                       // after the third line
        {4, 1, true, 1, ""},                       // after the fourth line
        {6, 1, true, 3, ""},                       // in the address block
        {7, 1, true, 3, ""},                       // after the blank line
        {8, 1, true, 3, "R1"},                     // in the remarks
        {9, 1, true, 3, "R1" + SOFT + "R2"},
        {10, 1, true, 3, "R1" + SOFT + "R2"},      // after the separator: no empty record
    };
    for (const Case& c : cases) {
        const Parsed p = parse(std::vector<std::string>(full.begin(), full.begin() + long(c.lines)));
        ASSERT_EQ(p.jobs.size(), c.jobs) << c.lines << " lines";
        // Each announcement begun must also be ended, even when the input stops in the middle of
        // it.
        EXPECT_EQ(p.begun, int(c.jobs));
        // With no lines there is no job to index.
        if (c.jobs == 0) continue;
        const Announcement& a = p.jobs[0];
        EXPECT_EQ(rt(a.title), "HYDROLOGIST") << c.lines;
        // The grade stands on the title line, so it holds even for the one-line case.
        EXPECT_EQ(a.grade2, 12) << c.lines;
        EXPECT_EQ(a.has_area, c.area) << c.lines;
        EXPECT_EQ(a.high, c.high) << c.lines;
        EXPECT_EQ(a.remarks, c.remarks) << c.lines;
        if (c.high == 3) {
            // The end of input right after the city line still gets it rebuilt, which a separator
            // in that place does not.
            EXPECT_EQ(a.addr[2], "DENVER, CO     80202") << c.lines;
        }
    }
}

TEST(Parser, BlankLinesAtTheEndMakeNoRecord) {
    EXPECT_EQ(parse(join(head(), {"DENVER CO80202", "", "", ""})).jobs.size(), 1u);
    // A line holding only the 0x1A byte, the old DOS end-of-file mark, counts as blank here and
    // starts no announcement.
    EXPECT_EQ(parse(join(head(), {"", "REMARKS: R1", SEP, "", "  ", "\x1a"})).jobs.size(), 1u);
}

TEST(Parser, BlankRemarksLineStartsTheNextAnnouncement) {
    // No separator stands between the two announcements; the blank line alone ends the remarks.
    const Parsed p = parse(join(join(head(), {"", "REMARKS: R1", ""}), head("SECOND")));
    ASSERT_EQ(p.jobs.size(), 2u);
    EXPECT_EQ(rt(p.jobs[1].title), "SECOND");
    // The openings come from the third line, so a 3 here shows that no line was skipped or read
    // twice after the blank one.
    EXPECT_EQ(p.jobs[1].no_jobs, 3);
}

}  // namespace
}  // namespace plavik::test
