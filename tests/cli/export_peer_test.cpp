// plavik export read back by other tools: its CSV by Python's csv module and
// its JSON by json, each equal field by field to what dbfread reads from
// the same table (after the conversions the export states), for every job,
// the marked ones, autoexec.sub's selection and a subset file's; and the
// real binary's exit statuses and messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/tables.h"
#include "platform/table/table.h"
#include "subset/criterion.h"
#include "subset/subset_format.h"
#include "support/command_output.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

// Reads the export and the table and compares them. The conversions: texts
// lose trailing blanks (dbfread's reading too), blank numbers and dates are
// empty (CSV) or null (JSON), dates ISO 8601, a logical never set is false,
// a memo's soft breaks (141 before a blank or LF) read as a space and its
// trailing blanks go. The jobs expected: by the scope, in record order.
const char* const COMPARE = R"PY(
import csv, datetime, json, re, sys
import dbfread

path, fmt, scope = sys.argv[1], sys.argv[2], sys.argv[3]
table = list(dbfread.DBF('PLAVIK.DBF', encoding='cp437', char_decode_errors='strict'))
fields = [f.name for f in dbfread.DBF('PLAVIK.DBF', encoding='cp437').fields]

def chosen(r):
    if scope == 'all':
        return True
    if scope == 'marked':
        return r['MARKED'] is True
    if scope == 'selected':               # autoexec.sub: the lowest grade above 7
        return (r['GRADE1'] or 0) > 7
    if scope == 'subset':                 # CLERKS.SUB: CLERK in the title
        return 'CLERK' in r['TITLE']
    raise SystemExit('no scope ' + scope)

def expected(r, name, kind):
    v = r[name]
    if kind == 'M':
        v = re.sub('\u00ec[ \n]', ' ', v or '').rstrip(' ')
    if kind == 'L':
        v = bool(v)
    if fmt == 'json':
        if isinstance(v, datetime.date):
            return v.isoformat()
        return v
    if v is None:
        return ''
    if isinstance(v, bool):
        return 'true' if v else 'false'
    if isinstance(v, datetime.date):
        return v.isoformat()
    return str(v)

kinds = {f.name: f.type for f in dbfread.DBF('PLAVIK.DBF').fields}
want = [r for r in table if chosen(r)]
if fmt == 'csv':
    with open(path, newline='', encoding='utf-8') as f:
        raw = f.read()
    if raw and not raw.endswith('\r\n'):
        raise SystemExit('the last line does not end in CR LF')
    with open(path, newline='', encoding='utf-8') as f:
        rows = list(csv.reader(f))
    if rows[0] != fields:
        raise SystemExit('header row %r' % rows[0])
    got = [dict(zip(rows[0], r)) for r in rows[1:]]
    if any(len(r) != len(fields) for r in rows):
        raise SystemExit('a row of the wrong length')
else:
    with open(path, encoding='utf-8') as f:
        got = json.load(f)
    if any(list(o.keys()) != fields for o in got):
        raise SystemExit('an object whose keys are not the fields in order')
if len(got) != len(want):
    raise SystemExit('%d rows, %d expected' % (len(got), len(want)))
for n, (g, r) in enumerate(zip(got, want)):
    for name in fields:
        e = expected(r, name, kinds[name])
        if g[name] != e or type(g[name]) != type(e):
            raise SystemExit('row %d %s: %r, expected %r' % (n + 1, name, g[name], e))
if scope == 'selected' and [g['ORDER'] for g in got] != [str(i) if fmt == 'csv' else i for i in range(1, len(got) + 1)]:
    raise SystemExit('the selection is not in ORDER')
print('same', len(got))
)PY";

// Drives the program as a child process on the tables in dir_, while the tests open the same
// tables through rt::Table. A table object left open here counts as another program to the child,
// so its lifetime decides whether a run is refused.
class Export : public TempDirTest {
protected:
    // PLAVIK_BIN in the environment chooses another binary; unset, getenv gives null and the one
    // in the build directory is run.
    std::string bin = std::getenv("PLAVIK_BIN") ? std::getenv("PLAVIK_BIN") : PLAVIK_BINARY_DIR "/plavik";
    // The arguments go to the shell unquoted, so one string can carry several options. The output
    // ends in the status, so a single comparison covers both messages and exit code.
    std::string run(const std::string& args) { return status_output(bin + " -C " + dir_ + " " + args); }
    // A command's standard output and errors, then "rc=" and its status.
    static std::string status_output(const std::string& command) { return command_output("{ " + command + "; echo rc=$?; }"); }

