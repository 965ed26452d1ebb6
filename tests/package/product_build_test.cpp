// The product builds with nothing but what debian/control's Build-Depends
// name: a configure with the tests and the benchmarks off, where neither
// GoogleTest nor SQLite can be found and pkg-config knows only the
// Build-Depends' own modules, succeeds, every CMake package it finds comes
// from one of them, and the default target builds everything the
// installation takes. And in a fresh copy of the tree, ./run followed by
// `cmake --install` works.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "package_support.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

// The packages that debian/control's Build-Depends name, versions left out.
std::set<std::string> build_depends() {
    const std::string control = slurp(fs::path(PLAVIK_SOURCE_DIR) / "debian/control");
    std::smatch m;
    std::set<std::string> out;
    if (!std::regex_search(control, m, std::regex("\nBuild-Depends:((?:[^\n]*)(?:\n[ \t][^\n]*)*)"))) return out;
    std::istringstream in(m[1].str());
    for (std::string dep; std::getline(in, dep, ',');) {
        std::smatch name;
        if (std::regex_search(dep, name, std::regex("[a-z0-9][a-z0-9+.-]+"))) out.insert(name.str());
    }
    return out;
}

// The package that holds a path, as dpkg knows it.
std::string owner(const std::string& path) {
    const std::string out = command_output("dpkg -S '" + path + "' 2>/dev/null | head -1");
    return out.substr(0, out.find_first_of(":,"));
}

class ProductBuild : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("product");
        deps_ = build_depends();
        ASSERT_TRUE(deps_.count("debhelper-compat") && deps_.count("libncurses-dev") && deps_.count("libtelnet-dev"))
            << "debian/control's Build-Depends read";
        // A pkg-config directory with the modules of the Build-Depends only.
        fs::create_directories(fs::path(dir_) / "pc");
        for (const std::string& d : deps_) {
            std::istringstream files(command_output("dpkg -L '" + d + "' 2>/dev/null | grep '/pkgconfig/.*[.]pc$'"));
            for (std::string pc; std::getline(files, pc);)
                fs::copy_file(pc, fs::path(dir_) / "pc" / fs::path(pc).filename(), fs::copy_options::skip_existing);
        }
        ASSERT_TRUE(fs::exists(fs::path(dir_) / "pc/ncursesw.pc") && fs::exists(fs::path(dir_) / "pc/libtelnet.pc"));
        ASSERT_EQ(command_output(env() + "pkg-config --exists vterm sqlite3 gtest; echo $?"), "1\n");
    }
    void TearDown() override { remove_tree(dir_); }
    std::string env() const { return "env -u PKG_CONFIG_PATH PKG_CONFIG_LIBDIR='" + dir_ + "/pc' "; }
    // Configures the source tree in build/, pkg-config knowing the modules of
    // the Build-Depends only.
    std::string configure(const std::string& options) const {
        return with_status(env() + std::string(PLAVIK_CMAKE) + " -S '" + PLAVIK_SOURCE_DIR + "' -B '" + dir_ +
                           "/build' -G Ninja -DCMAKE_BUILD_TYPE=Debug " + options);
    }
    // The same, where GoogleTest and SQLite cannot be found.
    std::string configure_product(const std::string& options) const {
        return configure("-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON " + options);
    }
    // The CMake packages the configure found (NAME_DIR, the folder of the
    // package's configuration) that come from a package the Build-Depends
    // do not name (nor CMake's own), one a line: "NAME from PACKAGE".
    std::string foreign_packages() const {
        const std::string cache = slurp(dir_ + "/build/CMakeCache.txt");
        const std::regex found("\n(\\w+)_DIR:PATH=(/[^\n]*/cmake/[^\n]*)");
        std::string out;
        for (auto it = std::sregex_iterator(cache.begin(), cache.end(), found); it != std::sregex_iterator(); ++it) {
            const std::string pkg = owner((*it)[2].str());
            if (!deps_.count(pkg) && pkg != "cmake-data") out += (*it)[1].str() + " from " + pkg + "\n";
        }
        return out;
    }
    std::string dir_;
    std::set<std::string> deps_;
};

