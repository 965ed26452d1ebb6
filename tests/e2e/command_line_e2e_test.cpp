// The command-line forms beside the program on the screen, in tmux: the
// program opens what plavik import made, and while it runs, import, export
// and check are told that the tables are in use (status 3) and change
// nothing; once it has ended they run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/command_output.h"
#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(E2ECommandLine, TheProgramOnTheScreenHoldsTheTablesAgainstTheCommands) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = make_temp_dir("e2e-cli");
    const std::string bin = std::getenv("PLAVIK_BIN") ? std::getenv("PLAVIK_BIN") : PLAVIK_BINARY_DIR "/plavik";
    const auto run = [&](const std::string& args) {
        return command_output("{ " + bin + " -C " + dir + " " + args + "; echo rc=$?; }");
    };
    const std::string sample = std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt";
    ASSERT_EQ(run("import " + sample), "300 jobs imported from " + sample + ", all match (no autoexec.sub)\nrc=0\n");
    {
        TmuxSession s(dir);
        ASSERT_TRUE(s.wait_for("Hit any key")) << pane_dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
        EXPECT_EQ(job_count(s), 300) << pane_dump(s);
        const std::string dbf = slurp(fs::path(dir) / "PLAVIK.DBF");
        const std::string in_use = "plavik: PLAVIK.DBF is in use by another program.\nrc=3\n";
        EXPECT_EQ(run("import " + sample), in_use);
        EXPECT_EQ(run("export --format json"), in_use);
        const std::string checked = run("check");
        EXPECT_EQ(checked.substr(0, 53), "PLAVIK.DBF: PLAVIK.DBF is in use by another program.\n") << checked;
        EXPECT_EQ(checked.substr(checked.size() - 5), "rc=3\n") << checked;
        EXPECT_EQ(slurp(fs::path(dir) / "PLAVIK.DBF"), dbf);
        EXPECT_TRUE(s.alive());
        quit_program(s);
    }
    EXPECT_EQ(run("export --marked").substr(0, 13), "MARKED,TITLE,");
    EXPECT_EQ(run("import " + sample).substr(0, 18), "300 jobs imported ");
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
