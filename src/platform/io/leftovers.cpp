// The sweep of a killed run's temporaries, under the lock on the directory
// that every run holds.
#include "platform/io/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/os/clock.h"

namespace rt {

namespace {

bool matches(const std::vector<std::string>& patterns, const std::string& name) {
    for (const std::string& p : patterns)
        if (wildcard_match(p, name)) return true;
    return false;
}

std::vector<std::string> delete_matching(const std::vector<std::string>& patterns) {
    std::vector<std::string> gone;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        struct stat st;
        if (!matches(patterns, name) || ::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(name.c_str()) == 0) gone.push_back(name);
    }
    return gone;
}

// A shared hold, waited for while another run sweeps (a moment); a run
// that cannot have it within a second goes on without. The wait is for
// another process, so it is on the system's clock, whatever the backend's.
void hold_shared(int fd) {
    for (int i = 0; i < 100; ++i) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
        system_clock().sleep_ms(10);
    }
}

}  // namespace

std::vector<std::string> sweep_leftovers(const std::vector<std::string>& patterns) {
    DirectoryHold& hold = runtime().directory_hold.get();
    std::vector<std::string> gone;
    // A hold on a directory that is no longer the current one goes.
    struct stat here, held;
    if (hold.fd && (::stat(".", &here) != 0 || ::fstat(hold.fd.get(), &held) != 0 || here.st_ino != held.st_ino ||
                    here.st_dev != held.st_dev))
        hold.fd.reset();
    if (!hold.fd) hold.fd.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!hold.fd) return gone;
    // Alone: no other run holds the directory, so none is writing there.
    // Where the lock cannot be had at all (a file system without it) the
    // files stay.
    if (::flock(hold.fd.get(), LOCK_EX | LOCK_NB) == 0) gone = delete_matching(patterns);
    hold_shared(hold.fd.get());
    return gone;
}

}  // namespace rt
