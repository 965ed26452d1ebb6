// Saving, loading and deleting subset files through their screens, run
// headless with scripted keys.
#include "subset/subset_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "subset/criterion_helpers.h"
#include "subset/subset_format.h"
#include "subset/subset_fixture.h"
#include "support/crash_points.h"
#include "support/small_disk.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

using namespace std::string_literals;
using rt::Date;
using rt::Value;

// The bytes a save of the single condition grade1>9 must give, also written out below as a file
// that loads. The s suffix matters: the text holds zero bytes, and a plain C string would end at
// the first of them.
const std::string GRADE_FILE = "\x08\x00"s + "grade1>9" + "\x01\x00\x03\x00\x01\x00N\x00\x09\x00\x00\x00"s;

// Fixture for the subset file screens. A test lists its keys with run(), which does nothing by
// itself, then calls save() or load() to work through them. Both return true when the keys ran out
// with the screen still waiting, so a test can look at a question or message, and false when the
// screen finished and returned.
class SubsetFiles : public SubsetTest {
protected:
    void SetUp() override {
        SubsetTest::SetUp();
        // The scripts count on this: even a one-letter answer such as N is followed by {Enter}.
        rt::runtime().set.confirm = true;   // as the program runs
        rt::Table& t = jobs();
        for (long r = 1; r <= t.reccount(); ++r) {
            t.go(r);
            // The tests below see three records, with grades 5, 10 and 15. A limit of 7 or 9
            // therefore leaves out record 1 and passes records 2 and 3, which is where the "2 jobs
            // match" messages come from.
            t.set("GRADE1", Value(int(r) * 5));   // 5 10 15 20 25
        }
        t.go_top();
    }
    static rt::Table& jobs() { return *rt::runtime().areas.area(1); }
    void run(const std::string& typed) { keys().script(typed); }
    bool save() { return until_script_ends([] { subset_save_choice(); }); }
    bool load(const std::string& name) { return until_script_ends([&] { LOADSUB(name); }); }
    // Reads ORDER from the records by number, so those outside the filter are included. With
    // grade1>7 in force the result is {0, 1, 2}: 0 for the record that does not match, then the
    // matches counted from 1.
    std::vector<long> order() {
        std::vector<long> out;
        rt::Table& t = jobs();
        const long keep = t.recno();
        const int f = t.field_index("ORDER");
        for (long r = 1; r <= t.reccount(); ++r) {
            t.go(r);
            out.push_back(long(t.get(f).number()));
        }
        // The loop moves the record pointer, and a test checks recno() after calling this, so the
        // pointer is put back.
        t.go(keep);
        return out;
    }
    // A criterion applied, as it stands before a load.
    void in_force(const std::vector<CritItem>& items) {
        build(items);
        apply_criterion_quiet();
    }
};

TEST_F(SubsetFiles, SaveWritesTheFileAndItsTextDump) {
    build({cond(kind::GRADE1, 1, Value(9))});
    // The first Enter accepts the Y already in the question, the second ends the name; .SUB is
    // added by the dialog.
    run("{Enter}GRADE{Enter}");
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file("GRADE.SUB"), GRADE_FILE);
    EXPECT_EQ(read_file("PLAVIK.TXT"),
              "\r\nm_filt=grade1>9\r\nm_highest=          1\r\nm_type= N\r\nword1[1]=          3"
              "\r\nword2[1]=          1\r\nword3[1]=          9\r\nword4[1]=          0");
    // The console flag must be on again after the dump, and yet none of the dump may have reached
    // the screen.
    EXPECT_TRUE(rt::runtime().set.console);
    EXPECT_EQ(dump().find("m_filt"), std::string::npos) << "the dump stays off the screen";
}