    // The sample registry imported by the real binary with autoexec.sub in
    // place, a few jobs marked, a job of awkward values, and CLERKS.SUB.
    void SetUp() override {
        TempDirTest::SetUp();
        // Tried with the same full interpreter path that compare() uses, so a different python3 on
        // the PATH cannot make this pass and the comparison fail.
        ASSERT_EQ(system("/usr/bin/python3 -c 'import dbfread'"), 0) << "python3-dbfread is missing: tools/deps.sh installs it";
        // Has to be there before the import, which numbers the matching jobs in ORDER; the
        // "selected" scope later expects exactly those jobs, in that order.
        put("autoexec.sub", encode_subfile(SubFile{"", {CritItem{kind::GRADE1, 1, rt::Value(7), 0}}}));
        put("CLERKS.SUB", encode_subfile(SubFile{"", {CritItem{kind::TITLE, 1, rt::Value("CLERK"), 0}}}));
        // The first 19 characters stop just before the file's path, which differs between
        // machines.
        ASSERT_EQ(run("import " PLAVIK_SOURCE_DIR "/samples/wao.txt").substr(0, 19), "300 jobs imported f");
        auto t = rt::Table::open("PLAVIK.DBF");
        // Marks records 1, 8, 15 and so on to 295: 43 of the 300 jobs, so the marked scope is
        // neither empty nor everything.
        for (long r = 1; r <= t->reccount(); r += 7) {
            t->go(r);
            t->set("MARKED", rt::Value(true));
        }
        t->go(2);
        // A comma and quotes force CSV quoting, and bytes above 0x7F test the conversion from code
        // page 437 to UTF-8: 0x82 is e acute, 0x9A in AREA is U umlaut. With CLERK in the title,
        // the record also falls into the subset scope.
        t->set("TITLE", rt::Value("CLERK, \"SENIOR\" CAF\x82"));
        t->set("AREA", rt::Value("M\x9aNCHEN"));
        // Holds a hard break (CR LF), which stays, and two soft breaks. The first turns "LINE\x8d
        // AND" into "LINE AND". The last one ends the text: it must become a space before trailing
        // blanks are cut, leaving "\xe1" at the end; cutting first would leave the 0x8D standing.
        t->set("REMARKS", rt::Value("SAYS \"HI\", THEN\r\nA NEW LINE\x8d AND MORE \xe1\x8d "));
        // The changes must be in the files before any child process reads them; the table itself
        // is released when t goes out of scope at the end of SetUp.
        t->flush();
    }
    // Runs the script in the working directory, where it opens PLAVIK.DBF by its bare name. It
    // prints "same" and the number of jobs only after every comparison has held; any mismatch ends
    // it earlier with a message, so testing the first five characters is enough.
    std::string compare(const std::string& file, const std::string& fmt, const std::string& scope) {
        put("compare.py", COMPARE);
        return command_output("/usr/bin/python3 compare.py " + file + " " + fmt + " " + scope);
    }
};

TEST_F(Export, CsvAndJsonReadBackEqualToDbfreadForEveryScope) {
    struct Case {
        const char* option;
        const char* scope;
    };
    // No option and --all must give the same scope. Each option pairs with the name under which
    // the script selects the jobs for itself from the table.
    const Case cases[] = {{"", "all"}, {"--all", "all"}, {"--marked", "marked"},
                          {"--selected", "selected"}, {"--subset CLERKS.SUB", "subset"}};
    for (const Case& c : cases)
        for (const char* fmt : {"csv", "json"}) {
            const std::string out = std::string("out.") + fmt;
            // The whole output is the status line: an export to a file says nothing when it
            // succeeds.
            EXPECT_EQ(run(std::string("export ") + c.option + " --format " + fmt + " -o " + out), "rc=0\n") << c.option;
            const std::string said = compare(out, fmt, c.scope);
            EXPECT_EQ(said.substr(0, 5), "same ") << c.option << " " << fmt << ": " << said;
            // Two empty lists would compare equal, so a scope that matched no job has to be ruled
            // out separately.
            EXPECT_NE(said, "same 0\n") << c.option << " " << fmt << ": nothing compared";
        }
}

