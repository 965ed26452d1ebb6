#include "platform/serial/port.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/runtime/runtime.h"

namespace rt::serial {

// The kit's open ports, COM1..COM4, and the idle hook that moves their bytes
// while the run time waits for a key; a fresh run time closes them.
struct SerialPorts {
    std::array<std::unique_ptr<OpenPort>, 4> ports;
    int idle_hook = -1;
};

namespace {

std::array<std::unique_ptr<OpenPort>, 4>& ports() { return runtime().serial_ports.get().ports; }
int& idle_hook() { return runtime().serial_ports.get().idle_hook; }

// A write waits this long at most without any byte leaving.
constexpr double STALL_SECONDS = 60.0;

// Every wait inside the kit looks at the keyboard between its slices: keys
// typed meanwhile wait in the keyboard buffer, and a terminal that is gone
// ends the program at once, not when the wait is over.
void look_at_keyboard() {
    if (runtime().has_backend()) cget();
}

// The 1 added rounds up, so that 0.4 ms left gives 1 and only a deadline reached gives 0; 0.25 s
// gives 251.
int ms_until(double deadline) {
    const double left = deadline - now();
    return left <= 0 ? 0 : int(left * 1000.0) + 1;
}

}  // namespace

double now() { return clock().seconds(); }

namespace {
// Outside the run time's state, so a fresh run time keeps the names; an empty entry means the
// default device, /dev/ttyS0 for port 0.
std::string named_devices[4];
}

void set_device(int port, const std::string& device) {
    if (port >= 0 && port < 4) named_devices[port] = device;
}

std::string device_of(int port) {
    if (port >= 0 && port < 4 && !named_devices[port].empty()) return named_devices[port];
    return "/dev/ttyS" + std::to_string(port);
}

std::unique_ptr<Line> make_line(const std::string& device) {
    if (device == "modem:internet") return make_internet_modem();
    return make_termios_line(device);
}

// --- one port -----------------------------------------------------------------

void OpenPort::top_up() {
    while (ahead_pos_ < ahead_len_) {
        const size_t k = rx.push(ahead_.data() + ahead_pos_, ahead_len_ - ahead_pos_);
        if (k == 0) return;
        ahead_pos_ += k;
    }
    ahead_pos_ = ahead_len_ = 0;
}

bool OpenPort::carrier() {
    if (ahead_pos_ < ahead_len_) return ahead_carrier_;
    return !dead_ && line_->carrier();
}

void OpenPort::pump() {
    top_up();
    if (dead_) return;
    pump_out();
    if (dead_) return;
    // A ring still more than half full is topped up later: a reader taking
    // small pieces (the terminal's passes) then makes a system call every
    // few pieces, not on each.
    if (ahead_pos_ < ahead_len_ || rx.size() > rx.capacity() / 2) return;
    take_in();
}

void OpenPort::pump_out() {
    if (dead_) return;
    line_->tick();
    while (!tx.empty()) {
        size_t n;
        const char* p = tx.front(n);
        const long w = line_->send(p, n);
        if (w < 0) {
            dead_ = true;
            tx.clear();
            return;
        }
        if (w == 0) break;
        tx.pop(size_t(w));
    }
}

bool OpenPort::read_once() {
    // A ring as large as one read takes is filled straight from the line.
    const bool direct = rx.capacity() >= READ_AHEAD;
    if (!direct && ahead_.empty()) ahead_.resize(READ_AHEAD);
    const bool had_carrier = direct || line_->carrier();
    size_t n = ahead_.size();
    char* into = direct ? rx.back(n) : ahead_.data();
    const long r = line_->receive(into, n);
    if (r < 0) {
        dead_ = true;
        tx.clear();
        return false;
    }
    if (r == 0) return false;
    if (direct) {
        rx.commit(size_t(r));
    } else {
        ahead_pos_ = 0;
        ahead_len_ = size_t(r);
        ahead_carrier_ = had_carrier;
    }
    return true;
}

void OpenPort::take_in() {
    while (rx.room() > 0 && read_once()) top_up();
}

const char* OpenPort::waiting(size_t& n, bool may_read) {
    if (rx.empty() && ahead_pos_ == ahead_len_ && may_read && !dead_) read_once();
    if (!rx.empty()) return rx.front(n);
    n = ahead_len_ - ahead_pos_;
    return ahead_.data() + ahead_pos_;
}

void OpenPort::consume(size_t n) {
    if (!rx.empty()) {
        rx.pop(n);
        return;
    }
    ahead_pos_ += std::min(n, ahead_len_ - ahead_pos_);
    if (ahead_pos_ == ahead_len_) ahead_pos_ = ahead_len_ = 0;
}

void OpenPort::wait_some(int ms) {
    ms = std::min(ms, SLICE_MS);
    if (ms <= 0 || dead_) {
        pump();
        return;
    }
    const int fd = line_->wait_fd();
    short events = 0;
    if (rx.room() > 0) events |= POLLIN;
    if (!tx.empty() || line_->wants_output()) events |= POLLOUT;
    pollfd pfd{fd, events, 0};
    clock().wait(&pfd, fd >= 0 && events ? 1 : 0, ms);
    pump();
    look_at_keyboard();
}

size_t OpenPort::queue(const char* p, size_t n) {
    size_t done = 0;
    // Each round empties tx into the line and refills it: 3000 bytes through a ring of 1024, on a
    // line that takes all, go in as 1024, 1024 and 952. A push of 0 means tx is still full and the
    // caller has to wait.
    for (;;) {
        pump();
        if (dead_) return done;
        const size_t k = tx.push(p + done, n - done);
        done += k;
        if (done == n || k == 0) {
            pump();
            return done;
        }
    }
}

int OpenPort::read_byte(int timeout_ms) {
    const double deadline = now() + timeout_ms / 1000.0;
    for (;;) {
        pump();
        // Waiting bytes come before the carrier test, so those received before a hang-up are still
        // delivered; -2 then means no carrier, -1 no byte in time.
        if (!rx.empty()) return rx.take();
        if (!carrier()) return -2;
        const int left = ms_until(deadline);
        if (timeout_ms <= 0 || left <= 0) return -1;
        wait_some(left);
    }
}

size_t OpenPort::read(char* buf, size_t n, int timeout_ms) {
    const double deadline = now() + timeout_ms / 1000.0;
    for (;;) {
        pump();
        if (!rx.empty() || n == 0) break;
        if (!carrier()) return 0;
        const int left = ms_until(deadline);
        if (timeout_ms <= 0 || left <= 0) return 0;
        wait_some(left);
    }
    size_t done = 0;
    while (done < n && !rx.empty()) {
        size_t run;
        const char* p = rx.front(run);
        run = std::min(run, n - done);
        std::copy(p, p + run, buf + done);
        rx.pop(run);
        done += run;
        // Refills at once what the copy emptied, so one call can return more than the ring holds.
        if (rx.empty()) pump();
    }
    return done;
}

bool OpenPort::write(const char* p, size_t n) {
    size_t done = 0;
    double progress = now();
    while (done < n) {
        const size_t k = queue(p + done, n - done);
        done += k;
        if (done == n) break;
        if (dead_ || !carrier()) return false;
        // Only accepted bytes restart the stall clock, so a slow line may take far longer than
        // STALL_SECONDS in all.
        if (k > 0) progress = now();
        else if (now() - progress > STALL_SECONDS) return false;
        wait_some(SLICE_MS);
    }
    return true;
}

bool OpenPort::drain(int timeout_ms) {
    const double deadline = now() + timeout_ms / 1000.0;
    for (;;) {
        pump();
        if (dead_) return tx.empty();
        if (tx.empty() && line_->drained()) return true;
        const int left = ms_until(deadline);
        if (left <= 0) return false;
        wait_some(left);
    }
}

size_t OpenPort::rx_count() {
    pump();
    return rx.size();
}

void OpenPort::drop_input() {
    rx.clear();
    ahead_pos_ = ahead_len_ = 0;
}

void OpenPort::rx_flush() {
    // What the line has sent so far goes, down to what waits on the line
    // itself (read, so that a line of modem words hears them), but the line
    // is not moved on first: a call that the line completes on its next
    // move (the internet modem's connection, with its CONNECT word and the
    // board's first bytes) comes after the flush, never into it.
    drop_input();
    if (!dead_) take_in();
    drop_input();
    line_->discard_input();
}

void OpenPort::tx_flush() {
    // No pump first, as it would send the bytes meant to be dropped.
    tx.clear();
    line_->discard_output();
}

// --- the set of open ports ------------------------------------------------------

OpenPort* open_port(int port) {
    if (port < 0 || port > 3) return nullptr;
    return ports()[size_t(port)].get();
}

Port* port_of(int port) { return open_port(port); }

int add_port(int port, std::unique_ptr<OpenPort> p) {
    // port must be 0 to 3. A port already in the slot is destroyed here, which closes its line.
    ports()[size_t(port)] = std::move(p);
    if (idle_hook() < 0) idle_hook() = add_idle_hook([] { pump_all(); });
    return OK;
}

void remove_port(int port) {
    if (port < 0 || port > 3) return;
    ports()[size_t(port)].reset();
    // The hook is shared, so it stays while another port is open.
    for (auto& p : ports())
        if (p) return;
    if (idle_hook() >= 0) remove_idle_hook(idle_hook());
    idle_hook() = -1;
}

void pump_all() {
    for (auto& p : ports())
        if (p) p->pump();
}

void wait_all(int ms) {
    ms = std::min(ms, SLICE_MS);
    std::vector<pollfd> fds;
    for (auto& p : ports()) {
        if (!p || p->dead()) continue;
        const int fd = p->line().wait_fd();
        short events = 0;
        if (p->rx.room() > 0) events |= POLLIN;
        if (!p->tx.empty() || p->line().wants_output()) events |= POLLOUT;
        if (fd >= 0 && events) fds.push_back(pollfd{fd, events, 0});
    }
    if (ms > 0) clock().wait(fds.data(), fds.size(), ms);
    pump_all();
    if (ms > 0) look_at_keyboard();
}

}  // namespace rt::serial
