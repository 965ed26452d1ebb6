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

// Who runs the suite, taken before a user namespace makes anyone root.
const uid_t suite_euid = geteuid();

// The process's own mount namespace, made once; false with the reason when
// the machine does not allow it.
bool private_mounts(std::string& why) {
    static int state = 0;   // 0 not tried, 1 done, -1 refused
    static std::string reason;
    if (state == 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        bool ok = unshare(CLONE_NEWNS) == 0;
        if (!ok) {
            reason = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
                // Root inside the new user namespace, mapped to ourselves.
                std::ofstream("/proc/self/setgroups") << "deny";
                std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
                std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
                ok = true;
                reason.clear();
            } else {
                reason += std::string(", and with a user namespace of its own: ") + std::strerror(errno);
            }
        }
        if (ok && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ok = false;
            reason = std::string("the new namespace's mounts cannot be made private: ") + std::strerror(errno);
        }
        state = ok ? 1 : -1;
    }
    why = reason;
    return state == 1;
}

std::string size_option(int kb) { return "size=" + std::to_string(kb) + "k,mode=0777"; }

}  // namespace

bool SmallDisk::must_be_had() { return suite_euid == 0; }

SmallDisk::SmallDisk(const std::string& dir, int kb) : dir_(dir) {
    mkdir(dir.c_str(), 0777);
    if (private_mounts(why_)) {
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, size_option(kb).c_str()) == 0) {
            mounted_ = true;
            return;
        }
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    why_ = "a full-disk test needs a tmpfs in a mount namespace of its own: " + why_ +
           (must_be_had() ? ". The suite runs as root, so this fails: let root unshare a mount namespace and mount"
                            " a tmpfs (in a container: CAP_SYS_ADMIN, and unshare allowed by its seccomp profile)"
                          : ". Skipped, as the suite does not run as root; run as root, the test fails here"
                            " instead");
}

SmallDisk::~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallDisk::resize(int kb) {
    return mounted_ && mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT, size_option(kb).c_str()) == 0;
}

}  // namespace plavik::test
