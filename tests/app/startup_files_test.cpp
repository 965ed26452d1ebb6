// Start-up among files of the wrong kind and what killed runs left: a
// FIFO, a directory or a link in a file's place never holds the start, a
// table of other fields is kept aside, temporaries are swept, the help
// copy lands as a pair, and an import cut short is told of once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/globals.h"
#include "help/help.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "data/settings_table.h"
#include "data/table_check.h"
#include "import/newjob.h"
#include "platform/core/errors.h"
#include "platform/os/posix_io.h"
#include "platform/platform.h"
#include "subset/subset_files.h"
#include "support/crash_points.h"
#include "support/small_disk.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

const std::string QUESTION = "Would you like to create the jobs database (Y/N)?";
const std::string HIT = ".  Hit any key to continue...";

class StartupFiles : public StartupTest {
protected:
    void TearDown() override {
        rt::runtime().areas.close_all();
        if (chdir(dir_.c_str()) != 0) { /* the tree goes anyway */ }
        StartupTest::TearDown();
    }
    // A fresh data directory of its own inside the test's, made current.
    void enter(const std::string& name) {
        rt::runtime().areas.close_all();
        const std::string d = dir_ + "/" + name;
        fs::create_directories(d);
        ASSERT_EQ(chdir(d.c_str()), 0);
        restart();
    }
    void make_all() {
        create_settings();
        make_jobs(3, 1);
        make_help(3);
        rt::runtime().areas.close_all();
    }
    static std::string slurp(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    static std::string built_help(const std::string& name) {
        return slurp(std::string(PLAVIK_BINARY_DIR) + "/help/" + name);
    }
    static std::vector<std::string> files_here() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(".")) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The kind of entry a name is, links not followed.
    static char kind_of(const std::string& name) {
        struct stat st;
        if (lstat(name.c_str(), &st) != 0) return '-';
        return S_ISREG(st.st_mode) ? 'f' : S_ISDIR(st.st_mode) ? 'd' : S_ISFIFO(st.st_mode) ? 'p' : S_ISLNK(st.st_mode) ? 'l' : '?';
    }
    // Row 23, as far as the expected text reaches (a long message is cut
    // by the row's end).
    std::string said() const { return rt::rtrim(row(23)); }
    static std::string row_of(const std::string& text) { return text.substr(0, 80); }
};

// What may stand in a file's place.
struct Shape {
    const char* name;
    char kind;   // as kind_of() sees it
    std::function<void(const std::string&)> make;
};
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = {
        {"a FIFO", 'p', [](const std::string& n) { ASSERT_EQ(mkfifo(n.c_str(), 0644), 0); }},
        {"a directory", 'd', [](const std::string& n) { ASSERT_EQ(mkdir(n.c_str(), 0755), 0); }},
        {"a link to nothing", 'l', [](const std::string& n) { ASSERT_EQ(symlink("nowhere", n.c_str()), 0); }},
        {"a link to a directory", 'l',
         [](const std::string& n) {
             fs::create_directory("elsewhere");
             ASSERT_EQ(symlink("elsewhere", n.c_str()), 0);
         }},
    };
    return all;
}

