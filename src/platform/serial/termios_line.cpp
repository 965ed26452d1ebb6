/*
 * Drives a serial device through one non-blocking descriptor and the kernel's terminal settings,
 * and picks which kind of line serves a path. A successful open() has to come first: until then,
 * and again once a read or write has found the device gone, the other calls do nothing or return a
 * failure or idle value. That state is the descriptor together with gone_, which receive() and
 * send() set and a later open() clears. Settings are changed by reading the current ones, altering
 * some bits and writing them back, so configure() and set_flow() keep each other's work.
 */
#include "platform/serial/termios_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial/kit.h"

namespace rt::serial {

namespace {

// B0 can stand for "no such speed" because termios uses it to mean hang up, not a rate. So 0 or
// 12345 is refused, while 56000 and 57600 both give B57600.
speed_t speed_code(long speed) {
    switch (speed) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 56000:     // the kit's name for 57,600 bit/s
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 1152000: return B1152000;
    case 1500000: return B1500000;
    case 2000000: return B2000000;
    case 2500000: return B2500000;
    case 3000000: return B3000000;
    case 3500000: return B3500000;
    case 4000000: return B4000000;
    default: return B0;
    }
}

}  // namespace

bool valid_speed(long speed) { return speed_code(speed) != B0; }

bool reports_modem_lines(int fd) {
    int bits = 0;
    return ::ioctl(fd, TIOCMGET, &bits) == 0;
}

// Compares device numbers rather than paths, so another name for the same terminal is still
// recognised. /dev/tty needs its own test, as its number differs from that of the terminal it
// leads to. A closed or redirected standard stream fails isatty and is passed over.
bool own_terminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    if (st.st_rdev == makedev(5, 0)) return true;    // /dev/tty, the controlling terminal
    for (int std_fd = 0; std_fd < 3; ++std_fd) {
        struct stat s {};
        if (::isatty(std_fd) && ::fstat(std_fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == st.st_rdev) return true;
    }
    return false;
}

int TermiosLine::open() {
    // O_NONBLOCK also keeps the open itself from waiting for carrier, and O_NOCTTY keeps the port
    // from becoming the program's controlling terminal.
    fd_.reset(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_) return ERR_NO_DEVICE;
    // Checked before any setting is touched, so a refused terminal keeps its mode.
    if (own_terminal(fd_.get())) {
        close();
        return ERR_NO_DEVICE;
    }
    if (!::isatty(fd_.get())) {
        close();
        return ERR_NOT_TERMINAL;
    }
    gone_ = false;
    struct termios t {};
    if (::tcgetattr(fd_.get(), &t) != 0) {
        close();
        return ERR_NOT_TERMINAL;
    }
    ::cfmakeraw(&t);
    // Modem lines are read, never obeyed: a lost carrier must not hang up
    // the device under the program. Reads never wait (O_NONBLOCK, VMIN 1),
    // so that 0 bytes read means the device has closed.
    t.c_cflag |= CLOCAL | CREAD | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B2400);
    ::cfsetospeed(&t, B2400);
    if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0) {
        close();
        return ERR_NOT_TERMINAL;
    }
    // These work only after gone_ is cleared above, since modem_line() ignores a line that is
    // gone.
    set_dtr(true);
    set_rts(true);
    return OK;
}

void TermiosLine::close() { fd_.reset(); }

int TermiosLine::configure(long speed, int parity, int stop, int data) {
    const speed_t code = speed_code(speed);
    if (code == B0 || parity < 0 || parity > 4 || stop < 1 || stop > 2 || data < 5 || data > 8)
        return ERR_INVALID;
    if (gone()) return ERR_LINE;
    struct termios t {};
    if (::tcgetattr(fd_.get(), &t) != 0) return ERR_LINE;
    // The old bits must go first: the sizes share one field, so OR-ing CS7 over CS8 would leave
    // CS8. Parity 0 adds nothing back and so means none. For example, parity 2, stop 1, data 7
    // picks sizes[2], CS7, and adds PARENB alone.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[data - 5];
    if (stop == 2) t.c_cflag |= CSTOPB;
    switch (parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;             // odd
    case 2: t.c_cflag |= PARENB; break;                      // even
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;    // mark
    case 4: t.c_cflag |= PARENB | CMSPAR; break;             // space
    default: break;
    }
    ::cfsetispeed(&t, code);
    ::cfsetospeed(&t, code);
    if (::tcsetattr(fd_.get(), TCSANOW, &t) != 0) return ERR_INVALID;
    return OK;
}

