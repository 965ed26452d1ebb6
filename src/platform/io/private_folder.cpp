/*
 * Makes a uniquely named folder and marks it as in use by an flock on its open descriptor, which
 * the system drops when the process dies. The constructor first sweeps away matching folders whose
 * lock is free, then makes and locks its own; the destructor removes it.
 */
#include "platform/io/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace rt {

namespace {

namespace fs = std::filesystem;

// Removes the folders of the prefix that no live one holds.
void remove_leftovers(const fs::path& dir, const std::string& prefix) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        // Six is the length mkdtemp fills in: with prefix "job", only nine-character names
        // starting "job" qualify.
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0 || std::strlen(e->d_name) != prefix.size() + 6)
            continue;
        const fs::path p = dir / e->d_name;
        // A symbolic link or plain file of such a name fails to open here and is left alone.
        const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
        ::close(fd);
    }
    ::closedir(d);
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec).lexically_normal();
    if (ec) return;
    remove_leftovers(base, prefix);
    std::string t = (base / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(t.data())) return;
    fd_ = ::open(t.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A sweep elsewhere may hold the lock at this moment; the folder is then given up.
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::rmdir(t.c_str());
        return;
    }
    // Set last, so an empty path_ means there is nothing to remove.
    path_ = t;
}

PrivateFolder::~PrivateFolder() {
    // Removal comes before the close, while the lock still keeps other sweeps out.
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace rt
