// The import as a whole: the file choice, the overwrite question, the
// progress box, the stamp, and the ways it ends early.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "import_fixture.h"
#include "platform/core/errors.h"
#include "platform/io/files.h"
#include "registry_fixture.h"
#include "subset/subset_format.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// A console line that starts with the text and goes on with no further digit.
bool shows_code(const std::string& screen, const std::string& text) {
    const size_t at = screen.find("|" + text);
    if (at == std::string::npos) return false;
    const size_t next = at + 1 + text.size();
    return next < screen.size() && (screen[next] < '0' || screen[next] > '9');
}

using rt::rtrim;

TEST_F(Import, SampleRegistry) {
    fs::copy_file(sample_registry_path(), fs::path(dir()) / "wao.txt");
    NEWJOB();
    Globals& g = globals();
    EXPECT_EQ(g.M_MAXREC, 300);
    EXPECT_EQ(g.M_MARKED, 0);
    EXPECT_EQ(rt::runtime().areas.selected(), 1);
    ASSERT_EQ(jobs().reccount(), 300);
    EXPECT_EQ(jobs().filter(), "");
    EXPECT_EQ(g.M_RDATE, rt::Date::from_ymd(2026, 1, 9));
    EXPECT_EQ(g.M_CDATE, rt::Date::from_ymd(2026, 12, 23));
    ASSERT_FALSE(keys().tones().empty());
    EXPECT_EQ(keys().tones().back().hz, 100);
    EXPECT_EQ(keys().tones().back().ticks, 1);

    // The first announcements of the sample, as the file has them.
    EXPECT_EQ(rtrim(text(1, "TITLE")), "GEOLOGIST");
    jobs().go(1);
    EXPECT_EQ(jobs().get("GRADE1").number(), 7);
    EXPECT_EQ(jobs().get("GRADE2").number(), 10);
    EXPECT_EQ(jobs().get("NO_JOBS").number(), 99);
    EXPECT_EQ(jobs().get("DATE1").date(), rt::Date::from_ymd(2025, 12, 12));
    EXPECT_EQ(jobs().get("DATE2").date(), rt::Date::from_ymd(2026, 3, 1));
    EXPECT_FALSE(jobs().get("MARKED").logical());
    EXPECT_EQ(rtrim(text(1, "AREA")), "WY/MT");
    EXPECT_EQ(rtrim(text(1, "ADDR1")), "BISMARCK ND");
    EXPECT_EQ(rtrim(text(1, "ANNOUNCENO")), "FS-R2-26-001");
    EXPECT_EQ(text(1, "PHONE"), "(303) 555-0157 ");
    EXPECT_EQ(text(1, "REMARKS"), "POSITION REQUIRES A VALID STATE DRIVER'S LICENSE.\x8d "
                                  "SUBMIT TRANSCRIPTS IF QUALIFYING ON EDUCATION.");
    jobs().go(2);
    EXPECT_EQ(jobs().get("GRADE1").number(), 0);
    EXPECT_EQ(rtrim(text(2, "ADDR4")), "SALT LAKE CITY UT");
    EXPECT_EQ(rtrim(text(3, "CONTACT")), "L CHEN");
    EXPECT_EQ(FDATE("plavik.dbt"), rt::Date::from_ymd(2026, 1, 9));
}
// The table stays open after the import: nothing done with it until the
// program ends, its closing included, writes the memo file again, so the
// memo file keeps the issue date as its stamp.
TEST_F(Import, TheIssueDateStampOutlastsTheRestOfTheRun) {
    import_ok(small_registry(3));
    ASSERT_EQ(jobs().reccount(), 3);
    EXPECT_EQ(jobs().recno(), 1);
    EXPECT_EQ(jobs().get("REMARKS").text(), "TEXT 1");   // the memo file read as written
    jobs().go_bottom();
    jobs().set("MARKED", rt::Value(true));   // a mark, as the browser sets it
    jobs().sync();
    rt::runtime().areas.close_all();   // the program's end
    EXPECT_EQ(FDATE("plavik.dbt"), rt::Date::from_ymd(2026, 1, 9));
    auto t = rt::Table::open("PLAVIK.DBF");
    EXPECT_EQ(t->reccount(), 3);
    t->go(3);
    EXPECT_TRUE(t->get("MARKED").logical());
}

