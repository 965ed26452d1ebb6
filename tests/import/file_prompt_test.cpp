// The registry file prompt and the pick list of registry files.
#include <gtest/gtest.h>

#include <strings.h>
#include <sys/stat.h>

#include "base/globals.h"
#include "import/registry.h"
#include "support/headless_backend.h"
#include "registry_fixture.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

// 78 characters, so it fits on one 80-column row, and a single at() of its own length reads it
// whole.
const std::string PROMPT =
    "Enter source filename (wildcards, drive:\\subdirectory\\... ok), <ESC> to abort?";

// The full stop belongs to the tail, so callers pass the text without one.
std::string message(const std::string& text) { return text + ".  Hit any key to continue..."; }

// The prompt shows typed names in upper case, so a name may come back in another case than the
// file on disk. Tests that care about the exact case compare FNAME directly.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

class FilePrompt : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        rt::runtime().set.confirm = true;
    }
    // Names run from reg1.txt to regN.txt. The contents are identical, so each line of a pick list
    // shows the same size and registry date.
    void registries(int n, const std::string& prefix = "reg") {
        for (int i = 1; i <= n; ++i) write_file(prefix + std::to_string(i) + ".txt", small_registry(1));
    }
    // Runs the prompt until the script runs out of keys.
    void run_out(const std::string& mask) { EXPECT_THROW(DBNGET(mask), rt::ScriptExhausted) << dump(); }
};

TEST_F(FilePrompt, PromptRowsAndEscape) {
    rt::runtime().screen.say(5, 0, "WHAT WAS THERE");
    globals().M_HELP = 5;
    run_out("*.txt");
    EXPECT_EQ(at(21, 0, int(PROMPT.size())), PROMPT) << dump();
    EXPECT_EQ(at(22, 0, 5), "*.TXT") << dump();
    // The exception left the prompt while it was still waiting, so the help topic is still the
    // prompt's own.
    EXPECT_EQ(globals().M_HELP, 7);

    // The first run never reached its restoring code: screen and help topic must be set up again
    // before the Esc run.
    rt::runtime().screen.clear();
    rt::runtime().screen.say(5, 0, "WHAT WAS THERE");
    keys().script("{Esc}");
    globals().M_HELP = 5;
    EXPECT_FALSE(DBNGET("*.txt"));
    EXPECT_EQ(at(5, 0, 14), "WHAT WAS THERE") << "screen restored";
    EXPECT_EQ(row(21), std::string(80, ' '));
    EXPECT_EQ(globals().M_HELP, 5);
}

TEST_F(FilePrompt, NameWithoutWildcards) {
    write_file("wao.txt", small_registry(2));
    keys().script("{Enter}");
    EXPECT_TRUE(DBNGET("wao.txt"));
    EXPECT_TRUE(same_name(globals().FNAME, "wao.txt")) << globals().FNAME;
    // Nothing here calls REGISTRY: the prompt itself has read the header by the time it accepts a
    // file.
    EXPECT_EQ(line_reader().M_TEMPDAT, "01/09/26");
}

TEST_F(FilePrompt, MissingFile) {
    keys().script("{Enter}");
    run_out("nosuch.txt");
    // The trailing blank in the expected text shows that the name ends there.
    EXPECT_EQ(at(21, 0, 11), "NOSUCH.TXT ") << dump();
    const std::string m = message("That file does not exist");
    EXPECT_EQ(at(23, 0, int(m.size())), m) << dump();
    // A key, and the prompt is back with the same text.
    keys().script("{Enter*2}{Esc}");
    // The first Enter accepts the name, the second dismisses the message, and Esc leaves the
    // prompt that came back.
    EXPECT_FALSE(DBNGET("nosuch.txt"));
}

TEST_F(FilePrompt, ADirectoryIsNoFile) {
    ASSERT_EQ(mkdir((dir() + "/OLDREGS").c_str(), 0755), 0);
    keys().script("{Enter}");
    run_out("oldregs");
    const std::string m = message("That file does not exist");
    EXPECT_EQ(at(23, 0, int(m.size())), m) << dump();
}

TEST_F(FilePrompt, NotARegistryComesBackToThePrompt) {
    write_file("notes.txt", "just some notes, not a registry, long enough for the test\r\n");
    keys().script("{Enter}");
    run_out("notes.txt");
    EXPECT_EQ(at(23, 0, 28), "Bad job registry file format") << dump();
    // One Enter for the name and one for the message; the script then runs dry at the returned
    // prompt.
    keys().script("{Enter*2}");
    run_out("notes.txt");
    EXPECT_EQ(at(21, 0, int(PROMPT.size())), PROMPT) << dump();
    EXPECT_EQ(at(22, 0, 10), "NOTES.TXT ") << dump();
}

TEST_F(FilePrompt, PatternMatchingNothing) {
    keys().script("{Enter}");
    run_out("*.reg");
    // A pattern stays on row 22 under the message, while a plain missing name is seen on row 21.
    EXPECT_EQ(at(22, 0, 6), "*.REG ") << dump();
    EXPECT_EQ(at(23, 0, 24), "That file does not exist") << dump();
}

