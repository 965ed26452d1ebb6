// Start-up when the disk is full, when files are damaged or left over, and
// when names differ only in case: nothing is lost, and the next start works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/globals.h"
#include "help/help.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "platform/core/errors.h"
#include "platform/platform.h"
#include "support/small_disk.h"

namespace plavik::test {
namespace {

// Puts full disks, damaged tables, stray memo files and case-twin names before the program, starts
// it, and judges it by the screen, the globals and the bytes left on disk. A case mostly writes
// its files, calls restart(), scripts any keys, calls start(), then reads row 23, where the
// messages and the jobs question stand. The open work areas and the current directory are shared
// state, so areas are closed before the files are compared, rewritten or renamed. Many cases start
// a second time over what the first start left, to show that a message is not repeated or that the
// way is clear again.
const std::string QUESTION = "Would you like to create the jobs database (Y/N)?";

// StartupTest with a start that tolerates the program ending itself, and readers for raw file
// bytes and the directory's names. DamagedJobs builds on it for the jobs table.
class StartupSafety : public StartupTest {
protected:
    // A start that may end the program: true when it ended it.
    bool start_may_end(const std::vector<std::string>& args = {}) {
        // A full disk may make the program give up, which arrives here as rt::ProgramEnd. Both
        // ways out close the work areas, so the caller can read the files and leave the directory
        // with no table open.
        try {
            start(args);
        } catch (const rt::ProgramEnd&) {
            rt::runtime().areas.close_all();
            return true;
        }
        rt::runtime().areas.close_all();
        return false;
    }
    // The help table the build made in its help/, beside the test programs
    // as beside the program.
    static std::string built_help(const std::string& name) {
        // Reads from the build tree and not from the current directory, so it stays the reference
        // a copied help table is compared with.
        return slurp(std::string(PLAVIK_BINARY_DIR) + "/help/" + name);
    }
    static std::string slurp(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        // Copies raw bytes with no text conversion. A file that cannot be opened gives an empty
        // string and no error, so two missing files would compare equal; a test that relies on the
        // content checks for empty first.
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static std::vector<std::string> files_here() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(".")) out.push_back(e.path().filename().string());
        // directory_iterator gives names in no set order; sorting lets the result be compared with
        // a literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// For each size the program starts on a nearly full disk, the leavings are checked, then the same
// disk is enlarged and the program started again over them. The sizes step upward so that space
// runs out at different points of the first start.
TEST_F(StartupSafety, AFullDiskAtTheFirstStartLeavesNothingThatBlocksTheNext) {
    for (int kb : {4, 8, 12, 16, 20, 24, 32, 40, 48, 56, 64, 80}) {
        const std::string where = dir_ + "/disk" + std::to_string(kb);
        SmallDisk disk(where, kb);
        NEED_SMALL_DISK(disk);
        ASSERT_EQ(chdir(where.c_str()), 0);
        restart();
        keys().script("NNNN");   // whatever the first start asks
        start_may_end();
        const std::vector<std::string> files = files_here();
        // Any subset of the five final names will do, since a small disk may hold only some of
        // them. A temporary or any other name fails the test.
        for (const std::string& f : files)
            EXPECT_TRUE(f == "PLAVIK.INI" || f == "PLAVIK.DBF" || f == "PLAVIK.DBT" || f == "PLVHLP.DBF" ||
                        f == "PLVHLP.DBT")
                << kb << " KB: " << f;
        // The help table is copied whole or not at all.
        const bool has_dbf = std::count(files.begin(), files.end(), "PLVHLP.DBF") > 0;
        // Compares presence with presence: both help files or neither. One without the other would
        // be half a copy.
        EXPECT_EQ(std::count(files.begin(), files.end(), "PLVHLP.DBT") > 0, has_dbf) << kb << " KB";
        if (has_dbf) {
            EXPECT_TRUE(slurp("PLVHLP.DBF") == built_help("PLVHLP.DBF")) << kb << " KB";
            EXPECT_TRUE(slurp("PLVHLP.DBT") == built_help("PLVHLP.DBT")) << kb << " KB";
        }

        // The disk grows with its files in place, so the next start meets exactly what the full
        // disk left.
        ASSERT_TRUE(disk.resize(8192));
        restart();
        EXPECT_TRUE(start()) << kb << " KB";
        // Reaching the question means no message about a damaged or orphaned file came first. Only
        // the beginning of the row is compared, so text after the question does not matter.
        EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << kb << " KB\n" << dump();
        rt::runtime().areas.close_all();
        // Steps out of the disk's directory before `disk` is destroyed at the end of this pass.
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
}

TEST_F(StartupSafety, AFullDiskIsToldOfTheSettingsFileNotOfItsTemporaryName) {
    bool told = false;
    // Each runs out of space at another file: the help copy, the jobs
    // table's files, or (once the help copy has taken its room) the settings.
    for (int kb : {4, 8, 12, 16, 20, 24, 28, 32}) {
        const std::string where = dir_ + "/disk" + std::to_string(kb);
        SmallDisk disk(where, kb);
        NEED_SMALL_DISK(disk);
        ASSERT_EQ(chdir(where.c_str()), 0);
        restart();
        keys().script("NNNN");
        start_may_end();
        // Errors are read from row 0, not row 23. The row must be taken before the next restart()
        // and start.
        const std::string error = rt::rtrim(row(0));
        EXPECT_EQ(error.find("IN$"), std::string::npos) << kb << " KB: " << error;
        // Remembers whether at least one size ran out of space on the settings file; the other
        // sizes may fail elsewhere or not at all.
        told = told || error.find("PLAVIK.INI: No space left on device") != std::string::npos;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    // Without this the test could pass emptily: if no size failed on the settings table, the check
    // for the temporary name would have had nothing to catch.
    EXPECT_TRUE(told) << "no size of disk failed on the settings table";
}

TEST_F(StartupSafety, AnOrphanMemoFileIsKeptAsideNeverReplaced) {
    // A real table is made under another name so that its memo file is a genuine one. Renaming the
    // memo and deleting the table then leaves PLAVIK.DBT without a PLAVIK.DBF.
    rt::Table::create("OLD", {{"REMARKS", 'M', 10, 0}});
    {
        auto t = rt::Table::open("OLD");
        t->append_blank();
        t->set("REMARKS", rt::Value("notes worth keeping"));
    }
    ASSERT_TRUE(rt::file_rename("OLD.DBT", "PLAVIK.DBT"));
    ASSERT_TRUE(rt::file_delete("OLD.DBF"));
    const std::string memo = read_file("PLAVIK.DBT");
    write_file("PLAVIK01.DBT", "taken");   // the first free name is used
    EXPECT_TRUE(start());
    const std::string says = "PLAVIK.DBT had no PLAVIK.DBF: kept as PLAVIK02.DBT.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(read_file("PLAVIK02.DBT"), memo);
    EXPECT_EQ(read_file("PLAVIK01.DBT"), "taken");
    // 512 bytes is a single memo block, the header alone, so none of the orphan's text got into
    // the new file.
    EXPECT_EQ(read_file("PLAVIK.DBT").size(), 512u);   // the new table's own memo file
    // The new PLAVIK.DBT now has its table, so the second start goes to the question without a
    // word about an orphan.
    restart();
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
}

TEST_F(StartupSafety, ADamagedHelpTableLeavesTheProgramRunningWithoutHelp) {
    write_file("PLVHLP.DBF", "not a table at all, but not empty either: 0123456789");
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
    // Area 2 is the help table's; an empty alias means nothing was opened there.
    EXPECT_EQ(rt::runtime().areas.alias(2), "");
    EXPECT_THROW(HELP(), rt::ScriptExhausted);   // the message waits for a key
    const std::string says = "Sorry, no help -- PLVHLP.DBF is damaged.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    // Unlike damaged settings or jobs, a damaged help table is neither renamed nor replaced by the
    // built one.
    EXPECT_EQ(read_file("PLVHLP.DBF"), "not a table at all, but not empty either: 0123456789");
}

TEST_F(StartupSafety, ADirectoryWithoutHelpGetsACopyOfTheBuiltTableAndF1EditsOnlyTheCopy) {
    const std::string dbf = built_help("PLVHLP.DBF"), dbt = built_help("PLVHLP.DBT");
    // slurp() gives an empty string for a missing file, so without these checks the later
    // comparisons could match nothing with nothing.
    ASSERT_FALSE(dbf.empty());
    ASSERT_FALSE(dbt.empty());
    // The keys pass the question and open help at the main menu. snap() sits between the two
    // scripts to catch the help box while it is open, before the text is typed and saved with
    // Ctrl-W.
    keys().script("N{Enter}{F1}");
    snap();
    keys().script("My own words. {Ctrl-W}");
    EXPECT_TRUE(start());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].rows[4].substr(4, 9), "MAIN MENU") << snaps[0].text();
    // The same nine columns that held MAIN MENU in the snapshot are blank on the final screen.
    EXPECT_EQ(rt::rtrim(row(4).substr(4, 9)), "") << "the box is gone again\n" << dump();
    rt::runtime().areas.close_all();
    EXPECT_EQ(files_here(), (std::vector<std::string>{"PLAVIK.DBF", "PLAVIK.DBT", "PLAVIK.INI", "PLVHLP.DBF",
                                                      "PLVHLP.DBT"}));
    auto help = rt::Table::open("PLVHLP.DBF");
    help->go(1);
    // The typed words stand before the topic's own text, which is kept: 14 characters typed, 4 of
    // line ends and 8 of "Move the" make the 26 compared.
    EXPECT_EQ(help->get("TEXT").text().substr(0, 26), "My own words. \r\n\r\nMove the");
    EXPECT_TRUE(built_help("PLVHLP.DBF") == dbf);
    EXPECT_TRUE(built_help("PLVHLP.DBT") == dbt);
    // Topic texts live in the memo file, so this is the file that must differ from the built one
    // after the edit.
    EXPECT_FALSE(read_file("PLVHLP.DBT") == dbt);
}

TEST_F(StartupSafety, AHelpMemoFileWithoutItsTableIsKeptAsideBeforeTheCopy) {
    write_file("PLVHLP.DBT", "help texts whose table was lost");
    EXPECT_TRUE(start());
    // Copying straight over PLVHLP.DBT would destroy these texts, so the file must have been
    // renamed before the copy landed.
    EXPECT_EQ(read_file("PLVHLP01.DBT"), "help texts whose table was lost");
    EXPECT_TRUE(read_file("PLVHLP.DBT") == built_help("PLVHLP.DBT"));
    EXPECT_EQ(rt::runtime().areas.alias(2), "PLVHLP");
}

TEST_F(StartupSafety, ADamagedSettingsTableIsKeptAsideAndMadeAnew) {
    const std::string damaged = "PLAVIK.INI, damaged beyond reading";
    write_file("PLAVIK.INI", damaged);
    EXPECT_TRUE(start());
    const std::string says = "PLAVIK.INI was damaged: kept as PLAVIK01.INI, defaults set.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(read_file("PLAVIK01.INI"), damaged);
    rt::Table* settings = rt::runtime().areas.area(3);
    // Stops the test here if no settings table is open, as the next line uses the pointer.
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->get("BAUD").number(), 2400);
    restart();
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
}

// Five jobs, the second and fourth with remarks; the files' bytes.
struct JobFiles {
    // The two files travel together as one value. An empty dbt stands for no memo file at all,
    // which put() turns into a deletion.
    std::string dbf, dbt;
};

// Reads a little-endian 16-bit number, low byte first: bytes 41 01 (hex) give 0x0141, or 321. The
// uint8_t casts matter because a plain char may be signed, and a byte above 7F would otherwise
// spoil the result.
unsigned u16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }
void put_u16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// Writes low byte first whatever the machine's own order: 4194304 is 0x00400000 and becomes 00 00
// 40 00. The string must already reach at + 4 bytes.
void put_u32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// The REMARKS field of record n (its memo block number), the last but ORDER.
size_t remarks_at(const std::string& dbf, long n) { return u16(dbf, 8) + size_t(n) * u16(dbf, 10) - 4 - 10; }

// Makes one good pair of jobs files, which each test copies, harms in memory and writes back with
// put() before a start.
class DamagedJobs : public StartupSafety {
protected:
    // Job 2's remark is written before job 4's, so it takes memo block 1. The table object goes
    // out of scope and the areas are closed before the bytes are read, so the strings hold the
    // finished files.
    JobFiles make_five() {
        make_jobs(5, 2);
        {
            auto t = rt::Table::open("PLAVIK.DBF");
            t->go(2);
            t->set("REMARKS", rt::Value("remarks of job 2"));
            t->go(4);
            t->set("REMARKS", rt::Value("remarks of job 4"));
        }
        rt::runtime().areas.close_all();
        return {read_file("PLAVIK.DBF"), read_file("PLAVIK.DBT")};
    }
    void put(const JobFiles& f) {
        write_file("PLAVIK.DBF", f.dbf);
        // The memo file of the case before may still be there; it has to go, or the missing-file
        // case would find it.
        if (f.dbt.empty()) std::remove((dir_ + "/PLAVIK.DBT").c_str());
        else write_file("PLAVIK.DBT", f.dbt);
    }
};

// Damage that can be put right without guessing: one message says what was
// repaired, the jobs are there, and the files on disk are as they were
// until the table is next written.
TEST_F(DamagedJobs, RepairableDamageIsRepairedAndToldInOneMessage) {
    const JobFiles good = make_five();
    // Guards remarks_at(): it counts back from the end of record 2 over ORDER (4 bytes) and
    // REMARKS (10). If the field order or widths change, this fails before the cases overwrite the
    // wrong bytes.
    ASSERT_EQ(good.dbf.substr(remarks_at(good.dbf, 2), 10), "         1") << "the layout";
    struct Case {
        const char* name;
        // Applied to a fresh copy of the good files for each case, so harm does not add up from
        // one case to the next.
        std::function<void(JobFiles&)> harm;
        std::string says;
        std::string job2, job4;   // their remarks after the repair
    };
    const std::vector<Case> cases = {
        {"count one past the records", [](JobFiles& f) { put_u32(f.dbf, 4, 6); }, "Jobs table repaired: job count",
         "remarks of job 2", "remarks of job 4"},
        {"next free block 0", [](JobFiles& f) { put_u32(f.dbt, 0, 0); }, "Jobs table repaired: remarks file",
         "remarks of job 2", "remarks of job 4"},
        {"next free block 4194304", [](JobFiles& f) { put_u32(f.dbt, 0, 4194304); },
         "Jobs table repaired: remarks file", "remarks of job 2", "remarks of job 4"},
        {"a memo pointer past the end",
         [](JobFiles& f) { f.dbf.replace(remarks_at(f.dbf, 2), 10, "       999"); },
         "Jobs table repaired: 1 remark lost", "", "remarks of job 4"},
        {"all at once",
         [](JobFiles& f) {
             // The joined message begins with the shorter "Repaired:". With the key prompt it is
             // 78 characters; beginning "Jobs table repaired:" it would be 89, too long for an
             // 80-column row.
             put_u32(f.dbf, 4, 7);
             put_u32(f.dbt, 0, 0);
             f.dbf.replace(remarks_at(f.dbf, 2), 10, "       999");
             f.dbf.replace(remarks_at(f.dbf, 4), 10, "      1000");
         },
         "Repaired: job count, remarks file, 2 remarks lost", "", ""},
    };
    for (const Case& c : cases) {
        JobFiles bad = good;
        c.harm(bad);
        put(bad);
        restart();
        EXPECT_TRUE(start()) << c.name;
        EXPECT_EQ(rt::rtrim(row(23)), c.says + ".  Hit any key to continue...") << c.name << "\n" << dump();
        // The first start had no key and stopped at the message. It wrote nothing back, so this
        // start meets the same damage and needs the space to get past the message.
        restart();
        keys().script(" ");
        EXPECT_TRUE(start()) << c.name;   // then the introduction waits for a key, as with any jobs
        EXPECT_EQ(rt::rtrim(row(23)), "Hit any key to continue...") << c.name << "\n" << dump();
        // The count comes from the records present, not from the header, which says 6 or 7 in some
        // cases.
        EXPECT_EQ(globals().M_MAXREC, 5) << c.name;
        EXPECT_EQ(globals().M_MARKED, 2) << c.name;
        rt::Table& jobs = *rt::runtime().areas.area(1);
        jobs.go(2);
        EXPECT_EQ(jobs.get("REMARKS").text(), c.job2) << c.name;
        jobs.go(4);
        EXPECT_EQ(jobs.get("REMARKS").text(), c.job4) << c.name;
        rt::runtime().areas.close_all();
        // Starting, moving through the records and closing must write nothing; the repair lives in
        // memory only.
        EXPECT_EQ(read_file("PLAVIK.DBF"), bad.dbf) << c.name;
        EXPECT_EQ(read_file("PLAVIK.DBT"), bad.dbt) << c.name;
    }
}

// Damage that cannot be put right keeps both files aside under one new
// number, and the program starts as on a first run.
TEST_F(DamagedJobs, UnrepairableDamageIsKeptAsideAndTheFirstRunFollows) {
    const JobFiles good = make_five();
    struct Case {
        const char* name;
        std::function<void(JobFiles&)> harm;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"header length 0", [](JobFiles& f) { put_u16(f.dbf, 8, 0); }, "kept as PLAVIK01.DBF/.DBT"},
        {"record length 1", [](JobFiles& f) { put_u16(f.dbf, 10, 1); }, "kept as PLAVIK01.DBF/.DBT"},
        {"not a table at all", [](JobFiles& f) { f.dbf = "not a table"; }, "kept as PLAVIK01.DBF/.DBT"},
        {"memo file truncated", [](JobFiles& f) { f.dbt.resize(100); }, "kept as PLAVIK01.DBF/.DBT"},
        {"memo file missing", [](JobFiles& f) { f.dbt.clear(); }, "kept as PLAVIK01.DBF"},
    };
    // Each case starts twice on the same damage: once with a key, to see the first run and the
    // kept files, and once without, to read the message itself.
    for (const Case& c : cases) {
        JobFiles bad = good;
        c.harm(bad);
        put(bad);
        restart();
        keys().script(" ");
        EXPECT_TRUE(start()) << c.name;
        EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << c.name << "\n" << dump();
        EXPECT_EQ(globals().M_MAXREC, 0) << c.name;
        rt::runtime().areas.close_all();
        EXPECT_EQ(read_file("PLAVIK01.DBF"), bad.dbf) << c.name;
        if (bad.dbt.empty()) {
            EXPECT_FALSE(rt::file_exists("PLAVIK01.DBT")) << c.name;
        } else {
            EXPECT_EQ(read_file("PLAVIK01.DBT"), bad.dbt) << c.name;
        }
        EXPECT_EQ(rt::Table::open("PLAVIK.DBF")->reccount(), 0) << c.name;
        // The message before the question.
        restart();
        // Puts the harm back over the new empty table and clears the kept pair, so that number 01
        // is free again and the message can name it.
        put(bad);
        std::remove((dir_ + "/PLAVIK01.DBF").c_str());
        std::remove((dir_ + "/PLAVIK01.DBT").c_str());
        EXPECT_TRUE(start()) << c.name;
        EXPECT_EQ(rt::rtrim(row(23)), "Jobs table damaged: " + c.says + ".  Hit any key to continue...")
            << c.name << "\n" << dump();
        rt::runtime().areas.close_all();
        std::remove((dir_ + "/PLAVIK01.DBF").c_str());
        std::remove((dir_ + "/PLAVIK01.DBT").c_str());
    }
    // An earlier table kept aside keeps its number: the next free one is taken.
    put(JobFiles{"not a table", good.dbt});
    // Only the memo half of number 01 is taken, yet both files must move to 02: a pair is kept
    // under one number that is free for both.
    write_file("PLAVIK01.DBT", "taken");
    restart();
    EXPECT_TRUE(start());
    EXPECT_EQ(rt::rtrim(row(23)), "Jobs table damaged: kept as PLAVIK02.DBF/.DBT.  Hit any key to continue...");
    EXPECT_EQ(read_file("PLAVIK01.DBT"), "taken");
    EXPECT_EQ(read_file("PLAVIK02.DBT"), good.dbt);
}