TEST_F(Import, TheStandingCriterionIsAppliedToTheNewJobs) {
    fs::copy_file(sample_registry_path(), fs::path(dir()) / "wao.txt");
    write_file("autoexec.sub", encode_subfile(SubFile{"", {CritItem{kind::GRADE1, 1, rt::Value(9), 0}}}));
    keys().script("x");   // the count message
    keys().clear_tones();
    NEWJOB();
    EXPECT_EQ(globals().M_SENTENCE, "the lowest grade is greater than 9");
    EXPECT_EQ(jobs().filter(), "grade1>9");
    long matching = 0, numbered = 0;
    const int order = jobs().field_index("ORDER");
    for (jobs().go_top(); !jobs().eof(); jobs().skip()) {
        ++matching;
        if (long(jobs().get(order).number()) == matching) ++numbered;
        EXPECT_GT(jobs().get("GRADE1").number(), 9);
    }
    EXPECT_GT(matching, 0);
    EXPECT_LT(matching, 300);
    EXPECT_EQ(numbered, matching);
    EXPECT_EQ(*globals().M_SELECTED, matching);
    EXPECT_EQ(rt::runtime().areas.selected(), 1);
}

TEST_F(Import, ProgressBox) {
    import_ok(small_registry(3));
    EXPECT_EQ(at(17, 0, 1), "\xda") << dump();
    EXPECT_EQ(at(17, 79, 1), "\xbf") << dump();
    EXPECT_EQ(at(19, 0, 1), "\xc3") << dump();
    EXPECT_EQ(at(19, 1, 78), std::string(78, '\xc4')) << dump();
    EXPECT_EQ(at(19, 79, 1), "\xb4") << dump();
    EXPECT_EQ(at(21, 0, 1), "\xc0") << dump();
    EXPECT_EQ(at(21, 79, 1), "\xd9") << dump();
    EXPECT_EQ(at(18, 1, 78), header_line("01/09/26").substr(1)) << dump();
    EXPECT_EQ(at(20, 0, 12), "\xb3" "3: JOB 3   ") << dump();
    EXPECT_EQ(at(20, 79, 1), "\xb3") << dump();
    EXPECT_EQ(jobs().reccount(), 3);
    EXPECT_EQ(rtrim(text(2, "ADDR3")), "DENVER, CO     80202");
}

TEST_F(Import, ConsoleLinesStartBelowTheJobLine) {
    std::string reg = small_registry(5);
    reg.replace(reg.find("GS-0301-09/12"), 13, "SES          ");
    std::vector<std::string> during;
    watch_rows(during);
    import_ok(reg);
    ASSERT_EQ(during.size(), 5u);
    EXPECT_EQ(during[1].substr(0, 7), "4: SES ") << dump();
}

TEST_F(Import, WideConsoleLinesRunOnAndStayWhenTheImportEnds) {
    // Job 1 has no remarks header: its last two lines go to the console,
    // each wider than the screen (line number, ": " and 100 or 79 bytes).
    std::string reg = small_registry(5);
    reg.replace(reg.find("REMARKS: TEXT 1"), 15, "NOTES\r\n" + std::string(100, 'B'));
    std::vector<std::string> during;
    watch_rows(during);
    import_ok(reg);
    // Each line runs on to the next row, the rest of that row blank.
    const std::vector<std::string> lines = {"12: " + std::string(76, 'B'), std::string(24, 'B') + std::string(56, ' '),
                                            "13: " + std::string(76, '-'), "---" + std::string(77, ' ')};
    ASSERT_EQ(during.size(), 5u) << dump();
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(during[k + 1], lines[k]) << "row " << 21 + k;
    // Once the file has ended the box shows the last job, and the console
    // lines are still there below it.
    EXPECT_EQ(row(20), "\xb3" "5: JOB 5" + std::string(70, ' ') + "\xb3") << dump();
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(row(int(21 + k)), lines[k]) << "row " << 21 + k;

    // With a standing criterion, the loading screen takes rows 14 to 23 and
    // its count message row 23; the last console row stays below them.
    reg.replace(reg.find("01/09/26"), 8, "01/16/26");
    write_file("autoexec.sub", encode_subfile(SubFile{"", {CritItem{kind::GRADE1, 1, rt::Value(9), 0}}}));
    std::vector<std::string> at_message;
    waits_->on_key = [&](bool poll) {
        if (poll || !at_message.empty()) return;
        for (int r = 0; r < rt::ROWS; ++r) at_message.push_back(row(r));
    };
    keys().script("x");
    import_ok(reg);
    ASSERT_EQ(at_message.size(), size_t(rt::ROWS));
    EXPECT_EQ(rtrim(at_message[14]), "You have loaded the following selection criterion:");
    EXPECT_NE(at_message[23].find("jobs match the selected criterion"), std::string::npos) << at_message[23];
    EXPECT_EQ(at_message[24], lines[3]);
}

