// Low-level files: names without regard to case, handles, wildcard
// listings and date stamps.
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/io/files.h"
#include "support/small_disk.h"
#include "support/temp_dir.h"

namespace {

// The tests name files relative to the temporary directory, which is the current one, and use dir_
// where a full path is wanted. stamp and local_mtime both work in local time, so a stamp reads
// back the same in whatever time zone the tests run.
class FilesTest : public plavik::test::TempDirTest {
protected:
    // Sets a file's modification time to a local date and time.
    static void stamp(const std::string& name, int y, int mo, int d, int h, int mi, int s) {
        std::tm tm{};
        // tm counts years from 1900 and months from 0: March 1993 is stored as 93 and 2.
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        tm.tm_sec = s;
        // Lets mktime find out whether summer time held on that date. A fixed 0 would shift summer
        // stamps by an hour in zones that have it.
        tm.tm_isdst = -1;
        timespec t[2];
        // utimensat takes the access time first and the modification time second; both get the
        // same whole second.
        t[0].tv_sec = t[1].tv_sec = mktime(&tm);
        t[0].tv_nsec = t[1].tv_nsec = 0;
        ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), t, 0), 0);
    }
    static std::tm local_mtime(const std::string& name) {
        struct stat st;
        EXPECT_EQ(stat(name.c_str(), &st), 0);
        std::tm tm{};
        localtime_r(&st.st_mtime, &tm);
        return tm;
    }
};

TEST_F(FilesTest, NamesMatchWithoutRegardToCaseDirectoriesIncluded) {
    ASSERT_EQ(mkdir("Data", 0755), 0);
    put("Data/WAO.txt", "registry");
    EXPECT_EQ(rt::resolve_name("data/wao.TXT"), "Data/WAO.txt");
    EXPECT_EQ(rt::resolve_name(dir_ + "/DATA/Wao.Txt"), dir_ + "/Data/WAO.txt");
    EXPECT_TRUE(rt::file_exists("DATA/WAO.TXT"));
    EXPECT_FALSE(rt::file_exists("DATA/WAO.TX"));
    // A name that matches nothing comes back as given (directory part resolved).
    EXPECT_EQ(rt::resolve_name("data/NEW.SUB"), "Data/NEW.SUB");

    int h = rt::file_open("data/wao.txt");
    ASSERT_GT(h, 0);
    // Zeroed and longer than the 8 bytes read, so the text ends in a zero byte and can be made
    // into a string.
    char buf[16] = {};
    EXPECT_EQ(rt::file_read(h, buf, sizeof buf), 8);
    EXPECT_EQ(std::string(buf), "registry");
    // The end of the file gives 0, which is distinct from the -1 of a failed read.
    EXPECT_EQ(rt::file_read(h, buf, sizeof buf), 0);
    EXPECT_TRUE(rt::file_close(h));
}

// Capitals come before small letters in ASCII, so the order is "A.TXT", "a.TXT", "a.txt". Even a
// name spelled exactly like an existing file goes to the first of them: asking for "a.txt" opens
// "A.TXT".
TEST_F(FilesTest, NamesDifferingOnlyInCaseAllTakeTheFirstInByteOrder) {
    put("a.txt", "lower");
    put("A.TXT", "upper");
    put("a.TXT", "mixed");
    for (const char* asked : {"a.txt", "A.TXT", "a.TXT", "A.txt"}) {
        EXPECT_EQ(rt::resolve_name(asked), "A.TXT") << asked;
        const int h = rt::file_open(asked);
        char buf[8] = {};
        // The three texts are all 5 bytes long, so it is the text and not the length that tells
        // which file was opened.
        EXPECT_EQ(rt::file_read(h, buf, sizeof buf), 5);
        EXPECT_EQ(std::string(buf), "upper") << asked;
        rt::file_close(h);
    }
    // Without the spelling in capitals the first in byte order is still
    // the one taken, whatever the spelling asked for.
    put("b.txt", "lower");
    put("b.TXT", "mixed");
    for (const char* asked : {"b.txt", "B.TXT", "B.txt"}) EXPECT_EQ(rt::resolve_name(asked), "b.TXT") << asked;
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    put("Sub/x.dbf", "lower");
    put("Sub/X.DBF", "upper");
    EXPECT_EQ(rt::resolve_name("sub/x.dbf"), "Sub/X.DBF");
}

