// The Debian source package, built the way Debian builds packages: a clean
// copy of the tree, dpkg-buildpackage (source and binary, unsigned), and
// lintian over the result with its pedantic and informational tags on,
// where an error or a warning fails. The results stay in the build
// directory's package-deb/ for the tests that install the package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "package_support.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// The tags of lintian's output ("X: package[ type]: tag detail"), one a
// line, with their letter.
std::set<std::string> tags(const std::string& lintian) {
    std::set<std::string> out;
    std::istringstream in(lintian);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 3 || line[1] != ':' || line[2] != ' ') continue;
        const size_t colon = line.find(": ", 3);
        if (colon == std::string::npos) continue;
        const size_t end = line.find(' ', colon + 2);
        out.insert(line.substr(0, 1) + " " + line.substr(colon + 2, end - colon - 2));
    }
    return out;
}

TEST(DebianSourcePackage, BuildsFromACleanCopyOfTheTreeAndLintianPassesIt) {
    const fs::path out = fs::path(PLAVIK_BINARY_DIR) / "package-deb";
    fs::remove_all(out);
    const fs::path tree = out / "plavik";
    const std::string copied = copy_tree(tree);
    ASSERT_TRUE(succeeded(copied)) << copied;
    ASSERT_TRUE(fs::exists(tree / "debian/control") && fs::exists(tree / "CMakeLists.txt")) << copied;
    ASSERT_FALSE(fs::exists(tree / "build")) << "a clean copy holds no build directory";

    const std::string built = with_status("cd '" + tree.string() + "' && DEB_BUILD_OPTIONS=parallel=" + build_jobs() +
                                          " dpkg-buildpackage -us -uc");
    ASSERT_TRUE(succeeded(built)) << tail_of(built);
    std::string arch = command_output("dpkg --print-architecture");
    arch.erase(arch.find_last_not_of('\n') + 1);
    for (const std::string& f : std::vector<std::string>{"plavik_0.1.dsc", "plavik_0.1.tar.xz", "plavik_0.1_" + arch + ".deb",
                                "plavik_0.1_" + arch + ".changes", "plavik_0.1_" + arch + ".buildinfo"})
        EXPECT_TRUE(fs::exists(out / f)) << f << "\n" << tail_of(built);
    // The build took its flags from dpkg-buildflags, hardening included.
    EXPECT_NE(built.find("-D_FORTIFY_SOURCE=2"), std::string::npos) << tail_of(built);
    EXPECT_NE(built.find("-Wl,-z,now"), std::string::npos) << tail_of(built);

    // lintian over the .changes: the source package, the binary package and
    // its debug symbols.
    const std::string lintian = with_status("cd '" + out.string() + "' && lintian --pedantic --display-info --fail-on error,warning "
                                            "--tag-display-limit 0 plavik_0.1_" + arch + ".changes");
    {
        std::ofstream(out / "lintian.txt") << lintian;
    }
    EXPECT_TRUE(succeeded(lintian)) << lintian;
    for (const std::string& t : tags(lintian)) {
        EXPECT_TRUE(t[0] != 'E' && t[0] != 'W') << t << "\n" << lintian;
        EXPECT_EQ(t.find("hardening-"), std::string::npos) << t << "\n" << lintian;
    }

    // The program is hardened: position-independent, relocations read-only
    // and bound at start.
    const std::string program = (tree / "debian/plavik/usr/bin/plavik").string();
    const std::string header = command_output("readelf -h '" + program + "'");
    EXPECT_NE(header.find("DYN (Position-Independent Executable file)"), std::string::npos) << header;
    const std::string dynamic = command_output("readelf -d '" + program + "'");
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << dynamic;
    EXPECT_NE(command_output("readelf -l '" + program + "'").find("GNU_RELRO"), std::string::npos);
    const std::string symbols = command_output("readelf --dyn-syms -W '" + program + "'");
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
    EXPECT_NE(symbols.find("_chk@"), std::string::npos) << "fortified calls";
}

}  // namespace
}  // namespace plavik::test