// With the registry named on the command line the import runs at once
// after the message, into the new table.
TEST_F(DamagedJobs, AfterTheDamageTheRegistryCanBeImportedAgain) {
    const JobFiles good = make_five();
    JobFiles bad = good;
    // A header length of 0 is among the damage that cannot be repaired, so the import goes into a
    // new, empty table.
    put_u16(bad.dbf, 8, 0);
    put(bad);
    std::filesystem::copy_file(std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt", dir_ + "/wao.txt");
    restart();
    keys().script(" ");
    start({"wao.txt"});
    // More than the five old jobs shows that the count comes from the imported registry.
    EXPECT_GT(globals().M_MAXREC, 5) << dump();
    rt::runtime().areas.close_all();
    EXPECT_EQ(rt::Table::open("PLAVIK.DBF")->reccount(), globals().M_MAXREC);
    EXPECT_EQ(read_file("PLAVIK01.DBF"), bad.dbf);
}

// A settings table whose count runs past its record keeps the record; one
// that lost its record is kept aside and made anew.
TEST_F(StartupSafety, ASettingsTableRepairedKeepsItsRecordOrIsMadeAnew) {
    create_settings();
    {
        auto t = rt::Table::open("PLAVIK.INI");
        // 9600 differs from the default of 2400, so the value read later tells a kept record from
        // one made anew.
        t->set("BAUD", rt::Value(9600));
    }
    std::string ini = read_file("PLAVIK.INI");
    ini[4] = 2;   // two records counted, one there
    write_file("PLAVIK.INI", ini);
    keys().script("N");
    EXPECT_TRUE(start());
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
    EXPECT_EQ(rt::runtime().areas.area(3)->get("BAUD").number(), 9600);
    EXPECT_FALSE(rt::file_exists("PLAVIK01.INI"));
    rt::runtime().areas.close_all();

    // Cuts the file at the header length stored in bytes 8 and 9. The header still counts two
    // records but none is left, so there is nothing to keep and the defaults come back.
    ini.resize(size_t(uint8_t(ini[8]) | uint8_t(ini[9]) << 8));   // the record cut away
    write_file("PLAVIK.INI", ini);
    restart();
    EXPECT_TRUE(start());
    const std::string says = "PLAVIK.INI was damaged: kept as PLAVIK01.INI, defaults set.";
    EXPECT_EQ(row(23).substr(0, says.size()), says) << dump();
    EXPECT_EQ(read_file("PLAVIK01.INI"), ini);
    EXPECT_EQ(rt::runtime().areas.area(3)->get("BAUD").number(), 2400);
}

TEST_F(StartupSafety, TwoTablesDifferingOnlyInCaseGiveTheJobsAndTheDatesOfOnePair) {
    namespace fs = std::filesystem;
    make_jobs(3, 0);   // the lower-case pair: 3 jobs, stamps of 2001
    rt::runtime().areas.close_all();
    // Stamps are set after the areas are closed, since a later write would change them; renaming a
    // file leaves its modification time alone.
    set_stamp("PLAVIK.DBT", 2001, 6, 1);
    set_stamp("PLAVIK.DBF", 2001, 6, 2);
    // make_jobs() works under the upper-case names, so the first pair waits as b.* until the
    // second is made, then takes the lower-case names.
    fs::rename("PLAVIK.DBF", "b.dbf");
    fs::rename("PLAVIK.DBT", "b.dbt");
    make_jobs(2, 0);   // the upper-case pair: 2 jobs, stamps of 1993
    rt::runtime().areas.close_all();
    set_stamp("PLAVIK.DBT", 1993, 3, 5);
    set_stamp("PLAVIK.DBF", 1993, 3, 8);
    fs::rename("b.dbf", "plavik.dbf");
    fs::rename("b.dbt", "plavik.dbt");
    restart();
    EXPECT_TRUE(start());
    // Two jobs and both 1993 dates belong to the upper-case pair. The four stamps all differ, so a
    // count from one pair with a date from the other would show; M_RDATE follows the memo file and
    // M_CDATE the table.
    EXPECT_EQ(globals().M_MAXREC, 2);
    EXPECT_EQ(globals().M_RDATE, rt::Date::from_ymd(1993, 3, 5));
    EXPECT_EQ(globals().M_CDATE, rt::Date::from_ymd(1993, 3, 8));
}

}  // namespace
}  // namespace plavik::test
