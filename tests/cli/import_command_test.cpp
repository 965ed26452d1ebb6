// plavik import against the import at the screen: the same registry gives
// the same tables, record by record and memo by memo, autoexec.sub applied
// by both; and the ways it fails, with their exit statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/globals.h"
#include "cli/commands.h"
#include "data/tables.h"
#include "import/newjob.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table.h"
#include "subset/criterion.h"
#include "subset/subset_format.h"
#include "support/headless.h"
#include "support/headless_backend.h"
#include "platform/platform.h"

namespace plavik::cli {
namespace {

namespace fs = std::filesystem;

// Keys scripted for the messages reach only the waits: the import's polls
// see none (a key there would end it).
class WaitsOnly : public rt::HeadlessBackend {
public:
    bool next_key(rt::KeyEvent& k, int timeout_ms) override {
        // A timeout of 0 is a poll. It is answered here without asking the base class, so no
        // scripted key is used up and the four Enters are still there when a message waits.
        if (timeout_ms == 0) return false;
        return HeadlessBackend::next_key(k, timeout_ms);
    }
};

std::string sample() { return std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt"; }

// The lowest grade above 7.
std::string grade_criterion() { return encode_subfile(SubFile{"", {CritItem{kind::GRADE1, 1, rt::Value(7), 0}}}); }

// Runs the same registry along two routes: import() through run_command in the test's directory,
// and import_at_screen() through NEWJOB in the subdirectory "screen", so that both sets of tables
// exist side by side.
class CliImport : public test::Headless {
protected:
    int import(const std::string& file) {
        Command c;
        c.form = Form::Import;
        c.operands = {file};
        return run_command(c);
    }
    // The import at the screen in dir/screen, as the program runs it after
    // its start on an empty jobs table.
    void import_at_screen(const std::string& registry) {
        // A fatal assertion in this helper returns only from the helper; the calling test goes on
        // and fails later at its own checks.
        fs::create_directory("screen");
        ASSERT_EQ(chdir("screen"), 0);
        write_file("screen/autoexec.sub", grade_criterion());
        auto b = std::make_unique<WaitsOnly>();
        b->set_today(rt::Date::from_ymd(2026, 12, 23));
        b->script("{Enter*4}");   // the messages' keys
        rt::runtime().install(std::move(b));
        // The reset has to precede the assignments to M_PARM and FNAME below, which it could
        // otherwise undo.
        reset_globals();
        create_jobs();
        rt::runtime().areas.select(JOBS_AREA);
        rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
        globals().M_PARM = true;
        globals().FNAME = registry;
        NEWJOB();
        // Releases the tables so that they can be opened again for the comparison; the chdir after
        // it makes the relative names of the calling test valid again.
        rt::runtime().areas.close_all();
        ASSERT_EQ(chdir(".."), 0);
    }
};

// Every record's fields as stored, and every memo's text, equal.
void expect_same_tables(const std::string& a, const std::string& b) {
    auto x = rt::Table::open(a);
    auto y = rt::Table::open(b);
    // Both counts must agree before the loops start, because x's record and field numbers are used
    // on y as well.
    ASSERT_EQ(x->fields().size(), y->fields().size());
    ASSERT_EQ(x->reccount(), y->reccount());
    for (long r = 1; r <= x->reccount(); ++r) {
        x->go(r);
        y->go(r);
        for (int f = 0; f < int(x->fields().size()); ++f) {
            // A memo field's stored value is only a reference into the memo file, which may differ
            // between equal tables, so its text is compared instead.
            if (x->fields()[size_t(f)].type == 'M')
                EXPECT_EQ(x->get(f).text(), y->get(f).text()) << "record " << r << " memo " << x->fields()[size_t(f)].name;
            else
                EXPECT_EQ(x->raw(f), y->raw(f)) << "record " << r << " field " << x->fields()[size_t(f)].name;
        }
    }
}

TEST_F(CliImport, GivesTheTablesOfTheImportAtTheScreenWithAutoexecApplied) {
    import_at_screen(sample());
    write_file("autoexec.sub", grade_criterion());
    ASSERT_EQ(import(sample()), EXIT_OK);
    auto t = rt::Table::open("PLAVIK.DBF");
    // Guards against a hollow pass: two empty tables would also compare equal. For the same reason
    // the numbered jobs must be more than none and fewer than all.
    ASSERT_GT(t->reccount(), 100);
    long numbered = 0;
    for (long r = 1; r <= t->reccount(); ++r) {
        t->go(r);
        if (!rt::trim(t->raw(t->field_index("ORDER"))).empty()) ++numbered;
    }
    EXPECT_GT(numbered, 0) << "autoexec.sub numbered no job";
    EXPECT_LT(numbered, t->reccount());
    // Gives up the hold on PLAVIK.DBF, which expect_same_tables opens anew.
    t.reset();
    expect_same_tables("PLAVIK.DBF", "screen/PLAVIK.DBF");
}

TEST_F(CliImport, ReplacesTheOldJobsWithoutAsking) {
    ASSERT_EQ(import(sample()), EXIT_OK);
    // The temporary table closes at the end of this statement, leaving the file free for the next
    // import.
    const long all = rt::Table::open("PLAVIK.DBF")->reccount();
    // The same registry again (the screen would ask), then a smaller one.
    ASSERT_EQ(import(sample()), EXIT_OK);
    EXPECT_EQ(rt::Table::open("PLAVIK.DBF")->reccount(), all);
    std::ifstream in(sample(), std::ios::binary);
    std::string small((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cuts the text just before the first line of dashes and keeps the CR LF ahead of it: if that
    // pair is found at 500, 502 bytes remain. What is left holds a single job, as the count of 1
    // below confirms.
    small.resize(small.find("\r\n-----") + 2);
    write_file("small.txt", small);
    ASSERT_EQ(import("small.txt"), EXIT_OK);
    EXPECT_EQ(rt::Table::open("PLAVIK.DBF")->reccount(), 1);
}

TEST_F(CliImport, FailsWithStatusOneForWhatIsNoRegistryAndKeepsTheJobs) {
    // Puts jobs in place first, so that each refused file has something to lose.
    ASSERT_EQ(import(sample()), EXIT_OK);
    const std::string before = read_file("PLAVIK.DBF");
    write_file("notes.txt", "Just some notes, not a registry at all.\r\n");
    fs::create_directory("adir");
    // An import that simply opened this FIFO would wait for a writer for ever instead of failing.
    mkfifo("fifo.txt", 0600);
    write_file("lf_only.txt", std::string(32, ' ') + "FEDERAL JOBS" + std::string(30, ' ') + "01/09/26\nx\n");
    for (const char* name : {"missing.txt", "notes.txt", "adir", "fifo.txt", "lf_only.txt"}) {
        EXPECT_EQ(import(name), EXIT_FAILED) << name;
        EXPECT_EQ(read_file("PLAVIK.DBF"), before) << name;
    }
}

TEST_F(CliImport, ADamagedJobsTableIsKeptAsideAndTheImportGoesOn) {
    write_file("PLAVIK.DBF", "this is no table");
    ASSERT_EQ(import(sample()), EXIT_OK);
    // The old file keeps its bytes under a numbered name, while the new table takes over
    // PLAVIK.DBF.
    EXPECT_EQ(read_file("PLAVIK01.DBF"), "this is no table");
    EXPECT_GT(rt::Table::open("PLAVIK.DBF")->reccount(), 100);
}

TEST_F(CliImport, AJobsTableOfOtherFieldsOrNoFileIsKeptAsideAsAStartKeepsIt) {
    // MARKED as a number makes this a readable table with the wrong fields, unlike the damaged
    // file of the test above.
    rt::Table::create("PLAVIK.DBF", {{"MARKED", 'N', 1, 0}, {"TITLE", 'C', 38, 0}});
    ASSERT_EQ(import(sample()), EXIT_OK);
    EXPECT_EQ(rt::Table::open("PLAVIK01.DBF")->fields()[0].type, 'N');
    EXPECT_GT(rt::Table::open("PLAVIK.DBF")->reccount(), 100);
    fs::remove("PLAVIK.DBF");
    fs::create_directory("PLAVIK.DBF");
    ASSERT_EQ(import(sample()), EXIT_OK);
    // The number is 02 because PLAVIK01.DBF is still there from the first half of the test; the
    // two halves depend on their order.
    EXPECT_TRUE(fs::is_directory("PLAVIK02.DBF"));
    EXPECT_GT(rt::Table::open("PLAVIK.DBF")->reccount(), 100);
}

TEST_F(CliImport, ADamagedAutoexecIsToldWithStatusOneAfterTheImport) {
    write_file("autoexec.sub", "garbage");
    // EXIT_FAILED does not mean here that the old jobs were kept: the registry is imported, and
    // only the selection could not be applied.
    EXPECT_EQ(import(sample()), EXIT_FAILED);
    EXPECT_GT(rt::Table::open("PLAVIK.DBF")->reccount(), 100);
}

}  // namespace
}  // namespace plavik::cli
