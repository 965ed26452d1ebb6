// The kit's operations on ports 0..3.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/runtime/runtime.h"
#include "platform/os/unique_fd.h"
#include "platform/serial/kit.h"
#include "platform/serial/port.h"
#include "platform/serial/termios_line.h"

namespace rt::serial {

namespace {

// Calls that take a port number and act on its OpenPort, which holds the byte queues and owns the
// Line that does the real input and output. OPENCOMM builds the line and registers the port; the
// calls that need an open port look it up again each time and return an error, zero, false or an
// empty result when it is not there. Bytes cross between the queues and the line when a port is
// pumped, drained or waited on, so reads and status checks pump first. RXBUF and RXSTRING leave
// their reason for stopping in this one variable, shared by the four ports, so RXSTRINGER must be
// read before the next such read.
int last_status = RX_NOTHING_MORE;

struct Flow {
    bool rts_cts = false, xon_xoff = false;
};
// The last flow settings asked for on each port. set_flow() takes both at once, so changing one
// needs the other remembered here; OPENCOMM clears them.
Flow flows[4];

constexpr int BUFFER_MAX = 1 << 20;
constexpr double TICK = 1.0 / 18.2;

bool valid_port(int port) { return port >= 0 && port <= 3; }

// O_NONBLOCK keeps the probe from waiting for carrier on a serial device, and O_NOCTTY keeps the
// device from becoming the controlling terminal.
bool device_there(const std::string& device) {
    if (device == "modem:internet") return true;
    const posix::UniqueFd fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    return fd && ::isatty(fd.get()) && !own_terminal(fd.get());
}

// Pauses on the run's clock, moving every open port's bytes meanwhile.
void pause_for(double secs) {
    const double deadline = now() + secs;
    for (;;) {
        const double left = deadline - now();
        if (left <= 0) break;
        // The cast truncates, so one is added: with 0.4 ms left the wait is 1 ms, not a spin of
        // zero waits.
        wait_all(int(left * 1000.0) + 1);
    }
}

int send_command(int port, const std::string& text) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    if (p->dead()) return ERR_LINE;
    return p->queue(text.data(), text.size()) == text.size() ? OK : ERR_LINE;
}

}  // namespace

bool DEVICEPRES(int port) {
    if (!valid_port(port)) return false;
    // A port already open counts as present, without opening its device a second time.
    if (open_port(port)) return true;
    return device_there(device_of(port));
}

// Base and irq are only checked for range; the device comes from the port number alone.
int SWSETDEV(int port, long base, int irq) {
    if (!valid_port(port) || base <= 0 || base > 0xFFFF || irq < 2 || irq > 15) return ERR_INVALID;
    if (open_port(port)) return ERR_PORT_OPEN;
    return device_there(device_of(port)) ? OK : ERR_NO_DEVICE;
}

int OPENCOMM(int port, int rx_size, int tx_size) {
    if (!valid_port(port) || rx_size < 1 || tx_size < 1 || rx_size > BUFFER_MAX || tx_size > BUFFER_MAX)
        return ERR_INVALID;
    if (open_port(port)) return ERR_PORT_OPEN;
    flows[port] = Flow{};
    std::unique_ptr<Line> line = make_line(device_of(port));
    const int r = line->open();
    if (r != OK) return r;
    line->configure(2400, 0, 1, 8);
    return add_port(port, std::make_unique<OpenPort>(std::move(line), size_t(rx_size), size_t(tx_size)));
}

int SETBAUD(int port, long speed, int parity, int stop, int data) {
    OpenPort* p = open_port(port);
    if (!p) return valid_port(port) ? ERR_NOT_OPEN : ERR_INVALID;
    return p->line().configure(speed, parity, stop, data);
}

int CLOSECOMM(int port) {
    remove_port(port);
    return OK;
}

int CONTROLDTR(int port, int on) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    // Bytes queued before the change reach the line first, since dropping DTR can end the call;
    // the second pump collects what the line says in answer, such as NO CARRIER.
    p->pump();
    p->line().set_dtr(on != 0);
    p->pump();
    return OK;
}

int CONTROLRTS(int port, int on) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    p->line().set_rts(on != 0);
    return OK;
}

int ENRTSCTS(int port, int on) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    flows[port].rts_cts = on != 0;
    p->line().set_flow(flows[port].rts_cts, flows[port].xon_xoff);
    return OK;
}

int ENXONXOFF(int port, int on) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    flows[port].xon_xoff = on != 0;
    p->line().set_flow(flows[port].rts_cts, flows[port].xon_xoff);
    return OK;
}

bool STATUSCD(int port) {
    OpenPort* p = open_port(port);
    if (!p) return false;
    p->pump();
    return p->carrier();
}

int TXCHAR(int port, char c) { return send_command(port, std::string(1, c)); }

int TXSTRING(int port, const std::string& text) {
    OpenPort* p = open_port(port);
    if (!p || p->dead()) return 0;
    return int(p->queue(text.data(), text.size()));
}

bool TXEMPTY(int port) {
    OpenPort* p = open_port(port);
    if (!p) return true;
    p->pump();
    // Both stages must be empty: the port's own queue and the line's. The built-in modem also
    // reports undrained while it holds back escape characters.
    return p->tx.empty() && p->line().drained();
}

int TXFLUSH(int port) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    p->tx_flush();
    return OK;
}

int TXBREAK(int port, int ticks) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    if (p->dead()) return ERR_LINE;
    // Text queued earlier should go out ahead of the break, not after it.
    p->drain(2000);
    p->line().set_break(true);
    pause_for(std::max(ticks, 0) * TICK);
    p->line().set_break(false);
    p->pump();
    return OK;
}