TEST_F(FilesTest, OnlyRegularFilesAreRegularFiles) {
    put("plain.txt", "x");
    ASSERT_EQ(mkfifo("pipe.txt", 0644), 0);
    ASSERT_EQ(mkdir("dir.txt", 0755), 0);
    EXPECT_TRUE(rt::is_regular_file("PLAIN.TXT"));
    EXPECT_FALSE(rt::is_regular_file("pipe.txt"));
    // A FIFO exists without being a regular file, so the two questions must not stand in for each
    // other.
    EXPECT_TRUE(rt::file_exists("pipe.txt"));
    EXPECT_FALSE(rt::is_regular_file("dir.txt"));
    EXPECT_FALSE(rt::is_regular_file("none.txt"));
}

// Only a regular file is opened, and nothing in its place holds the caller
// in open(): a FIFO with no writer, one with no reader, a directory, links.
TEST_F(FilesTest, OpenTakesOnlyRegularFilesAndNeverWaits) {
    put("plain.sub", "x");
    ASSERT_EQ(mkfifo("pipe.sub", 0644), 0);
    ASSERT_EQ(mkdir("dir.sub", 0755), 0);
    ASSERT_EQ(symlink("plain.sub", "link.sub"), 0);
    ASSERT_EQ(symlink("none.sub", "dangling.sub"), 0);
    ASSERT_EQ(symlink("dir.sub", "dirlink.sub"), 0);
    // error is the errno value expected from file_open, 0 for success. not_a_file is true when the
    // name is taken by something other than a regular file. A dangling link and a missing name
    // both give ENOENT, and only not_a_file tells them apart.
    struct Case { const char* name; int mode; int error; bool not_a_file; };
    const Case cases[] = {
        {"PLAIN.SUB", rt::FO_READ, 0, false},          {"link.sub", rt::FO_READWRITE, 0, false},
        {"pipe.sub", rt::FO_READ, ENXIO, true},        {"pipe.sub", rt::FO_WRITE, ENXIO, true},
        {"pipe.sub", rt::FO_READWRITE, ENXIO, true},   {"dir.sub", rt::FO_READ, EISDIR, true},
        {"dirlink.sub", rt::FO_READ, EISDIR, true},    {"dangling.sub", rt::FO_READ, ENOENT, true},
        {"none.sub", rt::FO_READ, ENOENT, false},
    };
    alarm(10);   // a wait in open() ends the test program instead of hanging it
    for (const Case& c : cases) {
        const int h = rt::file_open(c.name, c.mode);
        EXPECT_EQ(rt::file_error(), c.error) << c.name;
        EXPECT_EQ(h > 0, c.error == 0) << c.name;
        if (h > 0) {
            char b = 0;
            EXPECT_EQ(rt::file_read(h, &b, 1), 1) << c.name;
            rt::file_close(h);
        }
        EXPECT_EQ(rt::not_a_file(c.name), c.not_a_file) << c.name;
        std::string whole;
        // Reading a whole file follows the same rule as opening it: it succeeds just for the cases
        // with no error, and must not wait on the FIFO either.
        EXPECT_EQ(rt::file_read_whole(c.name, whole, 100), c.error == 0) << c.name;
    }
    // Creating over an existing FIFO would wait for a reader if it were opened in the blocking
    // way; a non-blocking open for writing fails with ENXIO instead.
    const int h = rt::file_create("pipe.sub");   // nothing reads the FIFO
    EXPECT_EQ(h, -1);
    EXPECT_EQ(rt::file_error(), ENXIO);
    // Cancels the pending alarm, which would otherwise end the program during some later test.
    alarm(0);
}

