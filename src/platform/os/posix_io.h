// Whole reads and writes at a file offset, retried on interruption.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace rt::posix {

inline std::string error_text() { return std::strerror(errno); }
// The reason open_regular() refused a name, said as a person would: a
// directory, FIFO or device in a file's place is "not a file".
inline std::string not_a_file_or_error() { return errno == EISDIR || errno == ENXIO ? "not a file" : error_text(); }

// Opens an existing file only when it is a regular file, and without
// blocking: a FIFO or a device in its place never holds the caller in
// open(). A directory gives EISDIR, anything else that is not a regular
// file ENXIO; -1 then, with errno set. The descriptor blocks as usual.
inline int open_regular(const char* path, int flags) {
    const int fd = ::open(path, flags | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
    if (err) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// The crash tests' view of files written whole: called when the new bytes
// are on disk beside the file's name and about to take it, so that a test
// can end the process there. Null in the program.
inline void (*beside_hook)() = nullptr;
inline void before_taking_name() {
    if (beside_hook) beside_hook();
}

// Moves all n bytes at `at` through `op` (pread or pwrite), again after an
// interruption; false at an error or at the end of the file.
template <typename Byte, typename Op>
inline bool whole_at(Op op, int fd, Byte* p, size_t n, uint64_t at) {
    while (n > 0) {
        const ssize_t k = op(fd, p, n, off_t(at));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
        at += uint64_t(k);
    }
    return true;
}

inline bool write_at(int fd, const char* p, size_t n, uint64_t at) {
    return whole_at([](int f, const char* b, size_t c, off_t o) { return ::pwrite(f, b, c, o); }, fd, p, n, at);
}

inline bool read_at(int fd, char* p, size_t n, uint64_t at) {
    return whole_at([](int f, char* b, size_t c, off_t o) { return ::pread(f, b, c, o); }, fd, p, n, at);
}

// The disk set to writing bytes [from, to) of the file (to 0: up to its
// end), without waiting for it: a sync that follows finds little left.
// Nothing is made durable here.
inline void start_write_out(int fd, uint64_t from = 0, uint64_t to = 0) {
#ifdef SYNC_FILE_RANGE_WRITE
    if (to == 0 || to > from) ::sync_file_range(fd, off_t(from), to == 0 ? 0 : off_t(to - from), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)from, (void)to;
#endif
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
// replaces stays as it was when the write fails. Not `durable`: the name
// is taken once the bytes are written, not waiting for the disk. To a
// process that is killed the file is still whole or absent; a crash of
// the system may leave it shorter. For a file whose being there is all
// it says.
inline int create_file(const std::string& path, const std::string& bytes, bool durable = true) {
    const std::string beside = path + ".$$$";
    // Never through a link, and never waiting on a FIFO of that name.
    int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return errno;
    int err = write_at(fd, bytes.data(), bytes.size(), 0) ? 0 : (errno ? errno : EIO);
    if (!err && durable && ::fdatasync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) before_taking_name();
    if (!err && ::rename(beside.c_str(), path.c_str()) != 0) err = errno;
    if (err) ::unlink(beside.c_str());
    return err;
}

}  // namespace rt::posix