// Each file the program opens at start-up, in each shape: the start goes
// on without a Retry question and without waiting in open(), and reaches
// the place it says.
TEST_F(StartupFiles, NoFileOfTheWrongKindHoldsTheStart) {
    struct Case {
        const char* file;
        std::string says;      // row 23 where the start first waits
        const char* kept;      // the name the shape is kept under ("" when left in place)
        std::string f1;        // what F1 says then ("" for the help box)
    };
    const std::vector<Case> cases = {
        {"AUTOEXEC.SUB", "Cannot read autoexec.sub - criterion not loaded" + HIT, "", ""},
        {"PLVHLP.DBF", "Hit any key to continue...", "", "Sorry, no help -- PLVHLP.DBF is not a file" + HIT},
        {"PLVHLP.DBT", "Hit any key to continue...", "", "Sorry, no help -- PLVHLP.DBT is not a file" + HIT},
        {"PLAVIK.INI", "PLAVIK.INI was damaged: kept as PLAVIK01.INI, defaults set" + HIT, "PLAVIK01.INI", ""},
        {"PLAVIK.DBF", "Jobs table damaged: kept as PLAVIK01.DBF/.DBT" + HIT, "PLAVIK01.DBF", ""},
        {"PLAVIK.DBT", "Jobs table damaged: kept as PLAVIK01.DBF/.DBT" + HIT, "PLAVIK01.DBT", ""},
    };
    int n = 0;
    alarm(60);   // a wait in open() ends the test program instead of hanging it
    for (const Case& c : cases) {
        for (const Shape& shape : shapes()) {
            const std::string what = std::string(c.file) + " as " + shape.name;
            enter("case" + std::to_string(++n));
            make_all();
            std::remove(c.file);
            shape.make(c.file);
            EXPECT_TRUE(start()) << what;
            EXPECT_EQ(said(), row_of(c.says)) << what << "\n" << dump();
            EXPECT_EQ(rt::rtrim(row(0)).find("Retry"), std::string::npos) << what << "\n" << dump();
            if (*c.kept) {
                EXPECT_EQ(kind_of(c.kept), shape.kind) << what;
                EXPECT_EQ(kind_of(c.file), 'f') << what << ": made anew";
            } else {
                EXPECT_EQ(kind_of(c.file), shape.kind) << what << ": left as it is";
            }
            if (!c.f1.empty()) {
                EXPECT_EQ(globals().M_MAXREC, 3) << what;
                EXPECT_EQ(rt::runtime().areas.alias(HELP_AREA), "") << what;
                EXPECT_THROW(HELP(), rt::ScriptExhausted) << what;
                EXPECT_EQ(said(), c.f1) << what << "\n" << dump();
            }
        }
    }
    alarm(0);
}

// The first wait after a start whose jobs table was kept aside is the
// first-time question: the program goes on as on a first run.
TEST_F(StartupFiles, AfterAJobsTableOfTheWrongKindTheFirstRunFollows) {
    make_all();
    std::remove("PLAVIK.DBF");
    ASSERT_EQ(mkfifo("PLAVIK.DBF", 0644), 0);
    keys().script(" ");
    alarm(20);
    EXPECT_TRUE(start());
    alarm(0);
    EXPECT_EQ(row(23).substr(0, QUESTION.size()), QUESTION) << dump();
    EXPECT_EQ(globals().M_MAXREC, 0);
}

