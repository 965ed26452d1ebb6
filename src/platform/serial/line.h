// One line behind a port: a serial device, a terminal whose carrier follows
// the modem's words, or the built-in internet modem. The port above it keeps
// the buffers; a line only moves bytes, without ever waiting.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace rt::serial {

class Line {
public:
    virtual ~Line() = default;
    // OK or a result code (kit.h).
    virtual int open() = 0;
    virtual void close() = 0;
    virtual int configure(long speed, int parity, int stop, int data) = 0;
    virtual void set_dtr(bool on) = 0;
    virtual void set_rts(bool on) = 0;
    virtual void set_flow(bool rts_cts, bool xon_xoff) = 0;
    virtual bool carrier() = 0;
    // Bytes received into buf (at most room): the count, 0 when none waits,
    // -1 when the line is gone.
    virtual long receive(char* buf, size_t room) = 0;
    // Bytes taken for sending: the count (0 when the line is busy), -1 when gone.
    virtual long send(const char* p, size_t n) = 0;
    // Everything taken has left the line.
    virtual bool drained() = 0;
    virtual void discard_output() = 0;
    virtual void discard_input() = 0;
    // Starts or ends a break.
    virtual void set_break(bool on) = 0;
    // Timers of the line (guard times, dialling); called on every pump.
    virtual void tick() {}
    // A descriptor to wait on for input (-1: none now), and whether the line
    // has something it is waiting to write out of its own.
    virtual int wait_fd() = 0;
    virtual bool wants_output() { return false; }
    // While a binary transfer runs, the bytes are data only: a line whose
    // carrier follows the modem's words does not look for them there.
    virtual void set_binary(bool) {}
};

// The line for a device name: "modem:internet" or a terminal device path.
std::unique_ptr<Line> make_line(const std::string& device);
std::unique_ptr<Line> make_termios_line(const std::string& path);
std::unique_ptr<Line> make_word_carrier_line(const std::string& path);
std::unique_ptr<Line> make_internet_modem();

// The device of port n (0..3): the one named by set_device, default /dev/ttySn.
std::string device_of(int port);

// A line speed termios knows (56000 standing for 57,600 bit/s).
bool valid_speed(long speed);

// The kit's clock, the run time's (rt::clock()): monotonic seconds.
double now();

}  // namespace rt::serial