TEST_F(FilesTest, CreateReplacesTheFileOfAnyCaseInsteadOfAddingOne) {
    put("plavik.sub", "old contents");
    int h = rt::file_create("PLAVIK.SUB");
    ASSERT_GT(h, 0);
    EXPECT_EQ(rt::file_write(h, std::string("new")), 3);
    rt::file_close(h);
    EXPECT_EQ(slurp("plavik.sub"), "new");
    // ifstream goes to the file system directly, without the matching of rt, so it finds only the
    // exact spelling. The file has kept its name in small letters, and no second one was added.
    EXPECT_FALSE(std::ifstream("PLAVIK.SUB").good());

    h = rt::file_create("FRESH.SUB");
    rt::file_close(h);
    EXPECT_TRUE(std::ifstream("FRESH.SUB").good());   // a new file keeps the program's spelling
}

TEST_F(FilesTest, HandlesReadWriteSeekAndReportErrors) {
    int h = rt::file_create("f.bin");
    ASSERT_GT(h, 0);
    EXPECT_EQ(rt::file_write(h, std::string("0123456789")), 10);
    rt::file_close(h);

    h = rt::file_open("F.BIN", rt::FO_READWRITE);
    ASSERT_GT(h, 0);
    // The position moves on with each call: "xy" replaces "45" at 4, one byte back from the end is
    // 9, reading it leads to 10, and 3 back from there is 7.
    EXPECT_EQ(rt::file_seek(h, 4), 4);
    EXPECT_EQ(rt::file_write(h, std::string("xy")), 2);
    EXPECT_EQ(rt::file_seek(h, -1, rt::FS_END), 9);
    char c = 0;
    EXPECT_EQ(rt::file_read(h, &c, 1), 1);
    EXPECT_EQ(c, '9');
    EXPECT_EQ(rt::file_seek(h, -3, rt::FS_RELATIVE), 7);
    EXPECT_EQ(rt::file_error(), 0);
    EXPECT_TRUE(rt::file_close(h));
    EXPECT_EQ(slurp("f.bin"), "0123xy6789");

    EXPECT_EQ(rt::file_open("missing.txt"), -1);
    EXPECT_EQ(rt::file_error(), ENOENT);
    // h still holds the old number. The failed open in between took no handle, so the number has
    // not been given out again and the read has to fail with EBADF.
    EXPECT_EQ(rt::file_read(h, &c, 1), -1);   // closed handle
    EXPECT_EQ(rt::file_error(), EBADF);
    EXPECT_FALSE(rt::file_close(h));
}

TEST_F(FilesTest, AWholeFileIsReadUpToItsLimit) {
    const std::string big(20000, 'x');
    put("whole.bin", big + "tail");
    // Old contents show that the call replaces the string instead of adding to it.
    std::string out = "left over";
    EXPECT_TRUE(rt::file_read_whole("WHOLE.BIN", out, 1 << 20));
    EXPECT_EQ(out, big + "tail");
    // The file has 20004 bytes. A limit below that cuts the text and still counts as success, so
    // the result alone does not tell a caller that the file was longer.
    EXPECT_TRUE(rt::file_read_whole("whole.bin", out, 20002));
    EXPECT_EQ(out, big + "ta");
    put("empty.bin", "");
    // An empty file succeeds with an empty string, while a missing one returns false.
    EXPECT_TRUE(rt::file_read_whole("empty.bin", out, 10));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(rt::file_read_whole("missing.bin", out, 10));
    EXPECT_EQ(rt::file_error(), ENOENT);
}

