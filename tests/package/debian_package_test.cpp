// The Debian package that the source package test built (package-deb/ of
// the build directory): its files, its fields and its control archive, and
// the package installed with dpkg under a root of the test's own, run from
// an empty directory with its help found, and purged to nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "package_support.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// Takes the built .deb through two tests: one reads its file list, fields and control archive
// without installing it, the other installs, runs and purges it. SetUp finds the package and keeps
// its path in deb_, which every dpkg command in the tests then uses. The second test depends on
// its order: the options are tried first in an empty directory, then the full program runs in a
// tmux session, and the purge comes last, as it removes the binary and the help table that the
// earlier steps need.
class DebianPackage : public InstalledProgram {
protected:
    void SetUp() override {
        InstalledProgram::SetUp();
        const fs::path out = fs::path(PLAVIK_BINARY_DIR) / "package-deb";
        ASSERT_TRUE(fs::is_directory(out)) << "the source package test builds the package first";
        for (const auto& e : fs::directory_iterator(out)) {
            const std::string n = e.path().filename().string();
            // rfind with position 0 can match only at the start of the name. The underscore ends
            // the package name, so a file such as plavik-dbgsym_0.1_amd64.deb is passed over.
            if (e.path().extension() == ".deb" && n.rfind("plavik_", 0) == 0) deb_ = e.path().string();
        }
        ASSERT_FALSE(deb_.empty()) << "no plavik_*.deb in " << out;
    }
    std::string field(const std::string& name) const {
        std::string v = command_output("dpkg-deb -f '" + deb_ + "' " + name);
        // With no output, or newlines alone, find_last_not_of gives npos, and npos + 1 wraps to 0,
        // so the whole string is erased and an absent field reads as empty.
        v.erase(v.find_last_not_of('\n') + 1);
        return v;
    }
    std::string deb_;
};

TEST_F(DebianPackage, HoldsTheProgramItsHelpItsPageAndItsDocumentsAndNoScripts) {
    std::set<std::string> files;
    std::istringstream listing(command_output("dpkg-deb --fsys-tarfile '" + deb_ + "' | tar -t"));
    for (std::string line; std::getline(listing, line);)
        if (!line.empty() && line.back() != '/') files.insert(line);
    // Folders end in a slash in tar's listing and were dropped above. Comparing whole sets makes
    // an extra file fail the test as well as a missing one.
    EXPECT_EQ(files, (std::set<std::string>{"./usr/bin/plavik", "./usr/share/plavik/PLVHLP.DBF",
                                            "./usr/share/plavik/PLVHLP.DBT", "./usr/share/man/man1/plavik.1.gz",
                                            "./usr/share/doc/plavik/README.md.gz", "./usr/share/doc/plavik/copyright",
                                            "./usr/share/doc/plavik/changelog.gz"}));
    const std::string owners = command_output("dpkg-deb -c '" + deb_ + "'");
    EXPECT_NE(owners.find("-rwxr-xr-x root/root"), std::string::npos) << owners;
    // Finds an entry that its group may write to, such as a folder listed as drwxrwxr-x.
    EXPECT_EQ(owners.find("rwxrwx"), std::string::npos) << owners;
    EXPECT_EQ(command_output("dpkg-deb --ctrl-tarfile '" + deb_ + "' | tar -t | sort"), "./\n./control\n./md5sums\n")
        << "no maintainer scripts";

    EXPECT_EQ(field("Package"), "plavik");
    EXPECT_EQ(field("Version"), "0.1");
    EXPECT_EQ(field("Maintainer"), "The PLAVIK developers <plavik@plavik.org>");
    EXPECT_EQ(field("Recommends"), "lrzsz, unzip");
    const std::string depends = field("Depends");
    // Names are looked up as substrings, since an entry in Depends may carry a version condition
    // after the name.
    for (const char* lib : {"libncursesw6", "libtinfo6", "libtelnet2", "libc6", "libstdc++6"})
        EXPECT_NE(depends.find(lib), std::string::npos) << lib << ": " << depends;
    for (const char* other : {"gtest", "sqlite", "vterm", "python"})
        EXPECT_EQ(depends.find(other), std::string::npos) << other << ": " << depends;
    const std::string copyright = command_output("dpkg-deb --fsys-tarfile '" + deb_ +
                                                 "' | tar -xO ./usr/share/doc/plavik/copyright");
    EXPECT_NE(copyright.find("Copyright: 2026 The PLAVIK developers\nLicense: Expat\n"), std::string::npos) << copyright;
}