TEST_F(Import, ConsoleLinesPastTheBottomRowScrollTheScreen) {
    // The last job's three skipped lines take six rows from row 21: the
    // screen scrolls up twice, the box and its job line with it.
    std::string reg = small_registry(5);
    reg.replace(reg.find("REMARKS: TEXT 5"), 15,
                "NOTES\r\n" + std::string(100, 'B') + "\r\n" + std::string(100, 'C'));
    import_ok(reg);
    EXPECT_EQ(row(15), "\xda" + std::string(78, '\xc4') + "\xbf") << dump();
    EXPECT_EQ(row(16).substr(1, 78), header_line("01/09/26").substr(1, 78));
    EXPECT_EQ(row(17), "\xc3" + std::string(78, '\xc4') + "\xb4");
    EXPECT_EQ(row(18), "\xb3" "5: JOB 5" + std::string(70, ' ') + "\xb3");
    const std::vector<std::string> lines = {
        "48: " + std::string(76, 'B'), std::string(24, 'B') + std::string(56, ' '),
        "49: " + std::string(76, 'C'), std::string(24, 'C') + std::string(56, ' '),
        "50: " + std::string(76, '-'), "---" + std::string(77, ' ')};
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(row(int(19 + k)), lines[k]) << "row " << 19 + k;
    EXPECT_EQ(rtrim(row(0)), "") << "the banner has scrolled off";
    EXPECT_EQ(jobs().reccount(), 5);
}

TEST_F(Import, OverwriteQuestion) {
    import_ok(small_registry(2));
    jobs().go(1);
    jobs().set("MARKED", rt::Value(true));
    jobs().flush();
    Globals& g = globals();
    g.M_MARKED = 1;
    g.M_CDATE = rt::Date::from_ymd(2026, 12, 1);
    write_file("wao.txt", small_registry(5));

    EXPECT_THROW(NEWJOB(), rt::ScriptExhausted);
    EXPECT_EQ(rtrim(row(10)), "Note: The input wao.txt file contains job announcements for 01/09/26.") << dump();
    EXPECT_EQ(rtrim(row(11)), "      The current database (created on 12/01/26) was loaded from that job") << dump();
    EXPECT_EQ(rtrim(row(12)), "      announcements registry and contains 2 jobs.") << dump();
    EXPECT_EQ(at(14, 0, 47), "Shall I overwrite the current database (Y/N)? N") << dump();

    // N, Esc: nothing changes.
    for (const char* key : {"N{Enter}", "{Esc}"}) {
        keys().script(key);
        NEWJOB();
        EXPECT_EQ(keys().keys_left(), 0u) << key;
        EXPECT_EQ(g.M_MAXREC, 2) << key;
        EXPECT_EQ(g.M_MARKED, 1) << key;
        EXPECT_EQ(g.M_CDATE, rt::Date::from_ymd(2026, 12, 1)) << key;
        EXPECT_EQ(jobs().reccount(), 2) << key;
        jobs().go(1);
        EXPECT_TRUE(jobs().get("MARKED").logical()) << key;
    }

    // Y: the table is replaced, the marks go.
    keys().script("Y{Enter}");
    NEWJOB();
    EXPECT_EQ(g.M_MAXREC, 5);
    EXPECT_EQ(g.M_MARKED, 0);
    EXPECT_EQ(g.M_CDATE, rt::Date::from_ymd(2026, 12, 23));
    jobs().go(1);
    EXPECT_FALSE(jobs().get("MARKED").logical());
}

