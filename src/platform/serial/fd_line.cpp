/*
 * Reads ahead into buf_ and hands out single bytes, writes whole blocks, and clears up_ for good
 * once a read or write shows that the other end is gone.
 */
#include "platform/serial/fd_line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime/runtime.h"

namespace rt::serial {

// Called with buf_ fully consumed, since a successful read overwrites it from the start.
bool FdLine::fill(int timeout_ms) {
    if (!up_) return false;
    pollfd p{fd_, POLLIN, 0};
    const int r = clock().wait(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
    if (r <= 0) return false;
    const ssize_t n = ::read(fd_, buf_, sizeof buf_);
    if (n > 0) {
        pos_ = 0;
        len_ = size_t(n);
        return true;
    }
    // A zero read is end of file; EAGAIN and EINTR leave the carrier up.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) up_ = false;
    return false;
}

int FdLine::read_byte(int timeout_ms) {
    if (pos_ == len_ && !fill(timeout_ms)) return NONE;
    return buf_[pos_++];
}

bool FdLine::write(const uint8_t* p, size_t n) {
    while (n > 0 && up_) {
        const ssize_t w = ::write(fd_, p, n);
        if (w > 0) {
            p += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && (errno == EINTR)) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd q{fd_, POLLOUT, 0};
            clock().wait(&q, 1, 100);
            continue;
        }
        up_ = false;
    }
    return n == 0;
}

}  // namespace rt::serial