TEST_F(SubsetFiles, TheSaveDialog) {
    build({cond(kind::GRADE1, 1, Value(9))});
    // The script stops at the name field, so the dialog is still up for the checks below.
    run("{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(row(1), "\xda" + std::string(78, '\xc4') + "\xbf");
    EXPECT_EQ(row(2), "\xb3" + PADR("Find all the jobs where the lowest grade is greater than 9.", 78) + "\xb3");
    EXPECT_EQ(row(3), "\xc0" + std::string(78, '\xc4') + "\xd9");
    EXPECT_EQ(at(5, 0, 28), "Save this condition (Y/N)? Y");
    EXPECT_EQ(at(5, 30, 5), "Name?");
    EXPECT_EQ(at(5, 36, 8), std::string(8, ' '));
    EXPECT_EQ(at(5, 50, 27), "(Use AUTOEXEC to auto-load)");
    // With autoexec.sub there is no hint.
    write_file("autoexec.sub", GRADE_FILE);
    run("{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(at(5, 50, 27), std::string(27, ' '));
    // Esc in the first question leaves it at Yes: the name is asked.
    run("{Esc}");
    EXPECT_TRUE(save());
    EXPECT_EQ(at(5, 30, 5), "Name?");
    // No: nothing is saved; nor with Esc in the name field.
    run("N{Enter}");
    EXPECT_FALSE(save());
    run("{Enter}LATER{Esc}");
    EXPECT_FALSE(save());
    // The one file counted is the autoexec.sub written above; LATER was dropped with Esc.
    EXPECT_EQ(rt::directory("*.SUB").size(), 1u);
    EXPECT_FALSE(rt::file_exists("PLAVIK.TXT"));
}

TEST_F(SubsetFiles, AFileThatCannotBeWrittenIsReported) {
    build({cond(kind::GRADE1, 1, Value(9))});
    // A directory under the file's name makes the write fail even for root, whom permission bits
    // would not stop. It also counts as an existing file, so the script needs the Y for the
    // overwrite question.
    ASSERT_EQ(mkdir((dir() + "/DIR.SUB").c_str(), 0755), 0);
    run("{Enter}DIR{Enter}Y{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(rt::rtrim(row(23)), "Cannot write DIR.SUB - nothing saved.  Hit any key to continue...") << dump();
    EXPECT_FALSE(rt::file_exists("PLAVIK.TXT")) << "no dump of a criterion not saved";
}

// A dump that cannot be written leaves the subset file saved and the
// program running: one message, then back to the menu.
TEST_F(SubsetFiles, ADumpThatCannotBeWrittenLeavesTheSaveStanding) {
    build({cond(kind::GRADE1, 1, Value(9))});
    ASSERT_EQ(mkdir((dir() + "/PLAVIK.TXT").c_str(), 0755), 0);
    run("{Enter}GRADE{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(rt::rtrim(row(23)), "Cannot write PLAVIK.TXT - the subset file was saved.  Hit any key to continue...")
        << dump();
    EXPECT_EQ(read_file("GRADE.SUB"), GRADE_FILE);
    // GRADE.SUB exists from the first save, hence the Y. The blank at the end is the key that
    // answers the message, after which the dialog returns.
    run("{Enter}GRADE{Enter}Y{Enter} ");
    EXPECT_FALSE(save()) << "the dialog ends after the message";
    EXPECT_EQ(read_file("GRADE.SUB"), GRADE_FILE);
}

// On a full disk a file is written whole or not at all: the file it would
// replace stays as it was, and a dump that did not fit is told of.
TEST_F(SubsetFiles, AFullDiskLeavesEveryFileWholeAndIsTold) {
    const std::string where = dir() + "/small";
    SmallDisk disk(where, 64);
    ASSERT_TRUE(disk.available()) << disk.why_not();
    // The dialog writes to the current directory, while read_file and write_file take names below
    // dir(). That is why the same files are called small/... in the checks.
    ASSERT_EQ(chdir(where.c_str()), 0);
    write_file("small/PLAVIK.TXT", "the dump of an earlier save");
    write_file("small/OLD.SUB", GRADE_FILE);
    // The disk filled, then one page (4 KB) given back: room for one small file.
    {
        const int fd = ::open("FILLER", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::string page(4096, 'x');
        off_t size = 0;
        // Adds up what was really written, short writes included, until a write fails. errno is
        // checked straight after, before another call can change it.
        for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;) size += n;
        ASSERT_EQ(errno, ENOSPC);
        ASSERT_EQ(::ftruncate(fd, size - 4096), 0);
        ::close(fd);
    }
    build({cond(kind::GRADE1, 1, Value(9))});
    run("{Enter}NEW{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(rt::rtrim(row(23)), "Cannot write PLAVIK.TXT - the subset file was saved.  Hit any key to continue...")
        << dump();
    // The new subset file took the one free page, small as it is, so the dump found no room and
    // its earlier text stays.
    EXPECT_EQ(read_file("small/NEW.SUB"), GRADE_FILE);
    EXPECT_EQ(read_file("small/PLAVIK.TXT"), "the dump of an earlier save");
    // Now no room at all: the subset file it would replace stays whole.
    build({cond(kind::GRADE1, 2, Value(7))});
    run("{Enter}OLD{Enter}Y{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(rt::rtrim(row(23)), "Cannot write OLD.SUB - nothing saved.  Hit any key to continue...") << dump();
    // The criterion being saved differs from the one in GRADE_FILE, so equal bytes prove that the
    // old file was not replaced.
    EXPECT_EQ(read_file("small/OLD.SUB"), GRADE_FILE);
    EXPECT_EQ(read_file("small/PLAVIK.TXT"), "the dump of an earlier save");
    // A half-written helper file from one of the failed saves would show up here under another
    // name.
    for (const auto& e : rt::directory("*"))
        EXPECT_TRUE(e.name == "FILLER" || e.name == "PLAVIK.TXT" || e.name == "OLD.SUB" || e.name == "NEW.SUB")
            << "left behind: " << e.name;
    // Steps out of the small disk before the disk object is destroyed at the end of the test.
    ASSERT_EQ(chdir(dir().c_str()), 0);
}

// A save killed at any moment (no clean-up of any kind) leaves the subset
// file and its dump each as they were or as the save made them, never cut.
TEST_F(SubsetFiles, ASaveKilledAtAnyMomentLeavesEachFileOldOrNewAndWhole) {
    write_file("OLD.SUB", GRADE_FILE);
    write_file("PLAVIK.TXT", "the dump of an earlier save");
    build({cond(kind::GRADE1, 2, Value(7))});
    run("{Enter}OLD{Enter}Y{Enter}");
    // This first save runs to its end undisturbed and supplies the new contents that the killed
    // saves are compared with.
    ASSERT_FALSE(save());   // the script ends with the save done
    const std::string new_sub = read_file("OLD.SUB"), new_dump = read_file("PLAVIK.TXT");
    // If old and new were the same, the checks in the loop could not tell a finished save from one
    // that never began.
    ASSERT_NE(new_sub, GRADE_FILE);
    int killed = 0;
    // 22 delays, from 100 to 6400 microseconds in steps of 300, so that the kill falls at
    // different points of the work.
    for (long micros = 100; micros <= 6400; micros += 300) {
        // An earlier round may have left the new contents behind, so both files are set back to
        // the old ones.
        write_file("OLD.SUB", GRADE_FILE);
        write_file("PLAVIK.TXT", "the dump of an earlier save");
        killed += killed_after(micros, [&] {
            // The saves repeat without end, so the work cannot finish before a long delay is over.
            // The script is used up by a save and has to be given again.
            for (;;) {
                run("{Enter}OLD{Enter}Y{Enter}");
                save();
            }
        });
        const std::string sub = read_file("OLD.SUB"), txt = read_file("PLAVIK.TXT");
        EXPECT_TRUE(sub == GRADE_FILE || sub == new_sub) << micros << " us: " << sub.size() << " bytes";
        EXPECT_TRUE(txt == "the dump of an earlier save" || txt == new_dump) << micros << " us: " << txt.size();
    }
    // Without a single kill the loop would have proved nothing.
    EXPECT_GT(killed, 0);
}

TEST_F(SubsetFiles, EmptyListIsFourBytesAndLoadsAsNoFilter) {
    build({});
    run("{Enter}EMPTY{Enter}");
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file("EMPTY.SUB"), "\0\0\0\0"s);
    in_force({cond(kind::MARKED, 1, Value(""))});
    ASSERT_EQ(jobs().filter(), "marked");
    // The key answers the message that ends a load. With it load() returns false; without it the
    // message is still on the screen and load() returns true.
    run("x");
    EXPECT_FALSE(load("EMPTY.SUB"));
    EXPECT_EQ(jobs().filter(), "");
    EXPECT_EQ(globals().M_SENTENCE, "");
    EXPECT_EQ(globals().M_HIGHEST, 0);
    EXPECT_EQ(*globals().M_SELECTED, 3);
    EXPECT_EQ(order(), (std::vector<long>{1, 2, 3}));
}

TEST_F(SubsetFiles, EveryKindSurvivesSaveAndLoad) {
    // Both kinds of quote, brackets and bytes above 0x7f: characters that could end a text too
    // early in the filter expression or be changed on the way through the file.
    const std::string odd = word17("A'B\"C[$]\x80\xe9\xff");
    const std::vector<CritItem> items = {
        cond(kind::MARKED, 2, Value("")),
        cond(kind::MGMT, 1, Value(""), 1),
        paren(kind::LPAREN, 2),
        cond(kind::GRADE1, 1, Value(4)),
        cond(kind::GRADE2, 2, Value(99), 4),
        cond(kind::NO_JOBS, 3, Value(1), 3),
        paren(kind::RPAREN),
        cond(kind::DATE1, 1, Value(crit_relative_date(-5)), 2),
        cond(kind::DATE2, 3, Value(crit_relative_date(39)), 2),
        cond(kind::DATE1, 2, Value(Date::from_ymd(1993, 4, 30)), 2),
        cond(kind::DATE2, 1, Value(Date::from_ymd(2027, 1, 15)), 2),
        cond(kind::TITLE, 1, Value(odd), 2),
        cond(kind::AREA, 2, Value(word17("DENVER")), 1),
        cond(kind::AGENCY, 1, Value(word17(" GEOLOGICAL")), 2),
        cond(kind::ANNOUNCE, 2, Value(word17("DEN-26")), 1),
        cond(kind::CONTACT, 1, Value(word17("SMITH")), 2),
        cond(kind::PHONE, 2, Value(word17("(303)")), 1),
        cond(kind::REMARKS, 1, Value(word17("TRAVEL")), 2),
    };
    build(items);
    ASSERT_TRUE(criterion_valid()) << globals().M_FILT;
    // Copies, because the criterion put in force further down overwrites the globals.
    const std::string sentence = globals().M_SENTENCE, filt = globals().M_FILT;
    run("{Enter}ALL{Enter}");
    EXPECT_FALSE(save());
    // The file is decoded directly as well, so that a mistake in saving cannot be hidden by a
    // matching one in loading.
    const SubRead stored = decode_subfile(read_file("ALL.SUB"));
    ASSERT_TRUE(stored.file) << stored.error;
    EXPECT_EQ(stored.file->items, items);
    EXPECT_EQ(stored.file->filt, filt);

    // A different criterion is in force before the load, so values left over from the build above
    // cannot pass for loaded ones.
    in_force({cond(kind::MARKED, 1, Value(""))});
    run("x");
    EXPECT_FALSE(load("ALL.SUB"));
    EXPECT_EQ(globals().M_SENTENCE, sentence);
    EXPECT_EQ(globals().M_FILT, filt);
    EXPECT_EQ(jobs().filter(), filt);
    EXPECT_EQ(globals().M_HIGHEST, int(items.size()));
    EXPECT_EQ(globals().M_CURRENT, int(items.size()));
    EXPECT_EQ(globals().M_PARENS, 0);
    // The word arrays count from 1, the vector from 0.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(globals().WORD3(i + 1), items[i].value) << i;
}

TEST_F(SubsetFiles, LoadingShowsTheSentenceAndNumbersFromTheFirstMatch) {
    write_file("OVER.SUB", encode_subfile(SubFile{"", {cond(kind::GRADE1, 1, Value(7))}}));
    // Starts on record 3, so that recno() being 2 at the end shows that the load moved to the
    // first match.
    jobs().go(3);
    EXPECT_TRUE(load("OVER.SUB"));
    EXPECT_EQ(row(14), PADR("You have loaded the following selection criterion:", 80));
    EXPECT_EQ(cells(14, INV), std::string(80, '#'));
    EXPECT_EQ(rt::rtrim(row(15)), "Find all the jobs where the lowest grade is greater than 7.");
    EXPECT_EQ(cells(15, NORM), std::string(80, '#'));
    EXPECT_EQ(rt::rtrim(row(23)), "2 jobs match the selected criterion.  Hit any key to continue...");
    EXPECT_EQ(order(), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(jobs().recno(), 2);
}

TEST_F(SubsetFiles, TheStoredExpressionIsIgnored) {
    // The stored text could not work as a filter. The load builds "marked" from the items instead.
    write_file("ODD.SUB", encode_subfile(SubFile{"garbage((", {cond(kind::MARKED, 1, Value(""))}}));
    run("x");
    EXPECT_FALSE(load("ODD.SUB"));
    EXPECT_EQ(globals().M_FILT, "marked");
    EXPECT_EQ(*globals().M_SELECTED, 1);
}

TEST_F(SubsetFiles, IllegalSyntaxKeepsTheCriterionInForce) {
    in_force({title("NUMBER 2")});
    // A copy taken before the load, to compare the globals with afterwards.
    const Criterion before = criterion();
    const std::string filter = jobs().filter();
    // The second condition has no connector to the first, which is what makes the list illegal
    // although the file itself is sound.
    write_file("BAD.SUB", encode_subfile(SubFile{"", {cond(kind::MARKED, 1, Value("")), cond(kind::MGMT, 1, Value(""))}}));
    EXPECT_TRUE(load("BAD.SUB"));
    EXPECT_EQ(rt::rtrim(row(23)), "Illegal syntax - criterion not loaded.  Hit any key to continue...");
    expect_same_list(before);
    EXPECT_EQ(jobs().filter(), filter);
    EXPECT_EQ(*globals().M_SELECTED, 1);
}

TEST_F(SubsetFiles, DamagedFilesKeepTheCriterionInForce) {
    struct Case { std::string name, bytes, message; };
    // File name, contents and the message expected. SHORT.SUB is the good file cut after 15 of its
    // 22 bytes; the 0x33 in MANY.SUB is 51, one more than the limit of 50.
    const std::vector<Case> cases = {
        {"SHORT.SUB", GRADE_FILE.substr(0, 15), "SHORT.SUB damaged (ends too soon) - not loaded"},
        {"MANY.SUB", "\0\0\x33\0"s, "MANY.SUB damaged (over 50 items) - not loaded"},
        {"FEW.SUB", "\0\0\xff\xff"s, "FEW.SUB damaged (a negative count) - not loaded"},
        {"KIND.SUB", "\0\0\x01\0\x14\0\x01\0N\0\x09\0\0\0"s, "KIND.SUB damaged (bad condition) - not loaded"},
        {"TAG.SUB", "\0\0\x01\0\x03\0\x01\0C\0\x01\0" "9\0\0"s, "TAG.SUB damaged (bad value type) - not loaded"},
        {"LONG.SUB", "\0\0\x01\0\x08\0\x01\0C\0\x11\0" "ABC"s, "LONG.SUB damaged (ends too soon) - not loaded"},
    };
    in_force({title("NUMBER 2")});
    const Criterion before = criterion();
    const std::string filter = jobs().filter();
    // The criterion is put in force once, before the loop, so damage done by one failed load would
    // also show in the rounds after it.
    for (const Case& c : cases) {
        write_file(c.name, c.bytes);
        EXPECT_TRUE(load(c.name)) << c.name;
        EXPECT_EQ(rt::rtrim(row(23)), c.message + ".  Hit any key to continue...");
        expect_same_list(before);
        EXPECT_EQ(jobs().filter(), filter);
    }
    EXPECT_TRUE(load("MISSING.SUB"));
    EXPECT_EQ(rt::rtrim(row(23)), "Cannot read MISSING.SUB - criterion not loaded.  Hit any key to continue...");
    expect_same_list(before);
}

TEST_F(SubsetFiles, OverwriteStartsAtNoAndNoGoesBackWithTheNameKept) {
    build({cond(kind::GRADE1, 1, Value(9))});
    // Not a valid subset file: that the name exists is enough for the question.
    write_file("MINE.SUB", "old");
    run("{Enter}MINE{Enter}");
    EXPECT_TRUE(save());
    EXPECT_EQ(at(6, 0, 65), "That subset file already exists -- shall we overwrite it (Y/N)? N");
    // The first of the two Enters ends the name, the second accepts the N, and the dialog starts
    // again at its first question.
    run("{Enter}MINE{Enter*2}");
    EXPECT_TRUE(save());
    EXPECT_EQ(read_file("MINE.SUB"), "old");
    EXPECT_EQ(at(5, 0, 28), "Save this condition (Y/N)? Y");
    // The name typed before is still in its field: Enter twice and Y save over it.
    run("{Enter}MINE{Enter*4}Y{Enter}");
    // The four Enters end the name, accept the N, accept the Y of the first question and keep the
    // name in its field; then Y overwrites.
    EXPECT_FALSE(save());
    EXPECT_EQ(read_file("MINE.SUB"), GRADE_FILE);
}

TEST_F(SubsetFiles, BadNamesAreRefusedAndNothingIsWritten) {
    build({cond(kind::GRADE1, 1, Value(9))});
    struct Case { std::string typed, message; };
    const std::vector<Case> cases = {
        {"A.B", "A subset name has no blanks, / or . in it"},
        {"../X", "A subset name has no blanks, / or . in it"},
        {"A B", "A subset name has no blanks, / or . in it"},
        {"", "Please type a name for the subset file"},
    };
    for (const Case& c : cases) {
        run(std::string("{Enter}") + c.typed + "{Enter}");
        EXPECT_TRUE(save()) << c.typed;
        EXPECT_EQ(rt::rtrim(row(23)), c.message + ".  Hit any key to continue...") << c.typed;
    }
    EXPECT_TRUE(rt::directory("*").size() <= 3u);   // the tables only
    EXPECT_TRUE(rt::directory("*.SUB").empty());
    EXPECT_FALSE(rt::file_exists("PLAVIK.TXT"));
    // After the message the first question comes back.
    run("{Enter}A.B{Enter}x");
    EXPECT_TRUE(save());
    EXPECT_EQ(at(5, 0, 28), "Save this condition (Y/N)? Y");
    // The refused name is still in the eight-character field, ready to be corrected.
    EXPECT_EQ(at(5, 36, 8), "A.B     ");
}

TEST_F(SubsetFiles, DeleteAsksAndSays) {
    write_file("GONE.SUB", GRADE_FILE);
    // This Enter picks the file from the list; the script then ends at the question, with nothing
    // deleted yet.
    run("{Enter}");
    EXPECT_TRUE(until_script_ends([] { subset_delete_choice(); }));
    EXPECT_EQ(rt::rtrim(row(23)), "Delete GONE.SUB (Y/N)?  Y");
    EXPECT_TRUE(rt::file_exists("GONE.SUB"));
    run("{Enter}N{Enter}");
    EXPECT_FALSE(until_script_ends([] { subset_delete_choice(); }));
    EXPECT_TRUE(rt::file_exists("GONE.SUB"));
    // One Enter for the list and one for the Y that the question starts with.
    run("{Enter*2}");
    EXPECT_TRUE(until_script_ends([] { subset_delete_choice(); }));
    EXPECT_EQ(rt::rtrim(row(23)), "GONE.SUB deleted.  Hit any key to continue...");
    EXPECT_FALSE(rt::file_exists("GONE.SUB"));
    // No subset files left.
    EXPECT_TRUE(until_script_ends([] { subset_delete_choice(); }));
    // Reached without a key, since with no files there is no list to pick from.
    EXPECT_EQ(rt::rtrim(row(23)), "Sorry, no selection criterion have been saved.  Hit any key to continue...");
}

TEST_F(SubsetFiles, LoadPicksFromTheList) {
    write_file("GRADE.SUB", GRADE_FILE);
    run("{Enter}");
    EXPECT_TRUE(until_script_ends([] { subset_load_choice(); }));
    EXPECT_EQ(globals().M_FILT, "grade1>9");
    EXPECT_EQ(rt::rtrim(row(23)), "2 jobs match the selected criterion.  Hit any key to continue...");
    // Esc in the list loads nothing.
    crit_clear();
    // The criterion was cleared just before, so an empty M_FILT afterwards shows that Esc loaded
    // nothing.
    run("{Esc}");
    EXPECT_FALSE(until_script_ends([] { subset_load_choice(); }));
    EXPECT_EQ(globals().M_FILT, "");
}

}  // namespace
}  // namespace plavik::test
