// A fixture that runs each test in a fresh temporary directory (no screen),
// with small helpers to write and read files there.
#pragma once
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "support/headless.h"

namespace plavik::test {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        old_cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
        dir_ = make_temp_dir("files");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        if (chdir(old_cwd_.c_str()) != 0) { /* the temporary tree goes anyway */ }
        remove_tree(dir_);
    }
    static void put(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string slurp(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir_, old_cwd_;
};

}  // namespace plavik::test
