// A fixture for screen tests: a fresh run time on the headless backend, in a
// fresh temporary data directory, with the program's globals at their start
// values and today fixed at 12/23/2026.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/headless_backend.h"
#include "platform/runtime/runtime.h"

namespace plavik::test {

class Headless : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    rt::HeadlessBackend& keys() { return *hb_; }
    // Screen read back: a whole row (80 characters), or len characters at col.
    std::string row(int r) const;
    std::string at(int r, int c, int len) const;
    rt::Attr attr(int r, int c) const;
    std::string dump() const;          // all 25 rows, for failure messages
    const std::string& dir() const { return dir_; }
    // Writes a file into the data directory.
    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const;

    rt::HeadlessBackend* hb_ = nullptr;
    std::string dir_, old_cwd_;
};

// A fresh temporary directory (removed by the caller or left under /tmp).
std::string make_temp_dir(const std::string& tag);
void remove_tree(const std::string& dir);

}  // namespace plavik::test