// Sets or clears just the named bit, so changing DTR leaves RTS as it was.
void TermiosLine::modem_line(int bit, bool on) {
    if (gone()) return;
    ::ioctl(fd_.get(), on ? TIOCMBIS : TIOCMBIC, &bit);
}

void TermiosLine::set_dtr(bool on) { modem_line(TIOCM_DTR, on); }
void TermiosLine::set_rts(bool on) { modem_line(TIOCM_RTS, on); }

void TermiosLine::set_flow(bool rts_cts, bool xon_xoff) {
    if (gone()) return;
    struct termios t {};
    if (::tcgetattr(fd_.get(), &t) != 0) return;
    if (rts_cts) t.c_cflag |= CRTSCTS;
    else t.c_cflag &= ~tcflag_t(CRTSCTS);
    if (xon_xoff) t.c_iflag |= IXON | IXOFF;
    else t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    ::tcsetattr(fd_.get(), TCSANOW, &t);
}

bool TermiosLine::carrier() {
    if (gone()) return false;
    int bits = 0;
    if (::ioctl(fd_.get(), TIOCMGET, &bits) != 0) return false;
    return (bits & TIOCM_CAR) != 0;
}

// Returns the count read, 0 when nothing is waiting, or -1 once the device is gone. room must be
// above 0, because a read of no bytes also returns 0 and would count as a close.
long TermiosLine::receive(char* buf, size_t room) {
    if (gone()) return -1;
    for (;;) {
        const ssize_t r = ::read(fd_.get(), buf, room);
        if (r > 0) return long(r);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        gone_ = true;    // closed (0) or failed: the device is gone
        return -1;
    }
}

// May take fewer than n bytes, or 0 when the output queue is full; the caller keeps the rest and
// offers it again.
long TermiosLine::send(const char* p, size_t n) {
    if (gone()) return -1;
    for (;;) {
        const ssize_t w = ::write(fd_.get(), p, n);
        if (w >= 0) return long(w);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        gone_ = true;
        return -1;
    }
}

// A line that is gone or cannot report its queue counts as drained, so that a caller waiting for
// the output to empty is not held for ever.
bool TermiosLine::drained() {
    if (gone()) return true;
    int queued = 0;
    if (::ioctl(fd_.get(), TIOCOUTQ, &queued) != 0) return true;
    return queued == 0;
}

void TermiosLine::discard_output() {
    if (!gone()) ::tcflush(fd_.get(), TCOFLUSH);
}

void TermiosLine::discard_input() {
    if (!gone()) ::tcflush(fd_.get(), TCIFLUSH);
}

void TermiosLine::set_break(bool on) {
    if (!gone()) ::ioctl(fd_.get(), on ? TIOCSBRK : TIOCCBRK, 0);
}

}  // namespace rt::serial

namespace rt::serial {

std::unique_ptr<Line> make_termios_line(const std::string& path) {
    // A terminal that cannot report its modem lines gets its carrier from
    // the modem's words.
    bool words = false;
    // The probe descriptor closes at the end of this statement, and the line returned is not yet
    // open. A path that cannot be opened here still gets a TermiosLine, whose open() then reports
    // the error.
    if (const posix::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)); fd)
        words = ::isatty(fd.get()) && !reports_modem_lines(fd.get());
    if (words) return make_word_carrier_line(path);
    return std::make_unique<TermiosLine>(path);
}

}  // namespace rt::serial
