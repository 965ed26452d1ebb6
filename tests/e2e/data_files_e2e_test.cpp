// The real binary in tmux among files of the wrong kind: a jobs table of
// other fields, a FIFO as the standing criterion, a directory as the help
// table. Nothing holds the terminal: every step is told and the main menu
// is reached and left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/table_check.h"
#include "data/tables.h"
#include "platform/table/table.h"
#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

TEST(DataFilesE2E, FilesOfTheWrongKindAreToldAndTheProgramRunsOn) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = make_temp_dir("e2e-files");
    const fs::path d(dir);
    fs::copy_file(fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt", d / "wao.txt");
    std::vector<rt::FieldDef> fields = field_list(JOBS_NAMES, JOBS_TYPES, JOBS_WIDTHS);
    fields[0] = {"MARKED", 'N', 1, 0};
    rt::Table::create((d / "PLAVIK.DBF").string(), fields);
    ASSERT_EQ(mkfifo((d / "AUTOEXEC.SUB").c_str(), 0644), 0);
    fs::create_directory(d / "PLVHLP.DBF");
    {
        TmuxSession s(dir, "wao.txt");
        ASSERT_TRUE(s.wait_for("Jobs table damaged: kept as PLAVIK01.DBF/.DBT.")) << pane_dump(s);
        s.send_script("{Enter}");
        // The import runs at once (the registry is named), then the standing
        // criterion cannot be read.
        ASSERT_TRUE(s.wait_for("Cannot read autoexec.sub - criterion not loaded.", 60)) << pane_dump(s);
        EXPECT_EQ(s.pane().find("Retry"), std::string::npos) << pane_dump(s);
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("View Database")) << pane_dump(s);
        EXPECT_GT(job_count(s), 100) << pane_dump(s);
        s.send_script("{F1}");
        ASSERT_TRUE(s.wait_for("Sorry, no help -- PLVHLP.DBF is not a file.")) << pane_dump(s);
        s.send_script("{Enter}");
        quit_program(s);
    }
    EXPECT_TRUE(fs::is_fifo(d / "AUTOEXEC.SUB"));
    EXPECT_TRUE(fs::is_directory(d / "PLVHLP.DBF"));
    EXPECT_TRUE(fs::is_regular_file(d / "PLAVIK01.DBF"));
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