TEST_F(FilePrompt, PatternWithoutRegistries) {
    // One candidate is very short, the other long but without a header; both match the pattern and
    // both are dropped.
    write_file("a.txt", "no header here");
    write_file("b.txt", std::string(200, 'x'));
    keys().script("{Enter}");
    run_out("*.txt");
    EXPECT_EQ(at(23, 0, 41), "No registry files with that pattern exist") << dump();
    EXPECT_EQ(at(21, 76, 4), "   0") << "the count after dropping both\n" << dump();
}

TEST_F(FilePrompt, PickListLayout) {
    registries(3);
    // Matches the pattern but must not be listed: a fourth line would push the bottom edge from
    // row 5 to row 6.
    write_file("zz_not.txt", "no header here");
    keys().script("{Enter}");
    run_out("*.txt");
    // Three registries: the box holds three lines; no "More" mark.
    EXPECT_EQ(at(1, 10, 1), "\xda") << dump();
    EXPECT_EQ(at(1, 11, 25), "Pls select file to import") << dump();
    EXPECT_EQ(at(1, 70, 1), "\xbf") << dump();
    EXPECT_EQ(at(5, 10, 1), "\xc0") << dump();
    EXPECT_EQ(at(5, 70, 1), "\xd9") << dump();
    EXPECT_EQ(row(5).find("More"), std::string::npos) << dump();
    int listed = 0;
    for (int r = 2; r <= 4; ++r) {
        // The slice starts at screen column 12, so offset k below is column 12 + k; the registry
        // date at offset 45 ends it at 53.
        const std::string line = at(r, 12, 53);
        EXPECT_EQ(line.substr(0, 3), "reg") << dump();
        // The first non-blank offset equals the number of leading blanks: a three-digit size in
        // the ten columns gives 10 - 3 = 7.
        EXPECT_EQ(line.substr(12, 10).find_first_not_of(' '), 10u - std::to_string(small_registry(1).size()).size())
            << "size right-aligned in columns 13-22\n" << dump();
        EXPECT_EQ(line.substr(22, 2), "  ");
        // The file's date and time change with each run, so only their separators are checked.
        EXPECT_EQ(line.substr(26, 1), "/");
        EXPECT_EQ(line.substr(35, 1), ":");
        EXPECT_EQ(line.substr(41, 4), "    ");
        EXPECT_EQ(line.substr(45, 8), "01/09/26") << dump();
        ++listed;
    }
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(row(6), std::string(80, ' '));
}

TEST_F(FilePrompt, TwelveCandidatesScrollWithTheMoreMark) {
    registries(12);
    keys().script("{Enter}");
    run_out("*.TXT");
    // With the bottom edge on row 13, rows 2 to 12 hold eleven lines; the twelfth candidate is out
    // of sight, hence the mark.
    EXPECT_EQ(at(13, 10, 1), "\xc0") << dump();
    EXPECT_EQ(at(13, 65, 5), "More\x19") << dump();
    EXPECT_EQ(at(12, 12, 3), "reg") << dump();
    EXPECT_EQ(row(14), std::string(80, ' '));
}

TEST_F(FilePrompt, EscInThePickListReturnsToThePrompt) {
    registries(2);
    // Enter opens the list and Esc closes it; with no keys left, the run ends at the prompt.
    keys().script("{Enter}{Esc}");
    run_out("*.txt");
    EXPECT_EQ(at(21, 0, int(PROMPT.size())), PROMPT) << dump();
    EXPECT_EQ(at(22, 0, 6), "*.TXT ") << dump();
    EXPECT_EQ(at(1, 11, 25), "Pls select file to import") << "drawn over the list screen\n" << dump();
}

TEST_F(FilePrompt, ChosenFileIsTheRealOneByPosition) {
    write_file("registry_of_this_week.txt", small_registry(1));
    keys().script("{Enter}");
    run_out("*.txt");
    EXPECT_EQ(at(2, 12, 13), "registry_of_ ") << "cut to 12 columns\n" << dump();
    // The first Enter accepts the pattern, the second picks the top line. The full name must come
    // from the line's position, since the text shown was cut.
    keys().script("{Enter*2}");
    EXPECT_TRUE(DBNGET("*.txt"));
    EXPECT_EQ(globals().FNAME, "registry_of_this_week.txt");
}

TEST_F(FilePrompt, PatternWithADirectory) {
    ASSERT_EQ(mkdir((dir() + "/incoming").c_str(), 0755), 0);
    // Two files share a name and differ in header date, so the date tells which one was read.
    write_file("incoming/wao.txt", small_registry(1, "02/13/26"));
    write_file("wao.txt", small_registry(1));
    keys().script("{Enter*2}");
    EXPECT_TRUE(DBNGET("incoming/*.txt"));
    EXPECT_TRUE(same_name(globals().FNAME, "incoming/wao.txt")) << globals().FNAME;
    // "incoming/" is 9 characters, so this compares the bare file name, case included.
    EXPECT_EQ(globals().FNAME.substr(9), "wao.txt") << "the name as it is on disk";
    // Opening FNAME again shows that it keeps the directory and works as a path.
    EXPECT_TRUE(REGISTRY(globals().FNAME, false));
    EXPECT_EQ(line_reader().M_TEMPDAT, "02/13/26");
}

}  // namespace
}  // namespace plavik::test
