/*
 * Makes a uniquely named folder and marks it as in use with an exclusive flock() on its own
 * descriptor. Before that, the constructor sweeps folders of the same prefix whose lock it can
 * take. When any step fails, path_ stays empty and the destructor removes nothing.
 */
#include "platform/io/private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace rt {

namespace {

namespace fs = std::filesystem;

// Removes the folders of the prefix that no live one holds.
void remove_leftovers(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // mkdtemp() fills in six characters, so with the prefix "tmp" only names of nine
        // characters qualify.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const fs::path p = dir / name;
        const posix::UniqueFd fd(::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            std::error_code gone;
            fs::remove_all(p, gone);
        }
    }
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    const fs::path base = fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec).lexically_normal();
    if (ec) return;
    remove_leftovers(base, prefix);
    std::string t = (base / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(t.data())) return;
    fd_.reset(::open(t.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd_ || ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        fd_.reset();
        ::rmdir(t.c_str());
        return;
    }
    path_ = t;
}

PrivateFolder::~PrivateFolder() {
    if (!path_.empty()) {
        // The error_code form keeps a failed removal from throwing out of the destructor; fd_ goes
        // after this body, so the lock outlasts the removal.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
}

}  // namespace rt
