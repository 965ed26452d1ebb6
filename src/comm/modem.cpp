// MODEM: opening the port, preparing the modem, the status screen, the dial
// loop with its call log, and the connection step up to the terminal.
#include "comm/modem.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "base/globals.h"
#include "base/message_line.h"
#include "comm/mdmedit.h"
#include "comm/modem_run.h"
#include "data/settings_table.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "platform/overlay/held_region.h"
#include "platform/serial/kit.h"

namespace plavik {

using namespace rt::serial;

namespace {

constexpr int BUFFER_SIZE = 1030;
constexpr int LINE_LENGTH = 40;
constexpr int LINE_SECONDS = 10;
constexpr int LOG_TOP = 1, LOG_BOTTOM = 21, LOG_LEFT = 50;
// However short SEC2SIT4CD is, an attempt lasts as long as a modem takes to
// answer a dial (a second, in rests of a tick): redialling faster only ties
// the line up.
constexpr int LEAST_ATTEMPT_TICKS = 18;

ModemSettings read_settings() {
    ModemSettings s;
    if (!settings_open()) return s;
    s.PORT = int(setting_number("PORT"));
    s.BAUD = long(setting_number("BAUD"));
    s.PARITY = int(setting_number("PARITY"));
    s.STOP = int(setting_number("STOP"));
    s.WORD = int(setting_number("WORD"));
    s.DUPLEX = int(setting_number("DUPLEX"));
    s.ANSI = setting_logical("ANSI");
    s.BBS_NAME = setting_text("BBS_NAME");
    s.DIALNO = setting_text("DIALNO");
    s.MODEM_INIT = setting_text("MODEM_INIT");
    s.DELAY = int(setting_number("DELAY"));
    s.SEC2SIT4CD = int(setting_number("SEC2SIT4CD"));
    s.BASEIO = setting_text("BASEIO");
    s.IRQ = int(setting_number("IRQ"));
    s.RTS_CTS = setting_logical("RTS_CTS");
    s.XON_XOFF = setting_logical("XON_XOFF");
    return s;
}

bool blank(const std::string& s) { return rt::rtrim(s).empty(); }

std::string num(long n) { return N2C(rt::Value(double(n))); }

// The message line in M_INV.
void message(const std::string& text) { LINE23(text, M_INV); }

// Writes at (row, col) with the cursor hidden, then puts the cursor and
// the colours back as they were.
void write_aside(int row, int col, const std::string& text, const std::string& color) {
    const rt::ScreenGuard cursor(rt::ScreenGuard::CursorOnly{});
    rt::Screen& s = rt::runtime().screen;
    s.show_cursor(false);
    s.set_color(color);
    s.say(row, col, text);
}

// A line of the call log, newest on top.
void log_entry(const std::string& t) {
    rt::runtime().screen.scroll(LOG_TOP, LOG_LEFT, LOG_BOTTOM, rt::COLS - 1, -1);
    std::string n = num(modem_run().M_COUNT);
    if (n.size() < 5) n.insert(0, 5 - n.size(), ' ');
    // The log has 30 columns: a longer entry is cut at the screen's edge.
    write_aside(LOG_TOP, LOG_LEFT, n + ") " + rt::clock_time() + t, M_NORM);
}

std::string why_not_assigned(int code) {
    switch (code) {
        case ERR_PORT_OPEN: return "Port in use";
        case ERR_NO_DEVICE: return "No device";
        case ERR_INVALID: return "Invalid value";
        case ERR_IRQ_IN_USE: return "IRQ in use";
        default: return num(code);
    }
}

// COM1..COM4 are the devices PLAVIK_COM1..PLAVIK_COM4 name, each read as
// the dialler opens its port (unset or empty: /dev/ttyS0../dev/ttyS3).
void name_com_devices() {
    for (int n = 0; n < 4; ++n) {
        const char* env = std::getenv(("PLAVIK_COM" + std::to_string(n + 1)).c_str());
        set_device(n, env ? env : "");
    }
}

bool open_port() {
    const ModemSettings& st = modem_run().set;
    const int port = st.PORT;
    name_com_devices();
    if ((port == 2 || port == 3) && !blank(st.BASEIO)) {
        const int r = SWSETDEV(port, long(HEX2DEC(st.BASEIO)), st.IRQ);
        pause_delay();
        if (r != OK) {
            MSG("Error: " + why_not_assigned(r) + " in assigning BASEIO=0x" + rt::rtrim(st.BASEIO) + " IRQ" + num(st.IRQ));
            CLOSEOUT(false);
            return false;
        }
    }
    if (!DEVICEPRES(port)) {
        MSG("No COM" + num(port + 1) + " present");
        rt::runtime().areas.select(JOBS_AREA);
        return false;
    }
    const int r = OPENCOMM(port, BUFFER_SIZE, BUFFER_SIZE);
    if (r != OK) {
        MSG("Error #" + num(r) + " in opening COM" + num(port + 1));
        rt::runtime().areas.select(JOBS_AREA);
        return false;
    }
    if (!set_line(st.BAUD)) MSG("can't set baud");
    if (STATUSCD(port)) HANGUP();
    // A carrier that did not drop: the hang-up closed the port.
    if (!port_of(port)) {
        rt::runtime().areas.select(JOBS_AREA);
        return false;
    }
    return true;
}

bool prepare_modem() {
    const ModemSettings& st = modem_run().set;
    const int port = st.PORT;
    if (!blank(st.MODEM_INIT)) {
        message("Initializing modem...");
        const std::string init = init_string(st.MODEM_INIT);
        const int sent = TXSTRING(port, init);
        pause_delay();
        if (sent != int(init.size())) {
            MSG("Problem with modem");
            CLOSEOUT(false);
            return false;
        }
    }
    CONTROLRTS(port, 1);
    ENRTSCTS(port, st.RTS_CTS ? 1 : 0);
    pause_delay();
    ENXONXOFF(port, st.XON_XOFF ? 1 : 0);
    pause_delay();
    SMFULLHALF(port, std::string(1, char('0' + std::clamp(st.DUPLEX, 0, 9))));
    pause_delay();
    SMVERBOSE(port, "1");
    pause_delay();
    return true;
}

void status_screen() {
    ModemRun& m = modem_run();
    m.M_START = rt::clock_time().substr(0, 5);
    static const char* const LABELS[] = {"PORT", "BAUD", "PARITY", "STOP", "WORD", "DUPLEX", "ANSI",
                                         "BBS_NAME", "DIALNO", "MODEM_INIT", "DELAY", "SEC2SIT4CD",
                                         "RTS/CTS", "XON/XOFF"};
    rt::Screen& s = rt::runtime().screen;
    for (int i = 0; i < 14; ++i) s.say(3 + i, 0, LABELS[i]);
    MDM_VIEW(3);
    m.M_COUNT = 0;
}

// A result line from the modem, upper case, and the status it was read with.
int read_result(int carrier_check) {
    ModemRun& m = modem_run();
    // Read without echo: sending the modem's own words back would put them
    // in front of the modem's command reader, or the board's, once on line.
    m.M_TEMP = rt::upper(RXSTRING(m.set.PORT, LINE_LENGTH, 13, LINE_SECONDS, carrier_check, 0, 0));
    return RXSTRINGER();
}

// A wait for the modem or the user: a tick's rest (the port's bytes move
// meanwhile), then the waiting key's code, 0 when none.
int rest_then_key() {
    SWDELAY(1);
    return rt::inkey();
}

bool has_connect(const std::string& line) { return line.find("CONNECT") != std::string::npos; }

// The dial loop; false when it ended the run (Esc, a refused dial command).
bool dial() {
    ModemRun& m = modem_run();
    const ModemSettings& st = m.set;
    const int port = st.PORT;
    rt::Screen& s = rt::runtime().screen;
    while (!STATUSCD(port)) {
        m.M_STATUS = DIAL_NO_RESULT;
        ++m.M_COUNT;
        if (rt::inkey() == rt::K::ESC) {
            CLOSEOUT(true);
            return false;
        }
        TXCHAR(port, '\r');
        pause_delay();
        s.clear_region(0, 0, 0, rt::COLS - 1);
        s.say(0, 0, "Call #" + num(m.M_COUNT) + " Started: " + m.M_START + " Time: " + rt::clock_time().substr(0, 5) +
                        " Dialing " + rt::rtrim(blank(st.BBS_NAME) ? st.DIALNO : st.BBS_NAME));
        message("Hit <spacebar> to redial, <ESC> to abort...");
        if (SMDIAL(port, rt::rtrim(st.DIALNO)) != OK) {
            MSG("Can't communicate with the modem");
            CLOSEOUT(true);
            return false;
        }
        pause_delay();
        long left = st.SEC2SIT4CD;
        m.M_TIME = left + SWGTIME();
        TXFLUSH(port);
        // What came during the pause is the modem's echo of the command; a
        // modem that has already answered (the internet modem does at once)
        // has its CONNECT line and the board's first bytes there: kept.
        if (!STATUSCD(port)) RXFLUSH(port);
        long shown = left;
        int rests = 0;
        while (!STATUSCD(port) && (left > 0 || rests < LEAST_ATTEMPT_TICKS)) {
            left = m.M_TIME - SWGTIME();
            if (left != shown) {
                shown = left;
                write_aside(23, 78, rt::transform(rt::Value(double(std::max(left, 0L))), "99"), M_INV);
            }
            if (!RXEMPTY(port)) {
                if (read_result(0) == RX_STOP_BYTE && !m.M_TEMP.empty()) {
                    if (has_connect(m.M_TEMP)) {
                        m.M_STATUS = DIAL_CONNECT;
                    } else {
                        m.M_STATUS = DIAL_OTHER_RESULT;
                        log_entry("-" + m.M_TEMP);
                    }
                    break;
                }
            }
            ++rests;
            const int k = rest_then_key();
            if (k == ' ') {
                m.M_STATUS = DIAL_REDIAL;
                message("Redialing...");
                break;
            }
            if (k == rt::K::ESC) {
                CLOSEOUT(true);
                return false;
            }
        }
        if (m.M_STATUS == DIAL_NO_RESULT) log_entry("-NO CONNECT");
        if (m.M_STATUS == DIAL_REDIAL) log_entry("-USER REDIAL");
    }
    return true;
}

// The connection step: ends on a CONNECT line (switching the speed) or a
// key; false when a refused speed switch ended the run.
bool connection() {
    ModemRun& m = modem_run();
    const int port = m.set.PORT;
    rt::Screen& s = rt::runtime().screen;
    s.clear();
    message("Press ALT-X to exit, PgDn to download Registry, F1 for help");
    m.KEY = 0;
    while (m.KEY == 0) {
        // Nothing from the modem: the step rests while it waits for a key
        // or a line, and a key always ends it.
        const bool line_waiting = m.M_STATUS == DIAL_CONNECT || !RXEMPTY(port);
        m.KEY = line_waiting ? rt::inkey() : rest_then_key();
        int status = RX_NOTHING_MORE;
        if (m.M_STATUS == DIAL_CONNECT) {
            status = RX_STOP_BYTE;
            m.M_STATUS = DIAL_NO_RESULT;
        } else if (line_waiting) {
            status = read_result(1);
        }
        if (status == RX_STOP_BYTE && has_connect(m.M_TEMP)) {
            s.say(0, std::max(0, rt::COLS - int(m.M_TEMP.size())), m.M_TEMP);
            m.M_BAUD = connect_speed(m.M_TEMP);
            const bool known = std::find(A_BAUD.begin() + 1, A_BAUD.end(), m.M_BAUD) != A_BAUD.end();
            if (known && m.M_BAUD != m.set.BAUD && !set_line(m.M_BAUD)) {
                MSG("Unable to reset baud to " + num(m.M_BAUD));
                CLOSEOUT(true);
                return false;
            }
            TXFLUSH(port);
            break;
        }
    }
    return true;
}

}  // namespace

// A new run starts the dialler's state afresh.
ModemRun& modem_run() { return run_local<ModemRun>(); }

void pause_delay() { SWDELAY(modem_run().set.DELAY); }

bool set_line(long speed) {
    const ModemSettings& st = modem_run().set;
    return SETBAUD(st.PORT, speed, st.PARITY, st.STOP, st.WORD) == OK;
}

std::string init_string(const std::string& modem_init) {
    std::string s = rt::rtrim(modem_init);
    if (const size_t c = s.find("**"); c != std::string::npos) s = rt::rtrim(s.substr(0, c));
    // "^" and the character after it become that control character; a "^"
    // with nothing after it stays as it is.
    for (size_t at = s.find('^'); at != std::string::npos && at + 1 < s.size(); at = s.find('^')) {
        s.replace(at, 2, 1, char((static_cast<unsigned char>(s[at + 1]) - 64) & 0xFF));
    }
    if (s.empty()) return "";
    if (s.back() != '\r') s += '\r';
    return s;
}

long connect_speed(const std::string& line) {
    long n = 0;
    for (size_t i = 8; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
        n = std::min(n * 10 + (line[i] - '0'), 99999999L);
    }
    return n;
}

void MODEM() {
    rt::Runtime& r = rt::runtime();
    ModemRun& m = modem_run();
    m = ModemRun{};
    r.screen.clear();
    r.areas.select(SETTINGS_AREA);
    m.set = read_settings();
    m.M_BAUD = m.set.BAUD;
    if (!open_port()) return;
    if (!prepare_modem()) return;
    status_screen();
    if (!dial()) return;
    if (!connection()) return;
    TERMINAL();
}

}  // namespace plavik
