// A small file system for the tests of a full disk: a tmpfs of a given size
// mounted on a directory, in a mount namespace of the test process's own
// (the machine's mounts are never touched). Where the machine refuses
// namespaces, available() is false and the test says so.
#pragma once
#include <string>

namespace plavik::test {

class SmallDisk {
public:
    SmallDisk(const std::string& dir, int kb);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool available() const { return mounted_; }
    const std::string& why_not() const { return why_; }
    // Space freed (or taken): the same files on a file system of kb KB.
    bool resize(int kb);

private:
    std::string dir_, why_;
    bool mounted_ = false;
};

}  // namespace plavik::test
