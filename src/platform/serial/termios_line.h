// A serial device driven through termios: speed, parity (mark and space
// too), stop and data bits, DTR, RTS, flow control, break, and carrier
// detect from the modem lines.
#pragma once
#include <string>

#include "platform/os/unique_fd.h"
#include "platform/serial/line.h"

namespace rt::serial {

class TermiosLine : public Line {
public:
    explicit TermiosLine(std::string path) : path_(std::move(path)) {}
    ~TermiosLine() override { close(); }
    int open() override;
    void close() override;
    int configure(long speed, int parity, int stop, int data) override;
    void set_dtr(bool on) override;
    void set_rts(bool on) override;
    void set_flow(bool rts_cts, bool xon_xoff) override;
    bool carrier() override;
    long receive(char* buf, size_t room) override;
    long send(const char* p, size_t n) override;
    bool drained() override;
    void discard_output() override;
    void discard_input() override;
    void set_break(bool on) override;
    int wait_fd() override { return gone_ ? -1 : fd_.get(); }

protected:
    bool gone() const { return gone_ || !fd_; }

private:
    void modem_line(int bit, bool on);
    std::string path_;
    posix::UniqueFd fd_;
    bool gone_ = false;
};

// True when the terminal device at fd reports its modem lines.
bool reports_modem_lines(int fd);
// True when fd is the terminal the program runs on (its standard input,
// output or error, or /dev/tty): never a port, whose reads would take the
// user's keys and whose settings would undo the screen's.
bool own_terminal(int fd);

}  // namespace rt::serial
