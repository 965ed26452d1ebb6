// Whole reads and writes at a file offset, retried on interruption.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace rt::posix {

inline std::string error_text() { return std::strerror(errno); }

inline bool write_at(int fd, const char* p, size_t n, uint64_t at) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, off_t(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
        at += uint64_t(w);
    }
    return true;
}

inline bool read_at(int fd, char* p, size_t n, uint64_t at) {
    while (n > 0) {
        ssize_t r = ::pread(fd, p, n, off_t(at));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
        at += uint64_t(r);
    }
    return true;
}

// An open-file-description lock on the whole file, shared or exclusive,
// taken without waiting: 0, or the errno (EAGAIN when another open of the
// file holds a lock that conflicts). The lock belongs to the open file, so
// that a forked child shares it and closing its copy keeps it; it goes when
// the last descriptor of that open file closes, or the process dies. A
// second call converts it atomically.
inline int lock_whole_file(int fd, bool exclusive) {
    struct flock l {};
    l.l_type = exclusive ? F_WRLCK : F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    l.l_pid = 0;
    while (::fcntl(fd, F_OFD_SETLK, &l) != 0) {
        if (errno == EINTR) continue;
        return errno == EACCES ? EAGAIN : errno;
    }
    return 0;
}

// Creates (or replaces) a file holding exactly `bytes`; 0 or the errno.
// The bytes go to a file beside it first, which takes the name once they
// are all on disk: the file appears whole or not at all, and a file it
// replaces stays as it was when the write fails.
inline int create_file(const std::string& path, const std::string& bytes) {
    const std::string beside = path + ".$$$";
    int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int err = write_at(fd, bytes.data(), bytes.size(), 0) ? 0 : (errno ? errno : EIO);
    if (!err && ::fdatasync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(beside.c_str(), path.c_str()) != 0) err = errno;
    if (err) ::unlink(beside.c_str());
    return err;
}

}  // namespace rt::posix