TEST_F(Export, TheStandardOutputByDefaultAndCsvUnlessTold) {
    // The comma operator runs the export first, drops its output and then reads the file it wrote.
    const std::string to_file = (run("export -o file.csv"), slurp("file.csv"));
    // Goes round run(), whose "rc=" line would end up in the CSV as one more row.
    const std::string out = command_output(bin + " -C " + dir_ + " export --marked");
    EXPECT_EQ(out.substr(0, 13), "MARKED,TITLE,");
    put("stdout.csv", out);
    EXPECT_EQ(compare("stdout.csv", "csv", "marked").substr(0, 5), "same ");
    EXPECT_EQ(to_file.substr(0, 13), "MARKED,TITLE,");
}

TEST_F(Export, ReadsOnlyAndAFailedExportLeavesTheOutputFileAsItWas) {
    // Taken before the first command, so the comparison at the end covers the failed exports and
    // the successful one alike.
    const std::string dbf = slurp("PLAVIK.DBF"), dbt = slurp("PLAVIK.DBT");
    put("keep.csv", "old contents");
    put("BROKEN.SUB", "garbage");
    EXPECT_EQ(run("export --subset BROKEN.SUB -o keep.csv"),
              "plavik: BROKEN.SUB damaged (ends too soon) - not loaded\nrc=1\n");
    EXPECT_EQ(run("export --subset NONE.SUB -o keep.csv"), "plavik: Cannot read NONE.SUB - criterion not loaded\nrc=1\n");
    EXPECT_EQ(run("export -o no/such/dir/x.csv"), "plavik: cannot write no/such/dir/x.csv: No such file or directory\nrc=1\n");
    EXPECT_EQ(slurp("keep.csv"), "old contents");
    // The same file is replaced once the export succeeds, which shows that the failures above
    // spared a file that could be written.
    EXPECT_EQ(run("export --selected --format json -o keep.csv"), "rc=0\n");
    EXPECT_EQ(slurp("keep.csv").substr(0, 3), "[\n{");
    // The backslashes make grep look for literal dollar signs instead of line ends. With no match
    // grep -c still prints 0, hence "0\n" and not an empty string.
    EXPECT_EQ(command_output("ls " + dir_ + " | grep -c '\\$\\$\\$'"), "0\n") << "a temporary file left behind";
    EXPECT_EQ(slurp("PLAVIK.DBF"), dbf);
    EXPECT_EQ(slurp("PLAVIK.DBT"), dbt);
}

