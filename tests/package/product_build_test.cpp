// The product builds with nothing but its own libraries: a configure with
// the tests and the benchmarks off, where neither GoogleTest nor SQLite can
// be found and pkg-config knows only ncursesw and libtelnet, succeeds, and
// the default target builds everything the installation takes. And in a
// fresh copy of the tree, ./run followed by `cmake --install` works.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "package_support.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

class ProductBuild : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("product");
        // A pkg-config directory with the product's libraries only.
        fs::create_directories(fs::path(dir_) / "pc");
        std::istringstream pcs(command_output("pkg-config --path ncursesw libtelnet"));
        int n = 0;
        for (std::string pc; std::getline(pcs, pc); ++n)
            fs::copy_file(pc, fs::path(dir_) / "pc" / fs::path(pc).filename());
        ASSERT_EQ(n, 2) << "ncursesw's and libtelnet's pkg-config files";
        ASSERT_EQ(command_output(env() + "pkg-config --print-requires --print-requires-private ncursesw libtelnet"), "");
    }
    void TearDown() override { remove_tree(dir_); }
    std::string env() const { return "env -u PKG_CONFIG_PATH PKG_CONFIG_LIBDIR='" + dir_ + "/pc' "; }
    // Configures the source tree in build/ with the product's libraries only.
    std::string configure(const std::string& options) const {
        return with_status(env() + std::string(PLAVIK_CMAKE) + " -S '" + PLAVIK_SOURCE_DIR + "' -B '" + dir_ +
                           "/build' -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "
                           "-DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON " + options);
    }
    std::string dir_;
};

TEST_F(ProductBuild, TheTestsAndTheBenchmarksNeedTheirOwnPackages) {
    // The same set-up fails the moment either is asked for: the check below
    // would see a product build that reached for them.
    std::string log = configure("-DPLAVIK_TESTS=ON -DPLAVIK_BENCH=OFF");
    EXPECT_FALSE(succeeded(log)) << log;
    EXPECT_NE(log.find("GTest"), std::string::npos) << log;
    fs::remove_all(fs::path(dir_) / "build");
    log = configure("-DPLAVIK_TESTS=OFF -DPLAVIK_BENCH=ON");
    EXPECT_FALSE(succeeded(log)) << log;
    EXPECT_NE(log.find("vterm"), std::string::npos) << log;
}

TEST_F(ProductBuild, ConfiguresBuildsAndInstallsWithTheProductsLibrariesOnly) {
    const std::string log = configure("-DPLAVIK_TESTS=OFF -DPLAVIK_BENCH=OFF");
    ASSERT_TRUE(succeeded(log)) << log;
    const std::string build = dir_ + "/build";
    // No target of the tests, the benchmarks or their peers.
    const std::string targets = command_output("ninja -C '" + build + "' -t targets all");
    for (const char* other : {"test_", "bench_", "peer_", "telnet_board", "plavik_testdouble", "plavik_peers", "fuzz_"})
        EXPECT_EQ(targets.find(other), std::string::npos) << other;
    for (const char* cache : {"GTest_DIR:PATH=/", "SQLite3_INCLUDE_DIR:PATH=/", "VTERM_FOUND:INTERNAL=1"})
        EXPECT_EQ(slurp(build + "/CMakeCache.txt").find(cache), std::string::npos) << cache;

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