// Only '*' and '?' are wildcards; a name without an extension is taken by
// "NAME.*" and "NAME."; case folds for ASCII letters only, and '?' is one
// byte, also while the caller runs in a UTF-8 locale.
TEST_F(FilesTest, WildcardsMatchWithinTheNameWithoutRegardToCase) {
    struct Case { const char* pattern; const char* name; bool match; };
    const Case cases[] = {
        {"*.txt", "WAO.TXT", true},      {"*.txt", "wao.txt.bak", false},
        {"wao?.txt", "WAO1.txt", true},  {"wao?.txt", "wao.txt", false},
        {"*.*", "README", true},         {"*.*", "a.b", true},
        {"*.", "README", true},          {"*.", "a.b", false},
        {"a*b*c", "aXXbYYc", true},      {"a*b*c", "aXXbYY", false},
        {"*", "", true},                 {"?", "", false},
        {"*.SUB", "autoexec.sub", true}, {"*.sub", "x.subs", false},
        {"wao.*", "WAO", true},          {"wao.*", "Wao.Txt", true},
        {"wao.*", "wao1", false},        {"wao.", "WAO", true},
        {"wao.", "wao.txt", false},      {"a.*", "a.b.c", true},
        {"*.*", ".profile", true},       {"*", ".hidden", true},
        {"a[1].txt", "A[1].TXT", true},  {"a[1].txt", "a1.txt", false},
        {"[ab]*", "a.txt", false},       {"x\\y", "X\\Y", true},
        {"\\*", "\\abc", true},        {"\\*", "*", false},
        {"\xe9*", "\xc9X", false},       {"?", "\xc3\xa9", false},
        {"??", "\xc3\xa9", true},
    };
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
    ASSERT_NE(utf8, locale_t(0)) << "the C.UTF-8 locale (libc-bin) is missing";
    for (const locale_t l : {locale_t(0), utf8}) {
        const locale_t before = l ? uselocale(l) : locale_t(0);
        for (const auto& c : cases)
            EXPECT_EQ(rt::wildcard_match(c.pattern, c.name), c.match)
                << c.pattern << " vs " << c.name << (l ? " in C.UTF-8" : "");
        // The former locale has to be back before freelocale, since a locale still in use must not
        // be freed.
        if (before) uselocale(before);
    }
    freelocale(utf8);
    EXPECT_TRUE(rt::has_wildcard("wao?.txt"));
    EXPECT_FALSE(rt::has_wildcard("wao.txt"));
    // The directory part keeps its last slash, so a file name can be put straight after it;
    // without a directory it is empty.
    EXPECT_EQ(rt::dir_part("data/sub/W*.TXT"), "data/sub/");
    EXPECT_EQ(rt::dir_part("W*.TXT"), "");
}

TEST_F(FilesTest, DirectoryListsMatchingFilesInTheDirectoryOrder) {
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    ASSERT_EQ(mkdir("Sub/WAO9.TXT", 0755), 0);   // a directory is never listed
    for (const char* n : {"Sub/wao1.txt", "Sub/WAO2.TXT", "Sub/wao10.txt", "Sub/other.txt", "wao3.txt"})
        put(n, "x");
    // Gives this file a size of its own, 5 bytes against 1. The stamp has to come after it,
    // because writing sets the modification time to the present.
    put("Sub/wao1.txt", "12345");
    stamp("Sub/wao1.txt", 1993, 3, 5, 14, 27, 31);

    std::vector<rt::DirEntry> got = rt::directory("sub/WAO?.TXT");
    // The directory's own order.
    std::vector<std::string> expected;
    // The order of readdir depends on the file system, so the expected list is read from the same
    // directory instead of being written down here. Of the files in it, "wao10.txt" fails because
    // '?' takes one character, and "other.txt" does not fit the pattern.
    DIR* d = opendir("Sub");
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "wao1.txt" || n == "WAO2.TXT") expected.push_back(n);
    }
    closedir(d);
    // Stops the test on a difference in length, so the loop below cannot index past the end of
    // expected.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].name, expected[i]);
    for (const auto& e : got) {
        if (e.name != "wao1.txt") continue;
        EXPECT_EQ(e.size, 5u);
        EXPECT_EQ(e.date, rt::Date::from_ymd(1993, 3, 5));
        EXPECT_EQ(e.time, "14:27:31");
    }
    // Only "wao3.txt" lies in the current directory; the files in Sub must not be counted.
    EXPECT_EQ(rt::directory("*.txt").size(), 1u);   // no directory part: the current one
    EXPECT_TRUE(rt::directory("nowhere/*.txt").empty());
}