int RXCOUNT(int port) {
    OpenPort* p = open_port(port);
    return p ? int(p->rx_count()) : 0;
}

bool RXEMPTY(int port) { return RXCOUNT(port) == 0; }

int RXWAIT(int port, int ms) {
    OpenPort* p = open_port(port);
    if (!p) return 0;
    p->pump();
    // Waits only when nothing is buffered and there is carrier; otherwise the count comes back at
    // once.
    if (p->rx.empty() && p->carrier()) p->wait_some(ms);
    return int(p->rx.size());
}

int RXFLUSH(int port) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    p->rx_flush();
    return OK;
}

// Takes up to n bytes, ending early after the stop byte, which is kept in the result. With n 10,
// stop 13 and "AB\rC" buffered, it returns "AB\r", leaves "C" and sets RX_STOP_BYTE.
std::string RXBUF(int port, int n, int stop) {
    std::string s;
    OpenPort* p = open_port(port);
    if (!p) {
        last_status = RX_NOTHING_MORE;
        return s;
    }
    p->pump();
    const size_t want = size_t(std::max(n, 0));
    last_status = RX_LENGTH;
    s.reserve(want);
    while (s.size() < want) {
        if (p->rx.empty()) p->pump();
        size_t run;
        const char* from = p->rx.front(run);
        if (run == 0) {
            last_status = RX_NOTHING_MORE;
            break;
        }
        run = std::min(run, want - s.size());
        // Searching only the run already cut to the wanted length keeps a stop byte beyond it from
        // counting.
        const void* at = std::memchr(from, stop & 0xFF, run);
        if (at) run = size_t(static_cast<const char*>(at) - from) + 1;
        s.append(from, run);
        p->rx.pop(run);
        if (at) {
            last_status = RX_STOP_BYTE;
            break;
        }
    }
    if (want == 0 && p->rx.empty()) last_status = RX_NOTHING_MORE;
    return s;
}

std::string RXSTRING(int port, int length, int stop, int timeout_s, int carrier_check, int echo,
                     int echo_byte) {
    std::string s;
    OpenPort* p = open_port(port);
    if (!p) {
        last_status = RX_NOTHING_MORE;
        return s;
    }
    // One deadline covers the whole string; arriving bytes do not extend it.
    const double deadline = now() + std::max(timeout_s, 0);
    auto echo_back = [&](const char* bytes, size_t n) {
        if (echo) p->queue(bytes, n);
    };
    for (;;) {
        if (int(s.size()) >= length) {
            last_status = RX_LENGTH;
            return s;
        }
        p->pump();
        if (carrier_check && !p->carrier()) {
            last_status = RX_CARRIER_LOST;
            return s;
        }
        const int c = p->rx.take();
        if (c >= 0) {
            // Tested before the control filter, or a stop of 13 would be dropped as a control
            // byte. Unlike in RXBUF, the stop byte is taken but not returned.
            if (c == (stop & 0xFF)) {
                if (stop == 13) echo_back("\r\n", 2);
                else if (stop >= 32 && stop != 127) echo_back(reinterpret_cast<const char*>(&c), 1);
                last_status = RX_STOP_BYTE;
                return s;
            }
            if (c < 32 || c == 127) continue;     // control bytes are dropped
            s += char(c);
            // A nonzero echo_byte is sent in place of each character, so typed text can be masked
            // while the result keeps the real one.
            const char e = echo_byte ? char(echo_byte) : char(c);
            echo_back(&e, 1);
            continue;
        }
        if (timeout_s <= 0) {
            last_status = RX_NOTHING_MORE;
            return s;
        }
        const double left = deadline - now();
        if (left <= 0) {
            last_status = RX_TIMEOUT;
            return s;
        }
        p->wait_some(int(left * 1000.0) + 1);
    }
}

int RXSTRINGER() { return last_status; }

bool rx_give_back(int port, char c) {
    OpenPort* p = open_port(port);
    if (!p) return false;
    p->pump();
    // push() adds at the end, so a byte goes back only into an empty buffer; behind newer bytes it
    // would be read out of order.
    return p->rx.empty() && p->rx.push(&c, 1) == 1;
}

int SMDIAL(int port, const std::string& number) { return send_command(port, "ATDT" + number + "\r"); }

int SMESCAPE(int port) {
    OpenPort* p = open_port(port);
    if (!p) return ERR_NOT_OPEN;
    if (p->dead()) return ERR_LINE;
    p->drain(5000);
    // The escape counts only with silence on both sides. 28 ticks are about 1.54 s, beyond the
    // built-in modem's default guard of 50/50 = 1 s; the drain before it keeps earlier data from
    // cutting into that silence.
    pause_for(28 * TICK);
    const int r = send_command(port, "+++");
    p->drain(1000);
    pause_for(28 * TICK);
    return r;
}

// The modem obeys this only in command state; during a call the text would go to the other end as
// data, so SMESCAPE comes first.
int SMSWHOOK(int port, const std::string& text) { return send_command(port, "ATH" + text + "\r"); }
int SMFULLHALF(int port, const std::string& text) { return send_command(port, "ATF" + text + "\r"); }
int SMVERBOSE(int port, const std::string& text) { return send_command(port, "ATV" + text + "\r"); }

int SWDELAY(int ticks) {
    if (ticks <= 0) return OK;
    refresh();
    pause_for(ticks * TICK);
    return OK;
}

long SWGTIME() { return long(now()); }
int SWGCURROW() { return runtime().screen.row(); }
int SWGCURCOL() { return runtime().screen.col(); }

}  // namespace rt::serial
