// The kit's XMODEM operations on an open port.
#include <algorithm>

#include "platform/serial/kit.h"
#include "platform/serial/port.h"
#include "platform/serial/xmodem_file.h"

namespace rt::serial {

namespace {

// A port as a byte line: reads in chunks, Ctrl-X from the keyboard.
class PortLine : public ByteLine {
public:
    explicit PortLine(Port& p) : port_(p) {}
    int read_byte(int timeout_ms) override {
        if (pos_ == len_) {
            pos_ = 0;
            len_ = port_.read(buf_, sizeof buf_, timeout_ms);
            if (len_ == 0) return NONE;
        }
        return static_cast<unsigned char>(buf_[pos_++]);
    }
    bool write(const uint8_t* p, size_t n) override {
        return port_.write(reinterpret_cast<const char*>(p), n);
    }
    bool carrier() override { return pos_ < len_ || port_.carrier() || port_.rx_count() > 0; }
    bool user_abort() override { return ctrl_x_pressed(); }

private:
    Port& port_;
    char buf_[4096];
    size_t pos_ = 0, len_ = 0;
};

// The port's line carries data only for the length of a transfer: a file
// holding a line "NO CARRIER" must not drop a carrier that follows words.
class BinaryTransfer {
public:
    explicit BinaryTransfer(Port& p) : line_(static_cast<OpenPort&>(p).line()) { line_.set_binary(true); }
    ~BinaryTransfer() { line_.set_binary(false); }
    BinaryTransfer(const BinaryTransfer&) = delete;
    BinaryTransfer& operator=(const BinaryTransfer&) = delete;

private:
    Line& line_;
};

}  // namespace

int RXXMODEM(int port, const std::string& file) {
    Port* p = port_of(port);
    if (!p) return XM_FAILED;
    BinaryTransfer binary(*p);
    PortLine line(*p);
    return xmodem_receive_file(line, file);
}

int TXXMODEM(int port, const std::string& file) {
    Port* p = port_of(port);
    if (!p) return XM_FAILED;
    BinaryTransfer binary(*p);
    PortLine line(*p);
    const int r = xmodem_send_file(line, file);
    if (r == XM_DONE) p->drain(2000);
    return r;
}

long TXTIME(const std::string& file, long speed, int block) {
    return xmodem_file_seconds(file, speed, block);
}

}  // namespace rt::serial
