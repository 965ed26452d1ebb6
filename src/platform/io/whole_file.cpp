// A file written beside its name and renamed once whole.
#include "platform/io/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/io/files.h"
#include "platform/os/posix_io.h"

namespace rt {

namespace {
// A threshold, not a piece size: 70000 bytes passed to write() at once go out in one drain().
constexpr size_t CHUNK = 1 << 16;
}

// beside_ is built from path_, so path_ must stay declared before it.
WholeFile::WholeFile(const std::string& name) : path_(resolve_name(name)), beside_(path_ + ".$$$") {
    if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0) {
        error_ = errno;   // a file that may not be written is not replaced
        return;
    }
    fd_.reset(::open(beside_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd_) error_ = errno;
}

WholeFile::~WholeFile() {
    if (fd_) {
        fd_.reset();
        ::unlink(beside_.c_str());
    }
}

void WholeFile::drain() {
    if (error_ == 0 && !buf_.empty()) {
        // write_at() uses pwrite(), which leaves the file offset alone, so the end is looked up
        // for each piece.
        const off_t at = ::lseek(fd_.get(), 0, SEEK_END);
        // A write that takes nothing may leave errno at 0; EIO then keeps the failure from passing
        // for success.
        if (at < 0 || !posix::write_at(fd_.get(), buf_.data(), buf_.size(), uint64_t(at))) error_ = errno ? errno : EIO;
    }
    buf_.clear();
}

void WholeFile::write(std::string_view bytes) {
    if (error_ != 0) return;
    buf_.append(bytes);
    if (buf_.size() >= CHUNK) drain();
}

bool WholeFile::commit() {
    drain();
    // The sync comes before the rename, so the name never moves to bytes still unwritten.
    if (error_ == 0 && ::fdatasync(fd_.get()) != 0) error_ = errno;
    if (fd_.close() != 0 && error_ == 0) error_ = errno;
    if (error_ == 0 && ::rename(beside_.c_str(), path_.c_str()) != 0) error_ = errno;
    if (error_ != 0) ::unlink(beside_.c_str());
    return error_ == 0;
}

}  // namespace rt