TEST_F(FilesTest, DeleteAndRenameFindTheFileWithoutRegardToCase) {
    put("Old.Txt", "x");
    EXPECT_TRUE(rt::file_rename("OLD.TXT", "NEW.TXT"));
    EXPECT_TRUE(std::ifstream("NEW.TXT").good());
    put("other.txt", "y");
    // The target is found without regard to case too: "OTHER.TXT" is taken by "other.txt", so the
    // rename fails and leaves both files alone.
    EXPECT_FALSE(rt::file_rename("new.txt", "OTHER.TXT"));   // an existing target stays
    EXPECT_EQ(slurp("other.txt"), "y");
    EXPECT_TRUE(rt::file_delete("new.TXT"));
    EXPECT_FALSE(rt::file_exists("NEW.TXT"));
    EXPECT_FALSE(rt::file_delete("NEW.TXT"));
}

// The word holds the years since 1980 times 512, plus the month times 32, plus the day. For
// 1993-03-05 that is 13 * 512 + 3 * 32 + 5 = 6656 + 96 + 5 = 6757. A year before 1980 does not fit
// and gives 0.
TEST_F(FilesTest, GetdateGivesTheDosDateWordOfTheLocalDate) {
    struct Case { int y, m, d; uint16_t word; };
    const Case cases[] = {
        {1993, 3, 5, 6757},
        {1980, 1, 1, 33},
        {1999, 12, 31, uint16_t(19 * 512 + 12 * 32 + 31)},
        {2026, 12, 23, uint16_t(46 * 512 + 12 * 32 + 23)},
        {1975, 6, 1, 0},   // before the stamps' range
    };
    put("f.txt", "x");
    for (const auto& c : cases) {
        stamp("f.txt", c.y, c.m, c.d, 23, 30, 0);   // late evening: the local date counts
        int h = rt::file_open("F.TXT");
        EXPECT_EQ(rt::getdate(h), c.word) << c.y;
        rt::file_close(h);
    }
    // A number that is no open handle gives 0 as well, the same answer as for a date before the
    // range.
    EXPECT_EQ(rt::getdate(999), 0);
}

TEST_F(FilesTest, SetdateKeepsTheTimeOfDayAndOutlastsWritesBeforeTheClose) {
    put("PLAVIK.DBT", "memo");
    stamp("PLAVIK.DBT", 2026, 12, 23, 14, 27, 31);
    int h = rt::file_open("plavik.dbt", rt::FO_READWRITE);
    ASSERT_GT(h, 0);
    // The year counts from 1980, so 13 means 1993. Success is 0, and getdate sees the new date at
    // once, before the close.
    EXPECT_EQ(rt::setdate(h, 13, 3, 5), 0);
    EXPECT_EQ(rt::getdate(h), 6757);
    // A write moves the modification time to the present, so a date set only once before it would
    // be lost. The stamp is therefore read after the close, when the file has its final time.
    rt::file_seek(h, 0, rt::FS_END);
    EXPECT_EQ(rt::file_write(h, std::string("more")), 4);
    EXPECT_TRUE(rt::file_close(h));

    std::tm tm = local_mtime("PLAVIK.DBT");
    EXPECT_EQ(tm.tm_year + 1900, 1993);
    EXPECT_EQ(tm.tm_mon + 1, 3);
    EXPECT_EQ(tm.tm_mday, 5);
    EXPECT_EQ(tm.tm_hour, 14);
    EXPECT_EQ(tm.tm_min, 27);
    EXPECT_EQ(tm.tm_sec, 31);
    EXPECT_EQ(slurp("PLAVIK.DBT"), "memomore");
}

