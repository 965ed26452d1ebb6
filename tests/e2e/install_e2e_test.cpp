// PLAVIK installed: `cmake --install` into a prefix of its own, the
// installed binary in tmux in an empty directory with help from the
// installed table; the Debian package's contents, fields, and an install
// and removal with dpkg under a root of its own; the manual page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "support/command_output.h"
#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// Reads a file's bytes unchanged. A file that cannot be opened gives an empty string, the same as
// an empty file.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The files of a prefix, relative to it, with no directories.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> out;
    // The iterator throws if the root does not exist; the names go into a set, so the order of the
    // walk does not matter.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// The prefix must hold exactly these files, while the package listing is only searched for each of
// them under ./usr/.
const std::set<std::string> INSTALLED = {
    "bin/plavik", "share/plavik/PLVHLP.DBF", "share/plavik/PLVHLP.DBT", "share/man/man1/plavik.1.gz",
    "share/doc/plavik/README.md"};

// Each test works under its own root_. start() points PLAVIK_BIN at the binary under test, and
// since the environment is shared by the whole process, TearDown() puts back the value that
// SetUp() kept.
class E2EInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
        root_ = make_temp_dir("e2e-install");
        // getenv() gives null when the variable is unset, and a later setenv() may invalidate its
        // pointer, so the value is copied into a string.
        const char* b = std::getenv("PLAVIK_BIN");
        built_ = b ? b : "";
    }
    void TearDown() override {
        // An empty built_ stands for "was not set", so the variable is removed rather than set to
        // nothing.
        if (built_.empty()) ::unsetenv("PLAVIK_BIN");
        else ::setenv("PLAVIK_BIN", built_.c_str(), 1);
        remove_tree(root_);
    }
    // A session of the program `bin` in a new empty directory under the test's root.
    std::unique_ptr<TmuxSession> start(const fs::path& bin, const std::string& name) {
        const fs::path dir = fs::path(root_) / name;
        fs::create_directories(dir);
        ::setenv("PLAVIK_BIN", bin.c_str(), 1);
        // The caller owns the session; the tests close it with an inner block before they read the
        // files it worked on.
        return std::make_unique<TmuxSession>(dir.string());
    }
    std::string root_, built_;
};

TEST_F(E2EInstall, TheInstalledProgramCopiesTheInstalledHelpIntoAnEmptyDirectory) {
    const fs::path prefix = fs::path(root_) / "prefix";
    const std::string log = command_output(std::string(PLAVIK_CMAKE) + " --install '" + PLAVIK_BINARY_DIR +
                                           "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(files_under(prefix), INSTALLED) << log;
    // Taken before the program runs, these bytes are what the installed table is compared with
    // afterwards.
    const std::string dbf = slurp(prefix / "share/plavik/PLVHLP.DBF"), dbt = slurp(prefix / "share/plavik/PLVHLP.DBT");
    EXPECT_EQ(dbt, slurp(fs::path(PLAVIK_BINARY_DIR) / "help/PLVHLP.DBT"));

    {
        auto s = start(prefix / "bin/plavik", "data");
        decline_first_import(*s);
        s->send_keys("F1");
        ASSERT_TRUE(s->wait_for("use cursor keys to scroll, hit <esc> to return, <ctl-w> to save")) << pane_dump(*s);
        // substr() counts bytes, not columns: three blanks, three bytes for the UTF-8 box line and
        // nine for MAIN MENU make 15.
        EXPECT_EQ(s->row(4).substr(0, 15), "   \u2502MAIN MENU") << pane_dump(*s);
        s->send_text("Edited here. ");
        s->send_keys("C-w");
        ASSERT_TRUE(s->wait_for("No job selection criterion has been set.")) << pane_dump(*s);
        quit_program(*s);
    }
    const fs::path data = fs::path(root_) / "data";
    // The edit belongs in the memo file of the directory's own copy: the .DBF keeps its size, the
    // text is found in the .DBT, and no .$$$ file stays behind.
    EXPECT_EQ(slurp(data / "PLVHLP.DBF").size(), dbf.size());
    EXPECT_NE(slurp(data / "PLVHLP.DBT").find("Edited here. "), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "PLVHLP.DBT.$$$"));
    // Compared with == inside EXPECT_TRUE so that a failure does not print the binary contents.
    EXPECT_TRUE(slurp(prefix / "share/plavik/PLVHLP.DBF") == dbf) << "the installed table is left as it was";
    EXPECT_TRUE(slurp(prefix / "share/plavik/PLVHLP.DBT") == dbt) << "the installed table is left as it was";

    // With no help table anywhere, the program runs without help.
    fs::remove_all(prefix / "share/plavik");
    // A new directory is needed here, since "data" already has its own copy of the help table.
    auto s = start(prefix / "bin/plavik", "bare");
    decline_first_import(*s);
    s->send_keys("F1");
    EXPECT_TRUE(s->wait_for("Sorry, no help -- I can't find help file PLAVIK.HLP.")) << pane_dump(*s);
    EXPECT_FALSE(fs::exists(fs::path(root_) / "bare/PLVHLP.DBF"));
}

