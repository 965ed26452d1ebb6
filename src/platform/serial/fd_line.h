// A byte line over an open descriptor (a pseudo-terminal, a tty, a socket):
// reads are buffered, the carrier is the descriptor still being open at the
// other end (end of file, EIO or a hang-up drop it).
#pragma once
#include <functional>
#include <string>

#include "platform/serial/xmodem.h"

namespace rt::serial {

class FdLine : public ByteLine {
public:
    explicit FdLine(int fd) : fd_(fd) {}
    int read_byte(int timeout_ms) override;
    bool write(const uint8_t* p, size_t n) override;
    bool carrier() override { return up_; }
    bool user_abort() override { return abort_ && abort_(); }
    void on_user_abort(std::function<bool()> f) { abort_ = std::move(f); }
    // Bytes read ahead from the descriptor and not yet taken (now taken).
    std::string take_buffered() {
        std::string s(reinterpret_cast<const char*>(buf_) + pos_, len_ - pos_);
        pos_ = len_ = 0;
        return s;
    }

private:
    bool fill(int timeout_ms);

    int fd_;
    bool up_ = true;
    unsigned char buf_[16384];
    size_t pos_ = 0, len_ = 0;
    std::function<bool()> abort_;
};

}  // namespace rt::serial