TEST_F(FilesTest, SetdateRefusesABadHandleAndAnImpossibleDate) {
    put("f.txt", "x");
    stamp("f.txt", 2026, 12, 23, 8, 0, 0);
    // setdate returns the error code itself, unlike the calls that return -1 and leave the code in
    // file_error.
    EXPECT_EQ(rt::setdate(12345, 13, 3, 5), EBADF);
    int h = rt::file_open("f.txt", rt::FO_READWRITE);
    EXPECT_EQ(rt::setdate(h, 13, 2, 30), EINVAL);
    EXPECT_EQ(rt::setdate(h, 13, 0, 5), EINVAL);
    EXPECT_EQ(rt::setdate(h, 13, 3, 0), EINVAL);
    EXPECT_TRUE(rt::file_close(h));
    // Read after the close, since a date that was refused must not reach the file at that point
    // either.
    std::tm tm = local_mtime("f.txt");
    EXPECT_EQ(tm.tm_year + 1900, 2026);   // unchanged
    EXPECT_EQ(tm.tm_mday, 23);
}

TEST_F(FilesTest, TheProgramDirectoryIsThatOfTheRunningExecutable) {
    namespace fs = std::filesystem;
    const std::string here = rt::program_directory();
    ASSERT_FALSE(here.empty());
    // canonical resolves links and dots on both sides, so two spellings of one directory compare
    // equal. The path has no slash at its end, and whoever adds a file name has to supply one.
    EXPECT_EQ(fs::canonical(here), fs::canonical(PLAVIK_BINARY_DIR));
    EXPECT_NE(here.back(), '/');
}

// Names left in the current directory, sorted.
std::set<std::string> names_here() {
    std::set<std::string> out;
    // The iterator leaves out "." and ".." but does give other names that begin with a dot, so a
    // leftover working file would show up under whatever name it has.
    for (const auto& e : std::filesystem::directory_iterator(".")) out.insert(e.path().filename().string());
    return out;
}

TEST_F(FilesTest, CopiesAreMadeAllOrNone) {
    mkdir("from", 0755);
    // The different last bytes make a copy that stops short or loses its tail visible.
    put("from/one.dat", std::string(200000, 'a') + "end");
    put("from/TWO.DAT", "second");
    ASSERT_TRUE(rt::copy_files({{"from/ONE.DAT", "one.dat"}, {"from/two.dat", "TWO.DAT"}}));
    EXPECT_EQ(rt::file_error(), 0);
    EXPECT_EQ(slurp("one.dat"), slurp("from/one.dat"));
    EXPECT_EQ(slurp("TWO.DAT"), "second");
    EXPECT_EQ(names_here(), (std::set<std::string>{"from", "one.dat", "TWO.DAT"}));

    // A source that is missing: neither copy takes its name.
    ASSERT_EQ(chdir("from"), 0);
    // The first source exists and the second does not. A copy made pair by pair would leave x.dbt
    // behind; all or none means that it must not appear.
    EXPECT_FALSE(rt::copy_files({{"one.dat", "../x.dbt"}, {"three.dat", "../x.dbf"}}));
    EXPECT_EQ(rt::file_error(), ENOENT);
    // names_here lists the current directory, so the test has to go back to where the copies would
    // have been.
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(names_here(), (std::set<std::string>{"from", "one.dat", "TWO.DAT"}));
}

TEST_F(FilesTest, ACopyThatFindsTheDiskFullLeavesNothingBehind) {
    put("big.dat", std::string(100000, 'b'));
    put("small.dat", "s");
    const std::string where = dir_ + "/disk";
    plavik::test::SmallDisk disk(where, 64);
    NEED_SMALL_DISK(disk);
    // The small file comes first and the big one runs out of space. The empty directory afterwards
    // shows that both the unfinished copy and the small one are gone.
    EXPECT_FALSE(rt::copy_files({{"small.dat", "disk/small.dat"}, {"big.dat", "disk/big.dat"}}));
    EXPECT_EQ(rt::file_error(), ENOSPC);
    EXPECT_TRUE(std::filesystem::is_empty(where));
}

}  // namespace