// A table whose fields are not those of its kind cannot be mended by a
// retry: the jobs and settings tables are kept aside whole and made anew,
// the help table is left and the program runs without help.
TEST_F(StartupFiles, ATableOfOtherFieldsIsKeptAsideOrLeftWithoutHelp) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(std::vector<rt::FieldDef>&)> change;
        std::string says;   // row 23 at the first wait
    };
    const auto field = [](std::vector<rt::FieldDef>& fs, const char* name) -> rt::FieldDef& {
        for (rt::FieldDef& f : fs)
            if (f.name == name) return f;
        throw std::runtime_error(name);
    };
    const std::string jobs_kept = "Jobs table damaged: kept as PLAVIK01.DBF/.DBT" + HIT;
    const std::string ini_kept = "PLAVIK.INI was damaged: kept as PLAVIK01.INI, defaults set" + HIT;
    const std::vector<Case> cases = {
        {"MARKED numeric", "PLAVIK.DBF", [&](auto& fs) { field(fs, "MARKED") = {"MARKED", 'N', 1, 0}; }, jobs_kept},
        {"TITLE 40 wide", "PLAVIK.DBF", [&](auto& fs) { field(fs, "TITLE").len = 40; }, jobs_kept},
        {"no ORDER", "PLAVIK.DBF", [](auto& fs) { fs.pop_back(); }, jobs_kept},
        {"a field besides", "PLAVIK.DBF", [](auto& fs) { fs.push_back({"EXTRA", 'C', 5, 0}); }, jobs_kept},
        {"REMARKS text", "PLAVIK.DBF", [&](auto& fs) { field(fs, "REMARKS") = {"REMARKS", 'C', 10, 0}; }, jobs_kept},
        {"BAUD text", "PLAVIK.INI", [&](auto& fs) { field(fs, "BAUD").type = 'C'; }, ini_kept},
        {"ANSI numeric", "PLAVIK.INI", [&](auto& fs) { field(fs, "ANSI").type = 'N'; }, ini_kept},
        {"help TEXT as text", "PLVHLP.DBF", [&](auto& fs) { field(fs, "TEXT").type = 'C'; },
         "Hit any key to continue..."},
    };
    int n = 0;
    for (const Case& c : cases) {
        enter("fields" + std::to_string(++n));
        make_all();
        const std::string file = c.file;
        std::vector<rt::FieldDef> fields =
            file == "PLAVIK.DBF"   ? field_list(JOBS_NAMES, JOBS_TYPES, JOBS_WIDTHS)
            : file == "PLAVIK.INI" ? field_list(SETTINGS_NAMES, SETTINGS_TYPES, SETTINGS_WIDTHS)
                                   : field_list(HELP_NAMES, HELP_TYPES, HELP_WIDTHS);
        c.change(fields);
        std::remove(c.file);
        rt::Table::create(c.file, fields);
        {
            auto t = rt::Table::open(c.file);
            for (int i = 0; i < 2; ++i) t->append_blank();
        }
        rt::runtime().areas.close_all();
        const std::string bytes = slurp(c.file);
        EXPECT_TRUE(start()) << c.name;
        EXPECT_EQ(said(), row_of(c.says)) << c.name << "\n" << dump();
        EXPECT_EQ(row(0).find("Retry"), std::string::npos) << c.name;
        if (file == "PLVHLP.DBF") {
            EXPECT_EQ(rt::runtime().areas.alias(HELP_AREA), "") << c.name;
            EXPECT_THROW(HELP(), rt::ScriptExhausted) << c.name;
            EXPECT_EQ(said(), "Sorry, no help -- PLVHLP.DBF is damaged" + HIT) << c.name;
            EXPECT_EQ(slurp(c.file), bytes) << c.name;
            continue;
        }
        const std::string kept = file == "PLAVIK.DBF" ? "PLAVIK01.DBF" : "PLAVIK01.INI";
        EXPECT_EQ(slurp(kept), bytes) << c.name;
        EXPECT_GT(bytes.size(), 32u) << c.name;
        // The next start takes the new table without a word.
        restart();
        EXPECT_TRUE(start()) << c.name;
        EXPECT_EQ(said().substr(0, file == "PLAVIK.DBF" ? QUESTION.size() : 26),
                  file == "PLAVIK.DBF" ? QUESTION : "Hit any key to continue...")
            << c.name << "\n" << dump();
    }
}

// A save killed with its file beside the name it was to take leaves that
// temporary; the next start sweeps it, and nothing else.
TEST_F(StartupFiles, TemporariesOfAKilledSaveGoAtTheNextStart) {
    struct Case {
        const char* name;     // typed at "Name?"
        long k;               // the file written whole that the kill stops
        const char* left;     // the temporary the kill leaves
    };
    const Case cases[] = {
        {"FOO", 1, "FOO.SUB.$$$"},
        {"AUTOEXEC", 1, "AUTOEXEC.SUB.$$$"},
        {"FOO", 2, "PLAVIK.TXT.$$$"},
    };
    int n = 0;
    for (const Case& c : cases) {
        enter("save" + std::to_string(++n));
        make_all();
        std::ofstream("NOTES.$$$") << "the user's own";
        const std::vector<std::string> before = files_here();
        rt::runtime().areas.select(JOBS_AREA);
        rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
        keys().script("{Enter}");
        keys().type(c.name);
        keys().script("{Enter}");
        ASSERT_TRUE(killed_at_rename(c.k, [] { subset_save_choice(); })) << c.left;
        EXPECT_EQ(kind_of(c.left), 'f') << c.left;
        restart();
        keys().script(" ");
        EXPECT_TRUE(start()) << c.left;
        rt::runtime().areas.close_all();
        std::vector<std::string> want = before;
        if (c.k == 2) want.push_back("FOO.SUB");   // saved before the kill
        std::sort(want.begin(), want.end());
        EXPECT_EQ(files_here(), want) << c.left;
    }
}

