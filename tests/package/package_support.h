// What the package tests share: files read whole and listed, the files an
// installation holds, installed programs run in tmux, a shell command's output with its exit status, and a
// clean copy of the tree.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "e2e/tmux_session.h"
#include "support/command_output.h"
#include "support/headless.h"

namespace plavik::test {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The files under root, relative to it, with no directories.
inline std::set<std::string> files_under(const std::filesystem::path& root) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (!e.is_directory()) out.insert(std::filesystem::relative(e.path(), root).string());
    return out;
}

// What `cmake --install --prefix P` puts under P.
inline const std::set<std::string> INSTALLED = {
    "bin/plavik", "share/plavik/PLVHLP.DBF", "share/plavik/PLVHLP.DBT", "share/man/man1/plavik.1.gz",
    "share/doc/plavik/README.md", "share/doc/plavik/LICENSE"};

// A command line's output and errors, then "rc=N" on a line of its own.
inline std::string with_status(const std::string& command) {
    return command_output("(" + command + ") 2>&1; echo rc=$?");
}
inline bool succeeded(const std::string& output) {
    return output.size() >= 5 && output.compare(output.size() - 5, 5, "rc=0\n") == 0;
}
// The last lines of a long output, for a failure's message.
inline std::string tail_of(const std::string& output, size_t chars = 6000) {
    return output.size() <= chars ? output : "..." + output.substr(output.size() - chars);
}

// Copies the tree's own files (what git tracks, and new files it does not
// ignore: never a build directory) from the source directory into dest, as
// a fresh clone has them. Returns the copy's log; a failure ends in rc=N.
inline std::string copy_tree(const std::filesystem::path& dest) {
    std::filesystem::create_directories(dest);
    return with_status("cd '" + std::string(PLAVIK_SOURCE_DIR) +
                       "' && git ls-files -z --cached --others --exclude-standard"
                       " | tar --null --ignore-failed-read -T - -cf - | tar -C '" + dest.string() + "' -xf -");
}

// The parallel jobs of a build that a test starts: at most 6.
inline std::string build_jobs() {
    const std::string n = command_output("nproc");
    const int cores = std::atoi(n.c_str());
    return std::to_string(cores < 1 ? 1 : cores > 6 ? 6 : cores);
}

// Runs installed programs in tmux, each in a new empty directory under the
// test's own root.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
        root_ = make_temp_dir("package");
        const char* b = std::getenv("PLAVIK_BIN");
        built_ = b ? b : "";
    }
    void TearDown() override {
        if (built_.empty()) ::unsetenv("PLAVIK_BIN");
        else ::setenv("PLAVIK_BIN", built_.c_str(), 1);
        remove_tree(root_);
    }
    // A session of the program `bin` in a new empty directory under the test's root.
    std::unique_ptr<TmuxSession> start(const std::filesystem::path& bin, const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(root_) / name;
        std::filesystem::create_directories(dir);
        ::setenv("PLAVIK_BIN", bin.c_str(), 1);
        return std::make_unique<TmuxSession>(dir.string());
    }
    std::string root_, built_;
};

}  // namespace plavik::test