TEST_F(Import, AnotherIssueDateAsksNothing) {
    import_ok(small_registry(2));
    import_ok(small_registry(4, "01/16/26"));
    EXPECT_EQ(globals().M_MAXREC, 4);
    EXPECT_EQ(globals().M_RDATE, rt::Date::from_ymd(2026, 1, 16));
}

TEST_F(Import, AKeyEndsTheProgramWithTheRecordsSoFar) {
    write_file("wao.txt", small_registry(10));
    // A key poll on each of the three header lines, then before the first
    // announcement's line and every KEY_POLL_LINES lines after it; nine
    // lines an announcement. F2 is swallowed; the letter ends the program
    // before line 4 + 2 * 32 = 68, the second line of the eighth announcement.
    static_assert(RegistryLines::KEY_POLL_LINES == 32);
    waits_->polls_see_keys = true;
    keys().script("{F2*5}q");   // 3 + 2 polls see an F2
    EXPECT_THROW(NEWJOB(), rt::ProgramEnd);
    EXPECT_TRUE(rt::runtime().screen.cursor_shown());
    EXPECT_EQ(line_reader().M_LINE, 67);
    rt::runtime().areas.close_all();

    auto t = rt::Table::open("PLAVIK.DBF");
    ASSERT_EQ(t->reccount(), 8);
    t->go(8);
    EXPECT_EQ(rtrim(t->get("TITLE").text()), "JOB 8");
    EXPECT_EQ(t->get("GRADE2").number(), 12);
    EXPECT_EQ(rtrim(t->get("ADDR1").text()), "");
    t->go(7);
    EXPECT_EQ(t->get("REMARKS").text(), "TEXT 7");
    EXPECT_NE(FDATE("plavik.dbt"), rt::Date::from_ymd(2026, 1, 9)) << "not stamped";
}

TEST_F(Import, BadRegistriesChangeNothing) {
    import_ok(small_registry(2));
    struct Case { const char* what; std::string bytes; };
    std::string lf_only = small_registry(3);
    for (size_t p; (p = lf_only.find("\r\n")) != std::string::npos;) lf_only.replace(p, 2, "\n");
    const std::vector<Case> cases = {
        {"no header", "JUST TEXT\r\n"},
        {"binary junk", std::string("\x00\x01\x02\xff\xfe", 5) + std::string(300, '\x80')},
        {"LF-only line ends", lf_only},
        {"one huge line", header_line("01/16/26") + std::string(40000, 'x')},
    };
    for (const Case& c : cases) {
        write_file("wao.txt", c.bytes);
        keys().script("{Enter}");
        NEWJOB();
        EXPECT_EQ(keys().keys_left(), 0u) << c.what;
        EXPECT_EQ(globals().M_MAXREC, 2) << c.what;
        EXPECT_EQ(jobs().reccount(), 2) << c.what;
        EXPECT_EQ(globals().M_RDATE, rt::Date::from_ymd(2026, 1, 9)) << c.what;
        EXPECT_EQ(rt::runtime().areas.selected(), 1);
    }
    write_file("wao.txt", "JUST TEXT\r\n");
    EXPECT_THROW(NEWJOB(), rt::ScriptExhausted);
    EXPECT_EQ(at(23, 0, 28), "Bad job registry file format") << dump();
}

TEST_F(Import, RegistryCutOffInALineKeepsWhatWasRead) {
    std::string reg = small_registry(2);
    reg.resize(reg.rfind("REMARKS: TEXT 2") + 12);   // "REMARKS: TEX", no line end
    import_ok(reg);
    ASSERT_EQ(jobs().reccount(), 2);
    EXPECT_EQ(text(2, "REMARKS"), "TEX");
    EXPECT_EQ(rtrim(text(2, "ADDR3")), "DENVER, CO     80202");
}