TEST_F(DebianPackage, InstallsUnderAPrivateRootRunsFromAnEmptyDirectoryAndPurgesToNothing) {
    // dpkg under a root of the test's own (the machine's packages are not
    // there, so their dependencies are let pass).
    const fs::path root = fs::path(root_) / "root";
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    // dpkg expects its database to exist under the root it is given. The temporary stream creates
    // an empty status file, which stands for a system with no packages.
    std::ofstream(root / "var/lib/dpkg/status").flush();
    // The two force options let an ordinary user run this: dpkg neither insists on being root nor
    // needs a chroot for maintainer scripts.
    const std::string dpkg = "dpkg --root='" + root.string() + "' --force-script-chrootless --force-not-root ";
    const std::string installed = with_status(dpkg + "--force-depends -i '" + deb_ + "'");
    ASSERT_TRUE(succeeded(installed)) << installed;
    EXPECT_EQ(command_output(dpkg + "-s plavik | grep ^Status"), "Status: install ok installed\n");

    // From an empty directory: the options answer and leave nothing there.
    const fs::path empty = fs::path(root_) / "empty";
    fs::create_directories(empty);
    const std::string bin = (root / "usr/bin/plavik").string();
    EXPECT_EQ(command_output("cd '" + empty.string() + "' && '" + bin + "' --version"), "plavik 0.1\n");
    EXPECT_EQ(command_output("cd '" + empty.string() + "' && '" + bin + "' --help").rfind("usage: plavik", 0), 0u);
    EXPECT_TRUE(fs::is_empty(empty));

    // The program itself: the banner names the project and its licence, and
    // the help of /usr/share/plavik under that root is found and copied.
    {
        // The block limits the life of s, so the session object is gone before the copied help is
        // read and the package purged. The banner is checked before the import question is
        // declined, while it is still on the screen.
        auto s = start(bin, "data");
        ASSERT_TRUE(s->wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(*s);
        EXPECT_EQ(s->row(1).substr(0, 79),
                  "Copyright (c) 2026 The PLAVIK developers.  Free software under the MIT licence.")
            << pane_dump(*s);
        EXPECT_NE(s->pane().find("the PLAVIK developers: write to plavik at plavik.org."), std::string::npos)
            << pane_dump(*s);
        EXPECT_EQ(s->pane().find("Imaginary"), std::string::npos) << pane_dump(*s);
        decline_first_import(*s);
        s->send_script("{F1}");
        EXPECT_TRUE(s->wait_for("Move the bar with the cursor keys")) << pane_dump(*s);
        s->send_script("{Esc}");
        (void)s->wait_until("the help to close",
                            [](const TmuxSession& t) { return t.pane().find("hit <esc> to return") == std::string::npos; }, 5);
        // The result of the wait is discarded. This check decides instead, so a help screen that
        // stays open is reported together with the pane.
        EXPECT_EQ(s->pane().find("hit <esc> to return"), std::string::npos) << "Esc closes the help\n" << pane_dump(*s);
        quit_program(*s);
    }
    EXPECT_EQ(slurp(fs::path(root_) / "data/PLVHLP.DBT"), slurp(root / "usr/share/plavik/PLVHLP.DBT"));

    const std::string purged = with_status(dpkg + "--purge plavik");
    ASSERT_TRUE(succeeded(purged)) << purged;
    EXPECT_NE(command_output(dpkg + "-s plavik").find("package 'plavik' is not installed"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "usr")) << "every file and folder of the package is gone";
    std::set<std::string> left;
    // The database under var/lib/dpkg belongs to dpkg and outlives the purge, so only files
    // outside it count as left over.
    for (const std::string& f : files_under(root))
        if (f.rfind("var/lib/dpkg/", 0) != 0) left.insert(f);
    // Dereferencing begin() is valid here because gtest evaluates the streamed message only when
    // the check fails, and then the set has an element.
    EXPECT_TRUE(left.empty()) << *left.begin();
    // The format file is dpkg's own. A list or checksum file still kept for the package would
    // appear in this output.
    EXPECT_EQ(command_output("ls '" + root.string() + "/var/lib/dpkg/info' | grep -v '^format$'"), "")
        << "no file of the package is listed";
}

}  // namespace
}  // namespace plavik::test
