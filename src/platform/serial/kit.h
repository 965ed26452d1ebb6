// The serial communications kit: serial ports COM1..COM4, the Hayes modem
// behind them, and (elsewhere, on the same ports) XMODEM transfers.
//
// Everything lives in namespace rt::serial. Callers outside the run time
// include "platform/serial/kit.h" and call the operations by their names
// (rt::serial::OPENCOMM, ... or after `using namespace rt::serial`).
//
// Ports are numbered 0..3 (COM1..COM4). COMn is the device the caller named
// with set_device (default /dev/ttyS0../dev/ttyS3), looked up when the port
// is opened. A device is one of three kinds of line:
//   - a serial device, driven through termios (speed, parity with mark and
//     space, stop and data bits, DTR, RTS, carrier detect from the modem
//     lines, RTS/CTS and XON/XOFF, break), a real Hayes modem behind it;
//   - a terminal that cannot report its modem lines (a pseudo-terminal with
//     a modem emulator behind it): carrier detect follows the modem's words,
//     on at a "CONNECT" line, off at "NO CARRIER" (or another call-ending
//     result, or "OK" to a hang-up command) and when the device closes;
//   - "modem:internet", a Hayes modem built into the kit: it answers AT
//     commands itself, ATDT host[:port] (port 23 by default) opens a TCP
//     connection, spoken in telnet from the server's first negotiation on and
//     raw otherwise; carrier detect is the connection being up.
//
// Numeric results are OK (0) or one of the negative codes below. Pauses are
// in PC clock ticks (18.2 a second). The kit keeps its own receive and send
// buffers of the sizes asked for; bytes move between them and the line
// whenever the program calls the kit, and while the run time waits for or
// polls a key (an idle hook), never by a thread of its own. No call blocks
// longer than it says. Times inside the kit (time-outs, SWGTIME, SWDELAY,
// guard times) are the run's clock (rt::clock()), and the kit waits through
// it: the system's in the program, where the lines and the peers behind
// them keep real time.
#pragma once
#include <cstddef>
#include <string>