TEST_F(Import, RegistryWithoutAnnouncements) {
    import_ok(small_registry(0));
    EXPECT_EQ(globals().M_MAXREC, 0);
    EXPECT_EQ(jobs().reccount(), 0);
}

TEST_F(Import, WithoutACommandLineNameThePromptOpens) {
    globals().M_PARM = false;
    write_file("wao.txt", small_registry(2));
    EXPECT_THROW(NEWJOB(), rt::ScriptExhausted);
    EXPECT_EQ(at(22, 0, 6), "*.TXT ") << dump();
    // Esc at the prompt: nothing happens.
    keys().script("{Esc}");
    rt::runtime().areas.select(3);
    NEWJOB();
    EXPECT_EQ(jobs().reccount(), 0);
    EXPECT_EQ(rt::runtime().areas.selected(), 1);
}

TEST_F(Import, UndatedRegistryReportsTheFileDateError) {
    write_file("wao.txt", small_registry(2, "NO DATE "));
    keys().script("{Enter}");
    NEWJOB();
    EXPECT_EQ(keys().keys_left(), 0u);
    EXPECT_EQ(jobs().reccount(), 2) << "the records stay";
    EXPECT_TRUE(keys().tones().empty()) << "no closing tone after the error";
    const std::string screen = dump();
    EXPECT_TRUE(shows_code(screen, "File date error 22")) << screen;
    EXPECT_NE(screen.find("|date =    /  /   "), std::string::npos) << screen;
    EXPECT_NE(screen.find("|hit any key to return... "), std::string::npos) << screen;
}

TEST_F(Import, MissingMemoFileAtTheStamp) {
    write_file("wao.txt", small_registry(2));
    ASSERT_EQ(unlink("PLAVIK.DBT"), 0);   // the open table keeps writing to it
    // Enter: hit any key to return...; N: the run time's "Retry? (Y/N)" on the memo file.
    keys().script("{Enter}N");
    EXPECT_THROW(NEWJOB(), rt::ProgramEnd);
    const std::string screen = dump();
    EXPECT_TRUE(shows_code(screen, "File date error 2")) << screen;
    EXPECT_NE(screen.find("|date =  01/09/26 "), std::string::npos) << screen;
    EXPECT_FALSE(rt::file_exists("PLAVIK.DBT")) << "the memo file is not created";
    EXPECT_EQ(globals().M_RDATE, rt::Date::from_ymd(2026, 1, 9));
}

TEST_F(Import, ALineTooLongForTheBlockEndsTheImportWithAMessageSayingWhere) {
    std::string reg = small_registry(3);
    const size_t at = reg.find("REMARKS: TEXT 2");
    reg.insert(at + 15, std::string(40000, 'x'));
    const long line = long(std::count(reg.begin(), reg.begin() + long(at), '\n')) + 1;
    write_file("wao.txt", reg);
    // No key scripted: the wait for one at the message ends the script there.
    EXPECT_THROW(NEWJOB(), rt::ScriptExhausted);
    const std::string says = "Stopped at line " + std::to_string(line) + ": longer than 32256 bytes.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(jobs().reccount(), 2);   // the job with the long line is kept as far as it was read
    EXPECT_EQ(text(1, "REMARKS"), "TEXT 1");
}

TEST_F(Import, AFifoNamedAsTheRegistryIsRefusedWithoutBlocking) {
    alarm(30);   // were the FIFO opened, the test program would end here instead of hanging
    ASSERT_EQ(mkfifo("wao.txt", 0644), 0);
    EXPECT_FALSE(REGISTRY("wao.txt", false));
    // Named on the command line: the prompt opens with the name, and refuses it.
    keys().script("{Enter}");
    EXPECT_THROW(NEWJOB(), rt::ScriptExhausted);   // at the message's wait for a key
    EXPECT_EQ(row(23).substr(0, 24), "That file does not exist") << dump();
    EXPECT_EQ(jobs().reccount(), 0);
    alarm(0);
}

}  // namespace
}  // namespace plavik::test