TEST_F(ProductBuild, TheTestsAndTheBenchmarksNeedTheirOwnPackages) {
    // The same set-up fails, or finds a package the Build-Depends do not
    // name, the moment either is asked for: the checks below would see a
    // product build that reached for them.
    std::string log = configure_product("-DPLAVIK_TESTS=ON -DPLAVIK_BENCH=OFF");
    EXPECT_FALSE(succeeded(log)) << log;
    EXPECT_NE(log.find("GTest"), std::string::npos) << log;
    fs::remove_all(fs::path(dir_) / "build");
    log = configure_product("-DPLAVIK_TESTS=OFF -DPLAVIK_BENCH=ON");
    EXPECT_FALSE(succeeded(log)) << log;
    EXPECT_NE(log.find("vterm"), std::string::npos) << log;
    fs::remove_all(fs::path(dir_) / "build");
    log = configure("-DPLAVIK_TESTS=ON -DPLAVIK_BENCH=OFF");
    ASSERT_TRUE(succeeded(log)) << log;
    EXPECT_EQ(foreign_packages(), "GTest from libgtest-dev\n");
}

TEST_F(ProductBuild, ConfiguresBuildsAndInstallsWithTheProductsLibrariesOnly) {
    const std::string log = configure_product("-DPLAVIK_TESTS=OFF -DPLAVIK_BENCH=OFF");
    ASSERT_TRUE(succeeded(log)) << log;
    const std::string build = dir_ + "/build";
    // No target of the tests, the benchmarks or their peers.
    const std::string targets = command_output("ninja -C '" + build + "' -t targets all");
    for (const char* other : {"test_", "bench_", "peer_", "telnet_board", "plavik_testdouble", "plavik_peers", "fuzz_"})
        EXPECT_EQ(targets.find(other), std::string::npos) << other;
    EXPECT_EQ(foreign_packages(), "");
    const std::string cache = slurp(build + "/CMakeCache.txt");
    for (const char* other : {"GTest_DIR:PATH=/", "SQLite3_INCLUDE_DIR:PATH=/", "VTERM_FOUND:INTERNAL=1"})
        EXPECT_EQ(cache.find(other), std::string::npos) << other;

    const std::string built = with_status(std::string(PLAVIK_CMAKE) + " --build '" + build + "' -j " + build_jobs());
    ASSERT_TRUE(succeeded(built)) << tail_of(built);
    for (const char* f : {"plavik", "help/PLVHLP.DBF", "help/PLVHLP.DBT", "plavik.1.gz"})
        EXPECT_TRUE(fs::exists(fs::path(build) / f)) << f;
    const fs::path prefix = fs::path(dir_) / "prefix";
    const std::string installed =
        with_status(std::string(PLAVIK_CMAKE) + " --install '" + build + "' --prefix '" + prefix.string() + "'");
    ASSERT_TRUE(succeeded(installed)) << installed;
    EXPECT_EQ(files_under(prefix), INSTALLED);
}

TEST(FreshCopy, RunThenInstallWorks) {
    const std::string dir = make_temp_dir("fresh");
    const fs::path tree = fs::path(dir) / "plavik";
    const std::string copied = copy_tree(tree);
    ASSERT_TRUE(succeeded(copied)) << copied;
    ASSERT_TRUE(fs::exists(tree / "run")) << copied;
    ASSERT_FALSE(fs::exists(tree / "build"));
    // ./run passes its arguments to the program: --version ends it at once.
    const std::string ran = with_status("cd '" + tree.string() + "' && CMAKE_BUILD_PARALLEL_LEVEL=" + build_jobs() +
                                        " ./run --version");
    ASSERT_TRUE(succeeded(ran)) << tail_of(ran);
    EXPECT_NE(ran.find("\nplavik 0.1\nrc=0\n"), std::string::npos) << tail_of(ran);
    const fs::path prefix = fs::path(dir) / "prefix";
    const std::string installed = with_status("cd '" + tree.string() + "' && " + PLAVIK_CMAKE + " --install build --prefix '" +
                                              prefix.string() + "'");
    EXPECT_TRUE(succeeded(installed)) << installed;
    EXPECT_EQ(files_under(prefix), INSTALLED);
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