TEST_F(E2EInstall, TheDebianPackageHoldsTheProgramAndInstallsAndRemovesCleanly) {
    const fs::path out = fs::path(root_) / "deb";
    const std::string log = command_output(std::string(PLAVIK_CPACK) + " -G DEB --config '" + PLAVIK_BINARY_DIR +
                                           "/CPackConfig.cmake' -B '" + out.string() + "'");
    fs::path deb;
    // Checked first because directory_iterator throws on a missing directory.
    ASSERT_TRUE(fs::is_directory(out)) << log;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") deb = e.path();
    // The rest of the name varies, so the package is found by its extension and only the start is
    // compared. With no .deb at all the path stays empty and this fails.
    ASSERT_EQ(deb.filename().string().rfind("plavik_0.1_", 0), 0u) << log;

    const std::string listing = command_output("dpkg-deb -c '" + deb.string() + "'");
    // The blank before and the line end after tie the match to a whole path: bin/plavik cannot be
    // satisfied by a longer name.
    for (const std::string& f : INSTALLED)
        EXPECT_NE(listing.find(" ./usr/" + f + "\n"), std::string::npos) << f << "\n" << listing;
    EXPECT_NE(listing.find("-rwxr-xr-x root/root"), std::string::npos) << listing;
    // Only the library names are looked for, as version bounds may stand between them.
    const std::string depends = command_output("dpkg-deb -f '" + deb.string() + "' Depends");
    for (const char* lib : {"libncursesw6", "libtinfo6", "libtelnet2", "libc6", "libstdc++6"})
        EXPECT_NE(depends.find(lib), std::string::npos) << lib << ": " << depends;
    EXPECT_EQ(command_output("dpkg-deb -f '" + deb.string() + "' Recommends"), "lrzsz, unzip\n");

    // dpkg under a root of the test's own (the machine's packages are not
    // there, so their dependencies are let pass).
    const fs::path root = fs::path(root_) / "root";
    // dpkg needs its own database under the new root: these folders and a status file, which is
    // empty because no package is installed yet.
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    std::ofstream(root / "var/lib/dpkg/status").flush();
    const std::string dpkg = "dpkg --root='" + root.string() + "' --force-script-chrootless --force-not-root ";
    // The echo puts dpkg's exit status into the captured text, where the next check looks for
    // rc=0.
    const std::string installed = command_output("(" + dpkg + "--force-depends -i '" + deb.string() + "') 2>&1; echo rc=$?");
    ASSERT_NE(installed.find("rc=0"), std::string::npos) << installed;
    EXPECT_EQ(command_output(dpkg + "-s plavik | grep ^Status"), "Status: install ok installed\n");

    // The packaged program finds its help in /usr/share/plavik under that root.
    {
        auto s = start(root / "usr/bin/plavik", "data");
        decline_first_import(*s);
        s->send_keys("F1");
        EXPECT_TRUE(s->wait_for("Move the bar with the cursor keys")) << pane_dump(*s);
    }
    // Help was opened but not edited, so the copy in the data directory must equal the packaged
    // memo file byte for byte.
    EXPECT_EQ(slurp(fs::path(root_) / "data/PLVHLP.DBT"), slurp(root / "usr/share/plavik/PLVHLP.DBT"));

    const std::string removed = command_output("(" + dpkg + "-r plavik) 2>&1; echo rc=$?");
    ASSERT_NE(removed.find("rc=0"), std::string::npos) << removed;
    // A plain remove is enough for this: dpkg keeps an entry for a removed package only while
    // configuration files of it remain.
    EXPECT_NE(command_output(dpkg + "-s plavik").find("package 'plavik' is not installed"), std::string::npos);
    // The test made only var under this root, so usr came with the package and must go with it.
    EXPECT_FALSE(fs::exists(root / "usr")) << "every file and folder of the package is gone";
}

TEST(E2EManualPage, RendersWithoutAWarning) {
    const std::string page = std::string(PLAVIK_SOURCE_DIR) + "/doc/plavik.1";
    // As lintian reads manual pages: warnings only, the text thrown away.
    EXPECT_EQ(command_output("(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z '" + page +
                             "' >/dev/null)"),
              "");
    // lexgrog reads the name and description as the whatis index would, so the NAME section must
    // keep to the "name - description" form.
    EXPECT_EQ(command_output("lexgrog '" + page + "'"),
              page + ": \"plavik - full-screen database of the federal job opportunity registry\"\n");
    const std::string text = command_output("MANWIDTH=80 man -l '" + page + "' 2>/dev/null");
    // A line end on both sides means the heading stands alone at the left margin; the same word
    // inside indented text does not count.
    for (const char* h : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "IMPORTING FROM A SCRIPT", "EXPORTING JOBS",
                          "CHECKING A DATA DIRECTORY", "KEYS", "FILES", "ENVIRONMENT",
                          "DIALLING A BOARD OVER THE INTERNET", "EXIT STATUS", "SEE ALSO"})
        EXPECT_NE(text.find(std::string("\n") + h + "\n"), std::string::npos) << h << "\n" << text;
}

}  // namespace
}  // namespace plavik::test