// A running program's temporary is not swept by a second start beside it:
// the first is a child killed only once the second start is over.
TEST_F(StartupFiles, ASecondStartLeavesTheTemporaryOfARunningProgram) {
    make_all();
    bool seen = false;
    const bool killed = killed_when(
        [&] {
            if (kind_of("FOO.SUB.$$$") != 'f') return false;
            // The child stands at work in its save; a second start now.
            restart();
            keys().script(" ");
            start();
            rt::runtime().areas.close_all();
            seen = kind_of("FOO.SUB.$$$") == 'f';
            return true;
        },
        [this] {
            restart();
            keys().script(" ");   // past the start's message
            start();
            rt::posix::beside_hook = [] { pause(); };
            keys().script("{Enter}FOO{Enter}");
            subset_save_choice();
        });
    EXPECT_TRUE(killed);
    EXPECT_TRUE(seen) << "the running program's temporary was swept";
    restart();
    keys().script(" ");
    EXPECT_TRUE(start());
    EXPECT_EQ(kind_of("FOO.SUB.$$$"), '-') << "gone once no program holds it";
}

// The help copy killed between its two renames (the memo file in place,
// the table beside its name), or before them: the next start has the
// whole installed table, and no memo file kept aside.
TEST_F(StartupFiles, TheHelpCopyLandsAsAPair) {
    for (long k : {1, 2}) {
        enter("copy" + std::to_string(k));
        ASSERT_TRUE(killed_at_rename(k, [] { PLAVIK({}); })) << k;
        EXPECT_EQ(kind_of("PLVHLP.DBF.$$$"), 'f') << k;
        EXPECT_EQ(kind_of("PLVHLP.DBT"), k == 2 ? 'f' : '-') << k;
        restart();
        keys().script("N");   // no import: the short main menu
        EXPECT_TRUE(start()) << k;
        rt::runtime().areas.close_all();
        EXPECT_EQ(files_here(), (std::vector<std::string>{"PLAVIK.DBF", "PLAVIK.DBT", "PLAVIK.INI", "PLVHLP.DBF",
                                                          "PLVHLP.DBT"}))
            << k;
        EXPECT_TRUE(slurp("PLVHLP.DBF") == built_help("PLVHLP.DBF")) << k;
        EXPECT_TRUE(slurp("PLVHLP.DBT") == built_help("PLVHLP.DBT")) << k;
    }
}

