// A small file system for the tests of a full disk: a tmpfs of a given size
// mounted on a directory, in a mount namespace of the test process's own
// (the machine's mounts are never touched). Where the machine refuses
// namespaces, available() is false and why_not() says why; a test then ends
// by NEED_SMALL_DISK.
#pragma once
#include <string>

#include <gtest/gtest.h>

// Ends the test when the disk could not be had, saying why: a failure where
// the suite runs as root, which can always have a mount namespace unless the
// machine is set against it (a full-disk test never run proves nothing); a
// skip for another user, whom the machine may refuse user namespaces.
#define NEED_SMALL_DISK(disk)                                                        \
    do {                                                                             \
        if (!(disk).available()) {                                                   \
            if (::plavik::test::SmallDisk::must_be_had()) FAIL() << (disk).why_not(); \
            GTEST_SKIP() << (disk).why_not();                                         \
        }                                                                            \
    } while (0)

namespace plavik::test {

class SmallDisk {
public:
    SmallDisk(const std::string& dir, int kb);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool available() const { return mounted_; }
    const std::string& why_not() const { return why_; }
    // True where the suite runs as root: there a disk not had is a failure.
    static bool must_be_had();
    // Space freed (or taken): the same files on a file system of kb KB.
    bool resize(int kb);

private:
    std::string dir_, why_;
    bool mounted_ = false;
};

}  // namespace plavik::test
