// The program's tables from their field lists, and the file date stamps.
#include <dirent.h>

#include <cerrno>
#include <set>

#include "data/tables.h"
#include "platform/io/files.h"
#include "platform/table/table.h"
#include "support/temp_dir.h"

namespace {

using plavik::test::TempDirTest;

// Creates tables in the current directory and checks them from outside, by directory names and by
// reopening the files. NEW_APPEND turns parallel strings of names, types and widths into a table;
// create_settings and create_jobs produce ready tables. listing() shows which files a call left
// behind, and layout() turns a stored structure into one comparable string. The last tests write a
// date stamp through a handle and read it back by name and by handle.
class TablesTest : public TempDirTest {
protected:
    // The names in the directory, as stored.
    static std::set<std::string> listing() {
        // A set makes the comparison independent of the order readdir returns. Skipping names with
        // a leading dot drops "." and "..".
        std::set<std::string> names;
        DIR* d = opendir(".");
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
        return names;
    }
    // Reopens the file, so the text reflects the stored header rather than the lists passed in. A
    // field reads as name, type letter and length, such as "BAUD N6;", with the decimals added
    // only when they are not zero.
    static std::string layout(const std::string& file) {
        std::string s;
        auto t = rt::Table::open(file);
        for (const auto& f : t->fields())
            s += f.name + " " + f.type + std::to_string(f.len) + (f.dec ? "." + std::to_string(f.dec) : "") + ";";
        return s;
    }
};

TEST_F(TablesTest, SettingsLayoutFromItsFieldListsHasDialnoAndModemInitApart) {
    // The name is given in lower case with its own extension; it is stored in upper case and the
    // extension is kept.
    plavik::NEW_APPEND(plavik::SETTINGS_NAMES, plavik::SETTINGS_TYPES, plavik::SETTINGS_WIDTHS, "plavik.ini");
    EXPECT_EQ(listing(), (std::set<std::string>{"PLAVIK.INI"}));   // no NEW_STRU.DBF, no memo file
    EXPECT_EQ(layout("PLAVIK.INI"),
              "PORT N1;BAUD N6;PARITY N1;STOP N1;WORD N1;DUPLEX N1;ANSI L1;BBS_NAME C20;DIALNO C20;"
              "MODEM_INIT C120;DELAY N2;SEC2SIT4CD N2;BASEIO C4;IRQ N1;RTS_CTS L1;XON_XOFF L1;UNZIP C80;");
    EXPECT_EQ(rt::Table::open("PLAVIK.INI")->reccount(), 0);
}

TEST_F(TablesTest, JobsLayoutGetsDbfAndItsMemoFile) {
    // Without an extension the name gets .DBF, and the memo field REMARKS brings the .DBT beside
    // it.
    plavik::NEW_APPEND(plavik::JOBS_NAMES, plavik::JOBS_TYPES, plavik::JOBS_WIDTHS, "plavik");
    EXPECT_EQ(listing(), (std::set<std::string>{"PLAVIK.DBF", "PLAVIK.DBT"}));
    EXPECT_EQ(layout("plavik.dbf"),
              "MARKED L1;TITLE C38;AREA C17;MGMT L1;GRADE1 N2;GRADE2 N2;ANNOUNCENO C20;NO_JOBS N2;"
              "DATE1 D8;DATE2 D8;ADDR1 C28;ADDR2 C28;ADDR3 C28;ADDR4 C28;ADDR5 C28;PHONE C15;"
              "CONTACT C80;REMARKS M10;ORDER N4;");
}

TEST_F(TablesTest, HelpLayoutIsOneMemoField) {
    plavik::NEW_APPEND(plavik::HELP_NAMES, plavik::HELP_TYPES, plavik::HELP_WIDTHS, "plvhlp.dbf");
    EXPECT_EQ(listing(), (std::set<std::string>{"PLVHLP.DBF", "PLVHLP.DBT"}));
    EXPECT_EQ(layout("PLVHLP.DBF"), "TEXT M10;");
}

TEST_F(TablesTest, WidthGroupsArePaddedWithBlanksOrZeros) {
    // Names sit in groups of ten and widths here in groups of three: "007" gives 7, " 12" gives 12
    // and "120" gives 120.
    plavik::NEW_APPEND("A         B         C         ", "CNC", "007 12120", "mixed");
    EXPECT_EQ(layout("MIXED.DBF"), "A C7;B N12;C C120;");
}

TEST_F(TablesTest, ABadFieldListFailsAndLeavesNoStructureTable) {
    // The first call fails on its type letter, the second on a zero width. The empty listing then
    // shows that neither the target nor NEW_STRU.DBF stays behind.
    EXPECT_THROW(plavik::NEW_APPEND("A         ", "X", "10", "bad"), rt::TableError);
    EXPECT_THROW(plavik::NEW_APPEND("A         ", "C", "00", "bad"), rt::TableError);
    EXPECT_TRUE(listing().empty());
}

TEST_F(TablesTest, SettingsTableHoldsOneRecordOfDefaults) {
    plavik::create_settings();
    auto t = rt::Table::open("plavik.ini");
    ASSERT_EQ(t->reccount(), 1);
    // Text is expected at full field width: "3F8 " fills the four characters of BASEIO, and "unzip
    // -o" plus 72 blanks fills the 80 of UNZIP.
    const struct { const char* field; rt::Value v; } expected[] = {
        {"PORT", rt::Value(0)},       {"BAUD", rt::Value(2400)},        {"PARITY", rt::Value(0)},
        {"STOP", rt::Value(1)},       {"WORD", rt::Value(8)},           {"DUPLEX", rt::Value(0)},
        {"ANSI", rt::Value(false)},   {"BBS_NAME", rt::Value(std::string(20, ' '))},
        {"DELAY", rt::Value(18)},     {"SEC2SIT4CD", rt::Value(30)},    {"BASEIO", rt::Value("3F8 ")},
        {"IRQ", rt::Value(4)},        {"RTS_CTS", rt::Value(false)},    {"XON_XOFF", rt::Value(false)},
        {"UNZIP", rt::Value("unzip -o" + std::string(72, ' '))},
    };
    for (const auto& e : expected) EXPECT_EQ(t->get(e.field), e.v) << e.field;
}

TEST_F(TablesTest, JobsTableStartsEmpty) {
    plavik::create_jobs();
    auto t = rt::Table::open("PLAVIK.DBF");
    EXPECT_EQ(t->reccount(), 0);
    EXPECT_TRUE(rt::file_exists("plavik.dbt"));
    EXPECT_FALSE(rt::file_exists("NEW_STRU.DBF"));
}

TEST_F(TablesTest, FdateReadsTheStampThatSetdateWrote) {
    struct Case { int y, m, d; const char* mdy; };
    // The cases include the first year the stamp can hold, a leap day and a year end. Their order
    // matters, because the check after the loop reads the stamp the last one leaves.
    const Case cases[] = {
        {1993, 3, 5, "03/05/93"},
        {1999, 12, 31, "12/31/99"},
        {1980, 1, 1, "01/01/80"},
        {2000, 2, 29, "02/29/00"},
        {2026, 12, 23, "12/23/26"},
    };
    put("PLAVIK.DBT", "memo");
    for (const auto& c : cases) {
        int h = rt::file_open("plavik.dbt", rt::FO_WRITE);
        ASSERT_GT(h, 0);
        // SETDATE takes the year as an offset from 1980, so 2026 is passed as 46. Zero means
        // success.
        EXPECT_EQ(plavik::SETDATE(h, c.y - 1980, c.m, c.d), 0);
        // The handle is closed before FDATE looks the file up by name, so the stamp has to survive
        // the close.
        rt::file_close(h);
        rt::Date d = plavik::FDATE("PLAVIK.DBT");
        EXPECT_EQ(d, rt::Date::from_ymd(c.y, c.m, c.d)) << c.mdy;   // 2026 stays 2026
        EXPECT_EQ(d.mdy(), c.mdy);
    }
    int h = rt::file_open("PLAVIK.DBT");
    // 12/23/2026 as the date word: year 46 from 1980 in bits 9-15 (23552),
    // month 12 in bits 5-8 (384), day 23 in bits 0-4.
    EXPECT_EQ(plavik::GETDATE(h), 23959);
    rt::file_close(h);
}

TEST_F(TablesTest, StampsOfMissingFilesAndBadHandles) {
    EXPECT_TRUE(plavik::FDATE("NOSUCH.DBT").blank());
    // No file is open under handle 999. SETDATE reports that as an errno value, while GETDATE
    // returns 0 and FDATE a blank date.
    EXPECT_EQ(plavik::SETDATE(999, 13, 3, 5), EBADF);
    EXPECT_EQ(plavik::GETDATE(999), 0);
}

}  // namespace
