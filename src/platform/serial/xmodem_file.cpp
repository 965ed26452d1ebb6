/*
 * Moves whole files over a byte line by wrapping an open descriptor in a callback, which
 * xmodem_receive() fills or xmodem_send() drains, while a progress box shows the running counts. A
 * receive writes to a locked temporary beside its target and renames it only after XM_DONE. The
 * lock is what remove_leftovers(), run at the start of each receive, tests before it deletes a
 * temporary. The key polls share the runtime's key queue with whatever reads the keyboard later,
 * so they take out only the key they look for.
 */
#include "platform/serial/xmodem_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/os/unique_fd.h"
#include "platform/overlay/progress_box.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"

namespace rt::serial {

namespace {

// Only blanks on the right go: "A.TXT  " gives "A.TXT". A name of blanks alone becomes empty,
// which both transfers refuse before resolving it.
std::string trimmed(const std::string& name) {
    size_t n = name.size();
    while (n > 0 && name[n - 1] == ' ') --n;
    return name.substr(0, n);
}

// The block count and bytes in the progress box in the middle of the
// screen, which gets its cells back when the transfer ends.
class XmodemBox {
public:
    // The members are initialised before this body runs, so the box exists when the first line
    // with zero counts is drawn.
    explicit XmodemBox(const char* verb) : verb_(verb) { show({}); }
    void update(const XmodemStats& st) {
        if (box_.due(seconds())) show(st);
    }

private:
    void show(const XmodemStats& st) {
        char line[64];
        // The minimum widths of 6 and 9 keep the line's length steady as the counts grow, so a new
        // line covers the old one.
        std::snprintf(line, sizeof line, " %s  Blocks %6ld  Bytes %9lld ", verb_, st.blocks, st.bytes);
        box_.show({line});
    }
    const char* verb_;
    ProgressBox box_{11, 18, 13, 61};
};

constexpr char TEMP_PREFIX[] = ".xmodem-";

// The temporary files of receives that were killed before they could end
// (mkstemp names: the prefix and six characters) are removed. A receive
// that is running holds a lock on its temporary for as long as it lasts,
// so only those that nobody holds go.
void remove_leftovers(const std::string& dir) {
    // sizeof counts the closing NUL, hence the minus one: 8 characters of prefix, so a leftover's
    // name has 14.
    const size_t prefix = sizeof TEMP_PREFIX - 1;
    std::error_code ec;
    // Errors land in ec instead of being thrown: a directory that cannot be listed ends the loop
    // and the receive goes on.
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix, TEMP_PREFIX) != 0 || name.size() != prefix + 6) continue;
        // Joined without a separator, so dir must be empty or end in its own slash.
        const std::string path = dir + name;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a FIFO
        // that happens to have such a name.
        const posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd) continue;
        struct stat held{}, named{};
        // The lock belongs to the opened file, not to its name. Device and inode are compared
        // after locking because the name may have been renamed or reused since the open.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
    }
}

// Keys typed meanwhile wait in the keyboard buffer; the first that `is`
// picks is taken out.
template <class F>
bool take_key(F is) {
    Runtime& r = runtime();
    // New keys join the queue's end first, so the scan sees older and newer keys in the order
    // typed.
    KeyEvent k;
    while (r.backend().next_key(k, 0)) r.queue.push_back(k);
    for (auto it = r.queue.begin(); it != r.queue.end(); ++it) {
        if (is(*it)) {
            r.queue.erase(it);
            return true;
        }
    }
    return false;
}

// The key code alone does not decide: the low byte of bios must also be 0x18, the control
// character of Ctrl-X.
bool is_ctrl_x(const KeyEvent& k) { return k.code == K::CTRL_X && (k.bios & 0xFF) == 0x18; }

}  // namespace

bool ctrl_x_pressed() { return take_key(is_ctrl_x); }

bool esc_or_ctrl_x_pressed() {
    return take_key([](const KeyEvent& k) { return is_ctrl_x(k) || k.code == K::ESC; });
}

int xmodem_receive_file(ByteLine& line, const std::string& typed, const XmodemTimes& times) {
    const std::string given = trimmed(typed);
    if (given.empty()) return XM_FILE_ERROR;
    const std::string target = resolve_name(given);
    struct stat st{};
    // A name that does not exist yet passes; the refusal comes before a temporary is made.
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return XM_FILE_ERROR;
    const std::string dir = dir_part(target);
    remove_leftovers(dir);
    // In the target's own directory, so that rename() stays within one file system. mkstemp()
    // writes the six characters over the X's in place.
    std::string temp = dir + TEMP_PREFIX + "XXXXXX";
    posix::UniqueFd file(::mkstemp(temp.data()));
    if (!file) return XM_FILE_ERROR;
    // Held until the temporary is renamed or removed: see remove_leftovers().
    const posix::UniqueFd lock(::open(temp.c_str(), O_RDONLY | O_CLOEXEC));
    // A separate open carries the lock, so closing `file` before the rename does not release it.
    if (lock) ::flock(lock.get(), LOCK_EX);
    // The mask can only be read by setting it, so it is put back at once. mkstemp() creates the
    // file with mode 0600; with a mask of 022 it becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd = file.get();
    ::fchmod(fd, 0666 & ~mask);

    auto sink = [fd](const uint8_t* p, size_t n) {
        // write() may take only part of the bytes, so the rest is offered again; a return of 0
        // counts as failure, which keeps the loop from spinning.
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            p += w;
            n -= size_t(w);
        }
        return true;
    };
    int r;
    {
        XmodemBox box("Receiving");
        r = xmodem_receive(line, sink, times, [&](const XmodemStats& s) { box.update(s); });
    }
    // close() stands first so that it runs whatever the result; it can report a late write error,
    // which must stop the rename. An earlier failure code is kept.
    if (file.close() != 0 && r == XM_DONE) r = XM_FILE_ERROR;
    if (r == XM_DONE && ::rename(temp.c_str(), target.c_str()) != 0) r = XM_FILE_ERROR;
    // Also reached when the rename itself failed.
    if (r != XM_DONE) ::unlink(temp.c_str());
    return r;
}

int xmodem_send_file(ByteLine& line, const std::string& typed, const XmodemTimes& times) {
    const std::string given = trimmed(typed);
    if (given.empty()) return XM_FILE_ERROR;
    const posix::UniqueFd file(::open(resolve_name(given).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return XM_FILE_ERROR;
    const int fd = file.get();
    struct stat st{};
    // Checked on the open descriptor, so it is the very file that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return XM_FILE_ERROR;
    auto source = [fd](uint8_t* p, size_t n) -> long {
        size_t got = 0;
        // Reads on until n bytes are there, so a short count means the end: with n = 128, a file
        // of 300 bytes gives 128, 128, 44, then 0.
        while (got < n) {
            const ssize_t k = ::read(fd, p + got, n - got);
            if (k < 0 && errno == EINTR) continue;
            if (k < 0) return -1;
            if (k == 0) break;
            got += size_t(k);
        }
        return long(got);
    };
    int r;
    {
        XmodemBox box("Sending");
        r = xmodem_send(line, source, times, [&](const XmodemStats& s) { box.update(s); });
    }
    return r;
}

long xmodem_file_seconds(const std::string& typed, long bps, int block_size) {
    struct stat st{};
    if (::stat(resolve_name(trimmed(typed)).c_str(), &st) != 0) return -1;
    return xmodem_send_seconds(st.st_size, bps, block_size);
}

}  // namespace rt::serial
