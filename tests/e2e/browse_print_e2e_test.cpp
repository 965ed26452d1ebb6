// The real binary in tmux: a user views the jobs, marks three of them and
// prints the marked jobs as call sheets to PLAVIK.PRN.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "browse/jobs_fixture.h"
#include "support/file_bytes.h"
#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// Grades and dates are the same in each job made here, so the printed sheets differ only by what
// the caller passes in.
Job job(const std::string& title, const std::string& contact, const std::string& phone, const std::string& addr1,
        const std::string& addr2, int no_jobs, const std::string& remarks) {
    Job j;
    j.title = title;
    j.contact = contact;
    j.phone = phone;
    j.addr[0] = addr1;
    j.addr[1] = addr2;
    j.no_jobs = no_jobs;
    // The count also ends the announcement number, after two fixed zeros: 1 gives FS-R2-26-001 and
    // 99 gives FS-R2-26-0099, so a sheet can be traced to its job.
    j.announceno = "FS-R2-26-00" + std::to_string(no_jobs);
    j.grade1 = 5;
    j.grade2 = 7;
    j.date1 = rt::Date::from_ymd(2025, 12, 12);
    j.date2 = rt::Date::from_ymd(2026, 3, 1);
    j.remarks = remarks;
    return j;
}

TEST(BrowsePrintE2E, ViewMarkThreeAndPrintThemAsCallSheets) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = make_temp_dir("e2e-print");
    {
        // The table is written under a bare name, so the test process steps into the directory for
        // it and must step back: the working directory belongs to the whole process.
        char here[4096];
        ASSERT_TRUE(getcwd(here, sizeof here));
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The jobs cover the forms of a sheet's first line: phone alone, contact with phone, and
        // neither. MAIL CLERK stays unmarked, so its absence from the print shows that the marks
        // choose the jobs.
        write_jobs_table("PLAVIK.DBF", {
            job("GEOLOGIST", "", "(303) 555-0157", "FOREST SERVICE", "BISMARCK ND", 1, "Valid license."),
            job("MAIL CLERK", "M JONES", "(800) 555-0101", "IRS", "SALT LAKE CITY UT", 2, ""),
            job("PHARMACIST", "L CHEN", "(505) 555-0142", "FAA", "ALBUQUERQUE NM", 3, "Promotion POTENTIAL."),
            job("NURSE", "", "", "VETERANS AFFAIRS", "DENVER CO", 99, ""),
        });
        ASSERT_EQ(chdir(here), 0);
    }
    TmuxSession s(dir);
    // The pane is read when a check fails, so the message shows the screen of that moment.
    auto dump = [&] { return "\n" + s.pane(); };
    ASSERT_TRUE(s.wait_for("Hit any key to continue...")) << dump();
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("View Database")) << dump();

    s.send_script("v");
    ASSERT_TRUE(s.wait_for("OPTIONS")) << dump();
    EXPECT_NE(s.row(4).find("GEOLOGIST"), std::string::npos) << dump();
    // Each key, then what the screen shows once the browser has taken it.
    const struct { const char* key; int row; const char* shows; } steps[] = {
        {"m", 0, "MARKED: Y"}, {"n", 4, "MAIL CLERK"}, {"n", 4, "PHARMACIST"},
        {"m", 0, "MARKED: Y"}, {"n", 4, "NURSE"},      {"m", 0, "MARKED: Y"},
    };
    // The next key is sent only once the screen shows the last one's effect. The walk marks job 1,
    // passes job 2, and marks jobs 3 and 4.
    for (const auto& step : steps) {
        s.send_script(step.key);
        ASSERT_TRUE(s.wait_row(step.row, step.shows)) << "after " << step.key;
    }
    ASSERT_TRUE(s.wait_for("NURSE")) << dump();
    EXPECT_NE(s.row(0).find("MARKED: Y"), std::string::npos) << dump();
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("Marked jobs:   3")) << dump();

    s.send_script("p");
    ASSERT_TRUE(s.wait_for("PRINT WHICH JOBS")) << dump();
    s.send_script("m");
    ASSERT_TRUE(s.wait_for("Full or Callsheet format (F/C)?")) << dump();
    s.send_script("c{Enter}");
    // The menu comes back with row 20 blank once the run has ended.
    ASSERT_TRUE(s.wait_until("the format question to leave row 20",
                             [](const TmuxSession& t) { return t.row(20).find("Full or") == std::string::npos; }));
    ASSERT_TRUE(s.wait_for("Quit to Main Menu")) << dump();
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << dump();
    quit_program(s);

    // A blank contact or phone drops out of the heading, and with both blank the address moves to
    // the margin. Empty remarks lose their heading too. Remarks print in lower case, and 99 jobs
    // print as "Many". The announcement number fills 25 columns, 12 characters and 13 blanks or 13
    // and 12, so the titles line up.
    const std::string want =
        "\r\n\r\n"
        "Phone: (303) 555-0157 \r\n"
        "    Addr: FOREST SERVICE/BISMARCK ND\r\n"
        "    # jobs: 1     FS-R2-26-001             GEOLOGIST\r\n"
        "\r\n"
        "    Dates: 12/12/25-03/01/26          Grades: 5-7\r\n"
        "    Remarks:\r\n"
        "        valid license.\r\n"
        "\r\n"
        "Contact: L CHEN ON (505) 555-0142\r\n"
        "    Addr: FAA/ALBUQUERQUE NM\r\n"
        "    # jobs: 3     FS-R2-26-003             PHARMACIST\r\n"
        "\r\n"
        "    Dates: 12/12/25-03/01/26          Grades: 5-7\r\n"
        "    Remarks:\r\n"
        "        promotion potential.\r\n"
        "\r\n"
        "Addr: VETERANS AFFAIRS/DENVER CO\r\n"
        "    # jobs: Many     FS-R2-26-0099            NURSE\r\n"
        "\r\n"
        "    Dates: 12/12/25-03/01/26          Grades: 5-7";
    // The file is read after the program has quit and compared whole, so even a line end after the
    // last sheet would fail.
    EXPECT_EQ(file_bytes(fs::path(dir) / "PLAVIK.PRN"), want);
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