// An import killed on its way: the next start says so once, with the jobs
// the table holds; a whole import leaves no such word.
TEST_F(StartupFiles, AnImportCutShortIsToldOnceAtTheNextStart) {
    fs::copy_file(std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt", "wao.txt");
    make_all();
    const auto import = [] {
        globals().M_PARM = true;
        globals().FNAME = "wao.txt";
        NEWJOB();
    };
    // Row 23 at the start's wait after `keys` keys.
    const auto wait_after = [this](int keys_pressed) {
        restart();
        keys().type(std::string(size_t(keys_pressed), ' '));
        start();
        rt::runtime().areas.close_all();
        return said();
    };
    for (long k : {3L, 400L}) {
        ASSERT_TRUE(killed_at_step(k, import)) << k;
        EXPECT_EQ(kind_of("PLAVIK.IMP"), 'f') << k << ": the mark of the import at work";
        // The word comes at the first or (after the table's repair) the second wait.
        int at = wait_after(0).find("did not finish") == std::string::npos ? 1 : 0;
        const std::string told = wait_after(at);
        const long jobs = globals().M_MAXREC;
        EXPECT_EQ(told, "The last import did not finish: " + std::to_string(jobs) + (jobs == 1 ? " job" : " jobs") +
                            " loaded" + HIT)
            << k << "\n" << dump();
        EXPECT_EQ(wait_after(at + 1).find("did not finish"), std::string::npos) << k << "\n" << dump();
        EXPECT_EQ(wait_after(at).find("did not finish"), std::string::npos) << k << ": told once\n" << dump();
        if (k == 400) {
            EXPECT_GT(jobs, 10);
        }
    }
    restart();
    rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
    import();
    rt::runtime().areas.close_all();
    EXPECT_EQ(kind_of("PLAVIK.IMP"), '-');
    EXPECT_EQ(wait_after(0), "Hit any key to continue...") << "a whole import: no word\n" << dump();
}

// The first start killed at any step that writes a table and at any file
// about to take its name: the next start finds whole files or none, makes
// what is missing, and goes on to its question without a word of damage.
// Only a kill between the jobs table's memo file and its data file leaves
// a memo file alone, which is kept aside (and said so), never replaced.
TEST_F(StartupFiles, AFirstStartKilledAnywhereLeavesWholeFilesOrNone) {
    const auto first_start = [] { until_script_ends([] { PLAVIK({}); }); };
    long kills = 0;
    for (const bool at_rename : {true, false}) {
        for (long k = 1;; ++k) {
            const std::string where = std::string(at_rename ? "rename " : "step ") + std::to_string(k);
            enter(std::string(at_rename ? "rename" : "step") + std::to_string(k));
            if (!(at_rename ? killed_at_rename(k, first_start) : killed_at_step(k, first_start))) break;
            ++kills;
            const bool memo_alone = kind_of("PLAVIK.DBT") == 'f' && kind_of("PLAVIK.DBF") == '-';
            restart();
            keys().script(memo_alone ? " N{Enter}" : "N{Enter}");   // past the word on the memo file; no import
            EXPECT_TRUE(start()) << where;
            EXPECT_EQ(row(5).substr(20, 24), "Create the jobs Database") << where << ": the short main menu\n" << dump();
            EXPECT_EQ(globals().M_MAXREC, 0) << where;
            EXPECT_EQ(setting("BAUD").number(), 2400) << where;
            EXPECT_EQ(setting("BASEIO").text(), "3F8 ") << where;
            rt::runtime().areas.close_all();
            std::vector<std::string> want{"PLAVIK.DBF", "PLAVIK.DBT", "PLAVIK.INI", "PLVHLP.DBF", "PLVHLP.DBT"};
            if (memo_alone) want.push_back("PLAVIK01.DBT");
            std::sort(want.begin(), want.end());
            EXPECT_EQ(files_here(), want) << where;
            EXPECT_TRUE(slurp("PLVHLP.DBT") == built_help("PLVHLP.DBT")) << where;
        }
    }
    EXPECT_GT(kills, 6);
}

// An import killed as it writes its mark or empties the table: the mark is
// whole or absent, and it is there whenever the table is no longer as it
// was, so that the next start says the import did not finish (and then
// removes the mark).
TEST_F(StartupFiles, AnImportNeverChangesTheTableWithoutItsMark) {
    fs::copy_file(std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt", "wao.txt");
    make_all();
    const std::string dbf = slurp("PLAVIK.DBF"), dbt = slurp("PLAVIK.DBT");
    const auto import = [] {
        globals().M_PARM = true;
        globals().FNAME = "wao.txt";
        rt::runtime().areas.select(JOBS_AREA);
        rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
        NEWJOB();
    };
    for (const bool at_rename : {true, false}) {
        for (long k = 1; k <= (at_rename ? 1 : 12); ++k) {
            const std::string where = std::string(at_rename ? "rename " : "step ") + std::to_string(k);
            rt::runtime().areas.close_all();
            write_file("PLAVIK.DBF", dbf);
            write_file("PLAVIK.DBT", dbt);
            ASSERT_TRUE(at_rename ? killed_at_rename(k, import) : killed_at_step(k, import)) << where;
            const bool changed = slurp("PLAVIK.DBF") != dbf || slurp("PLAVIK.DBT") != dbt;
            const char mark = kind_of("PLAVIK.IMP");
            EXPECT_TRUE(mark == 'f' || !changed) << where << ": the table changed without the mark";
            EXPECT_TRUE(mark != 'f' || slurp("PLAVIK.IMP") == "wao.txt\r\n") << where << ": the mark not whole";
            restart();
            keys().script("   ");   // past a repair's word, the import's word and the start's message
            EXPECT_TRUE(start()) << where;
            rt::runtime().areas.close_all();
            EXPECT_EQ(kind_of("PLAVIK.IMP"), '-') << where << ": told, and gone\n" << dump();
            EXPECT_EQ(kind_of("PLAVIK.IMP.$$$"), '-') << where;
        }
    }
}

}  // namespace
}  // namespace plavik::test