namespace rt::serial {

// --- result codes -----------------------------------------------------------
inline constexpr int OK = 0;
inline constexpr int ERR_PORT_OPEN = -98;     // the port is open (SWSETDEV, OPENCOMM)
inline constexpr int ERR_NOT_OPEN = -97;      // the port is not open
inline constexpr int ERR_NO_DEVICE = -95;     // no device there (missing, cannot be opened)
inline constexpr int ERR_NOT_TERMINAL = -94;  // the device is not a terminal
inline constexpr int ERR_INVALID = -93;       // invalid value (port, speed, buffer size ...)
inline constexpr int ERR_LINE = -90;          // the device failed or vanished while open
inline constexpr int ERR_IRQ_IN_USE = -72;    // IRQ in use (never on Linux)

// Status of the last RXSTRING or RXBUF (RXSTRINGER).
inline constexpr int RX_STOP_BYTE = -76;      // the stop byte was read
inline constexpr int RX_LENGTH = -75;         // the length was reached
inline constexpr int RX_NOTHING_MORE = -71;   // nothing more waiting
inline constexpr int RX_TIMEOUT = -89;        // the time ran out
inline constexpr int RX_CARRIER_LOST = -85;   // carrier check on, and the carrier is off

// XMODEM results (TXXMODEM, RXXMODEM).
inline constexpr int XM_DONE = 0;
inline constexpr int XM_TIMEOUT = -89;
inline constexpr int XM_KEY_ABORT = -88;      // Ctrl-X pressed
inline constexpr int XM_FILE_ERROR = -87;
inline constexpr int XM_CARRIER_LOST = -85;
inline constexpr int XM_REMOTE_CANCEL = -82;
inline constexpr int XM_FAILED = -80;         // too many errors, or another transmission failure

// --- ports ------------------------------------------------------------------
// Names the device of port n (0..3): a serial device path, a pseudo-terminal
// of a modem emulator, or "modem:internet"; "" for the default /dev/ttySn.
// A port already open keeps its device until it is closed.
void set_device(int port, const std::string& device);
// True when the port's device is there: the device can be opened and is a
// terminal, or it is the internet modem. An open port is present.
bool DEVICEPRES(int port);
// Base address and IRQ mean nothing here: for a closed port, OK when its
// device is there; ERR_PORT_OPEN, ERR_NO_DEVICE, ERR_INVALID (port, IRQ
// outside 2..15, address 0) otherwise.
int SWSETDEV(int port, long base, int irq);
// Opens the port with buffers of those sizes (1..1048576 bytes), raises DTR
// and RTS; the line is 2400 bit/s, 8 data bits, no parity, 1 stop bit until
// SETBAUD. OK, ERR_PORT_OPEN, ERR_NO_DEVICE, ERR_NOT_TERMINAL, ERR_INVALID.
int OPENCOMM(int port, int rx_size, int tx_size);
// Line setting: speed (56000 means 57,600 bit/s; the standard termios speeds
// from 50 to 4000000), parity 0-4 (none, odd, even, mark, space), stop bits
// 1-2, data bits 5-8. OK, ERR_INVALID, ERR_NOT_OPEN.
int SETBAUD(int port, long speed, int parity, int stop, int data);
// Closes the port (what is still unsent is dropped); a closed port: no harm.
int CLOSECOMM(int port);
int CONTROLDTR(int port, int on);   // drop (0) or raise DTR; the internet modem hangs up when dropped
int CONTROLRTS(int port, int on);
int ENRTSCTS(int port, int on);     // RTS/CTS flow control off/on
int ENXONXOFF(int port, int on);    // XON/XOFF (17/19) flow control off/on
bool STATUSCD(int port);            // true while carrier detect is on

// --- sending ----------------------------------------------------------------
int TXCHAR(int port, char c);                     // OK, or a code when it cannot be queued
int TXSTRING(int port, const std::string& text);  // the count queued (0 on a closed or dead port)
bool TXEMPTY(int port);                           // everything queued has left
int TXFLUSH(int port);                            // discard the unsent
int TXBREAK(int port, int ticks);                 // hold a break that long (sent bytes leave first)

// --- receiving --------------------------------------------------------------
int RXCOUNT(int port);      // bytes waiting in the receive buffer
bool RXEMPTY(int port);
int RXFLUSH(int port);      // discard them
// Waits up to ms (at most 10) for bytes to come while none wait: for a loop
// that would otherwise rest blindly between passes. The count waiting then.
int RXWAIT(int port, int ms);
// Up to n bytes already received, without waiting; stops after the stop
// byte (which is kept). Status: RX_STOP_BYTE, RX_LENGTH, RX_NOTHING_MORE.
std::string RXBUF(int port, int n, int stop);
// A line: bytes up to the stop byte (13, a carriage return: not kept), at
// most `length` of them; control bytes (0-31, 127) are dropped. Waits up to
// timeout_s seconds in all (0: takes only what is waiting). With carrier_check
// it ends as soon as the carrier is off. With echo, each printable byte kept
// is sent back (the echo byte in its place when that is not 0) and the stop
// byte as CR LF. Status: RX_STOP_BYTE, RX_LENGTH, RX_NOTHING_MORE (timeout 0
// and the buffer ran dry), RX_TIMEOUT, RX_CARRIER_LOST.
std::string RXSTRING(int port, int length, int stop, int timeout_s, int carrier_check,
                     int echo, int echo_byte);
int RXSTRINGER();           // status of the last RXSTRING or RXBUF

// --- the modem ----------------------------------------------------------------
int SMDIAL(int port, const std::string& number);   // "ATDT" number CR; OK once queued
int SMESCAPE(int port);                            // 28 ticks of silence, "+++", 28 ticks
int SMSWHOOK(int port, const std::string& text);   // "ATH" text CR
int SMFULLHALF(int port, const std::string& text); // "ATF" text CR
int SMVERBOSE(int port, const std::string& text);  // "ATV" text CR

// --- clock and cursor ---------------------------------------------------------
int SWDELAY(int ticks);     // pause, moving bytes meanwhile; 0 or less returns at once
long SWGTIME();             // a clock in whole seconds (the run's clock, monotonic)
int SWGCURROW();            // the screen's cursor row
int SWGCURCOL();            // the screen's cursor column

// --- XMODEM (src/platform/serial/xmodem*) ---------------------------------------
int TXXMODEM(int port, const std::string& file);   // send a file
int RXXMODEM(int port, const std::string& file);   // receive into a new file
long TXTIME(const std::string& file, long speed, int block);   // estimated send time, seconds

// --- byte-level access, for the protocols inside the kit (XMODEM) ---------------
// An open port. Waiting calls move bytes both ways while they wait.
class Port {
public:
    virtual ~Port() = default;
    // The next received byte (0-255); -1 when none came within timeout_ms
    // (0: only what is waiting); -2 when the carrier is off and nothing waits.
    virtual int read_byte(int timeout_ms) = 0;
    // Up to n received bytes into buf, waiting up to timeout_ms for the first.
    virtual size_t read(char* buf, size_t n, int timeout_ms) = 0;
    // Queues all n bytes, waiting while the send buffer is full; false when
    // the line is gone or the carrier dropped before all were queued.
    virtual bool write(const char* p, size_t n) = 0;
    // Waits up to timeout_ms until everything queued has left; true if so.
    virtual bool drain(int timeout_ms) = 0;
    virtual bool carrier() = 0;
    virtual size_t rx_count() = 0;
    virtual void rx_flush() = 0;
    virtual void tx_flush() = 0;
    // Moves what can be moved now, without waiting.
    virtual void pump() = 0;
};
// The open port n, or nullptr when it is not open.
Port* port_of(int port);
// Gives a byte the program took back to the port, for the protocol that
// starts next to read first: only while nothing else waits (a byte that
// something followed is stale). True when given.
bool rx_give_back(int port, char c);

}  // namespace rt::serial
