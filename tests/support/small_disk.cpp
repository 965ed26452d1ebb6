// The small tmpfs of the full-disk tests, in a private mount namespace.
#include "support/small_disk.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace plavik::test {

namespace {

// The process's own mount namespace, made once; false with the reason when
// the machine does not allow it.
bool private_mounts(std::string& why) {
    static int state = 0;   // 0 not tried, 1 done, -1 refused
    static std::string reason;
    if (state == 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        bool ok = unshare(CLONE_NEWNS) == 0;
        if (!ok && unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            // Root inside the new user namespace, mapped to ourselves.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
            ok = true;
        }
        if (ok && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ok = false;
        if (!ok) reason = std::string("no mount namespace: ") + std::strerror(errno);
        state = ok ? 1 : -1;
    }
    why = reason;
    return state == 1;
}

std::string size_option(int kb) { return "size=" + std::to_string(kb) + "k,mode=0777"; }

}  // namespace

SmallDisk::SmallDisk(const std::string& dir, int kb) : dir_(dir) {
    mkdir(dir.c_str(), 0777);
    if (!private_mounts(why_)) return;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, size_option(kb).c_str()) != 0) {
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallDisk::resize(int kb) {
    return mounted_ && mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, size_option(kb).c_str()) == 0;
}

}  // namespace plavik::test