TEST_F(Export, ExitStatusesAndMessagesOfTheRealBinary) {
    struct Case {
        const char* args;
        const char* said;
    };
    // Errors in the command line itself give status 2; a file or directory that cannot be used
    // gives 1. autoexec.sub serves as a file that exists and can be read but is no registry.
    const Case cases[] = {
        {"--bogus", "plavik: unknown option '--bogus' (see plavik --help)\nrc=2\n"},
        {"export --format xml", "plavik: unknown format 'xml' (csv or json) (see plavik --help)\nrc=2\n"},
        {"import", "plavik: import needs a registry file (see plavik --help)\nrc=2\n"},
        {"import ./missing.txt", "plavik: cannot read ./missing.txt: No such file or directory\nrc=1\n"},
        {"import ./autoexec.sub", "plavik: ./autoexec.sub: not a job registry file (bad job registry file format)\nrc=1\n"},
        {"-C no-such-dir export", "plavik: cannot use the directory no-such-dir: No such file or directory\nrc=1\n"},
        {"--version", "plavik 0.1\nrc=0\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.args), c.said) << c.args;
    EXPECT_EQ(command_output(bin + " --help | head -1"), "usage: plavik [OPTIONS] [REGISTRY-FILE]\n");
    mkdir("empty", 0700);
    // Built without run(), so that the empty directory is the only one given with -C.
    EXPECT_EQ(status_output(bin + " -C " + dir_ + "/empty export"),
              "plavik: no jobs table (PLAVIK.DBF) in this directory\nrc=1\n");
    EXPECT_EQ(command_output("ls " + dir_ + "/empty"), "") << "export made a file";
}

TEST_F(Export, TheImportsClosingLineCountsTheJobsAndTheMatches) {
    const std::string said = run("import " PLAVIK_SOURCE_DIR "/samples/wao.txt");
    EXPECT_EQ(said.substr(0, 19), "300 jobs imported f") << said;
    // The message is checked at both ends because the path in the middle varies. The import
    // matches 175 of the 300 jobs.
    const std::string tail = ", 175 match autoexec.sub\nrc=0\n";
    // Without this guard a shorter message would make the subtraction below wrap, and substr would
    // throw.
    ASSERT_GE(said.size(), tail.size());
    EXPECT_EQ(said.substr(said.size() - tail.size()), tail) << said;
}

TEST_F(Export, TablesHeldByAWriterGiveStatusThreeAndStayAsTheyAre) {
    const std::string dbf = slurp("PLAVIK.DBF"), dbt = slurp("PLAVIK.DBT");
    {
        // Held only to the end of this block; the file comparisons that follow run after its
        // release.
        const auto writer = rt::Table::open("PLAVIK.DBF");   // as the program on the screen holds it
        const std::string in_use = "plavik: PLAVIK.DBF is in use by another program.\nrc=3\n";
        EXPECT_EQ(run("import " PLAVIK_SOURCE_DIR "/samples/wao.txt"), in_use);
        EXPECT_EQ(run("export -o out.csv"), in_use);
        const std::string checked = run("check");
        // The first 53 characters are the whole first line with its newline. The check goes on to
        // other lines after it, so the status is looked for at the very end.
        EXPECT_EQ(checked.substr(0, 53), "PLAVIK.DBF: PLAVIK.DBF is in use by another program.\n") << checked;
        EXPECT_EQ(checked.substr(checked.size() - 5), "rc=3\n") << checked;
        EXPECT_FALSE(std::ifstream("out.csv").good()) << "a refused export wrote its file";
    }
    EXPECT_EQ(slurp("PLAVIK.DBF"), dbf);
    EXPECT_EQ(slurp("PLAVIK.DBT"), dbt);
    // Beside another reader an export goes on; an import, which writes, is refused.
    const auto reader = rt::Table::open("PLAVIK.DBF", rt::Table::Hold::SharedUntilWritten);
    // The reader stays open to the end of the test, so both the export and the refused import
    // below run beside it.
    EXPECT_EQ(run("export -o out.csv"), "rc=0\n");
    EXPECT_EQ(compare("out.csv", "csv", "all").substr(0, 5), "same ");
    EXPECT_EQ(run("import " PLAVIK_SOURCE_DIR "/samples/wao.txt"), "plavik: PLAVIK.DBF is in use by another program.\nrc=3\n");
}

TEST_F(Export, TheImportShowsItsCountOnlyWhenStandardErrorIsATerminal) {
    int master = -1;
    PtySetup setup;
    const pid_t pid = start_on_pty({bin, "-C", dir_, "import", PLAVIK_SOURCE_DIR "/samples/wao.txt"}, setup, master);
    ASSERT_GT(pid, 0);
    std::string seen;
    char buf[4096];
    // Reads until the child's side closes, which shows as 0 or as an error, so n > 0 covers both.
    // Draining must come before waitpid: a child blocked on a full terminal buffer would never
    // exit.
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) seen.append(buf, size_t(n));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(seen.find("\rReading job 1"), std::string::npos) << seen;
    // The carriage return and the erase sequence clear the running count, so the closing line
    // leaves no remains of it on the screen.
    EXPECT_NE(seen.find("\r\033[K300 jobs imported from"), std::string::npos) << seen;
    // On a pipe: the closing line alone.
    const std::string piped = run("import " PLAVIK_SOURCE_DIR "/samples/wao.txt");
    // Here the child's errors go to a pipe, so the running count must be absent.
    EXPECT_EQ(piped.find("Reading"), std::string::npos) << piped;
}

}  // namespace
}  // namespace plavik::test
