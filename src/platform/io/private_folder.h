// A folder of our own inside a directory, for work that must not be seen
// half done (a program writing files we check before they take their
// place). It is held for as long as the object lives and goes, with all it
// holds, when the object goes. Folders of the same prefix that nobody holds
// (left by a run that was killed) are removed when a new one is made.
#pragma once
#include <string>

#include "platform/os/unique_fd.h"

namespace rt {

class PrivateFolder {
public:
    // In `dir` ("" for the current directory), named prefix + six characters.
    PrivateFolder(const std::string& dir, const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    // Its path (absolute); "" when it could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    posix::UniqueFd fd_;   // the lock that says the folder is held
};

}  // namespace rt
