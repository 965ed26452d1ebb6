// PLAVIK installed: `cmake --install` of this build into a prefix of its
// own, the installed binary in tmux in an empty directory with help from
// the installed table; the manual page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "package_support.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// Installs the build under a private prefix, runs the installed binary in tmux and checks that
// help edited by the user is saved in the data directory, not in the installed table. The same
// binary is then run with the shared help removed. A separate test, which needs no installation,
// checks the manual page with man and lexgrog.
class Install : public InstalledProgram {};

TEST_F(Install, TheInstalledProgramCopiesTheInstalledHelpIntoAnEmptyDirectory) {
    const fs::path prefix = fs::path(root_) / "prefix";
    const std::string log = command_output(std::string(PLAVIK_CMAKE) + " --install '" + PLAVIK_BINARY_DIR +
                                           "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(files_under(prefix), INSTALLED) << log;
    // Both files are read before the program starts, so the comparisons after the run can show a
    // change to the installed copies.
    const std::string dbf = slurp(prefix / "share/plavik/PLVHLP.DBF"), dbt = slurp(prefix / "share/plavik/PLVHLP.DBT");
    EXPECT_EQ(dbt, slurp(fs::path(PLAVIK_BINARY_DIR) / "help/PLVHLP.DBT"));

    {
        auto s = start(prefix / "bin/plavik", "data");
        decline_first_import(*s);
        s->send_script("{F1}");
        ASSERT_TRUE(s->wait_for("use cursor keys to scroll, hit <esc> to return, <ctl-w> to save")) << pane_dump(*s);
        EXPECT_EQ(s->row(4).substr(0, 15), "   \u2502MAIN MENU") << pane_dump(*s);
        s->send_script("Edited here. {Ctrl-W}");
        ASSERT_TRUE(s->wait_for("No job selection criterion has been set.")) << pane_dump(*s);
        quit_program(*s);
    }
    const fs::path data = fs::path(root_) / "data";
    // Only the size is compared: saving a memo may change the block number stored in a record, but
    // not the record's length.
    EXPECT_EQ(slurp(data / "PLVHLP.DBF").size(), dbf.size());
    EXPECT_NE(slurp(data / "PLVHLP.DBT").find("Edited here. "), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "PLVHLP.DBT.$$$"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing the binary contents of both
    // files.
    EXPECT_TRUE(slurp(prefix / "share/plavik/PLVHLP.DBF") == dbf) << "the installed table is left as it was";
    EXPECT_TRUE(slurp(prefix / "share/plavik/PLVHLP.DBT") == dbt) << "the installed table is left as it was";

    // With no help table anywhere, the program runs without help.
    fs::remove_all(prefix / "share/plavik");
    // A fresh directory is needed, because "data" already holds its own copy of the help from the
    // first run.
    auto s = start(prefix / "bin/plavik", "bare");
    decline_first_import(*s);
    s->send_script("{F1}");
    EXPECT_TRUE(s->wait_for("Sorry, no help -- I can't find help file PLAVIK.HLP.")) << pane_dump(*s);
    EXPECT_FALSE(fs::exists(fs::path(root_) / "bare/PLVHLP.DBF"));
}

TEST(ManualPage, RendersWithoutAWarning) {
    const std::string page = std::string(PLAVIK_SOURCE_DIR) + "/doc/plavik.1";
    // As lintian reads manual pages: warnings only, the text thrown away.
    EXPECT_EQ(command_output("(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '" + page +
                             "' >/dev/null)"),
              "");
    EXPECT_EQ(command_output("lexgrog '" + page + "'"),
              page + ": \"plavik - full-screen database of the federal job opportunity registry\"\n");
    const std::string text = command_output("MANWIDTH=80 man -l '" + page + "' 2>/dev/null");
    for (const char* h : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "IMPORTING FROM A SCRIPT", "EXPORTING JOBS",
                          "CHECKING A DATA DIRECTORY", "KEYS", "FILES", "ENVIRONMENT",
                          "DIALLING A BOARD OVER THE INTERNET", "EXIT STATUS", "SEE ALSO"})
        EXPECT_NE(text.find(std::string("\n") + h + "\n"), std::string::npos) << h << "\n" << text;
}

}  // namespace
}  // namespace plavik::test
