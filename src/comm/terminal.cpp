// The terminal on the call: received bytes drawn in passes of at most 150,
// through the console device's ANSI interpreter or the plain console output;
// keys sent to the board or acted on by the key table.
#include <algorithm>

#include "base/globals.h"
#include "base/message_line.h"
#include "comm/mdmedit.h"
#include "comm/modem.h"
#include "comm/modem_run.h"
#include "comm/transfer.h"
#include "comm/zmodem.h"
#include "platform/platform.h"
#include "platform/io/ansi.h"
#include "platform/serial/kit.h"

namespace plavik {

using namespace rt::serial;

namespace {

constexpr int PASS_BYTES = 150;
constexpr char FORM_FEED = 12;
constexpr int BREAK_TICKS = 18;
constexpr int TYPEAHEAD = 200;


void help_box() {
    rt::Screen& s = rt::runtime().screen;
    {
        const rt::ScreenGuard saved;
        s.set_color(M_INV);
        s.clear_region(10, 0, 20, 70);
        s.box(10, 0, 20, 70, rt::Frame::Single);
        static const char* const LINES[] = {
            "<F1>    - for this help box",
            "<PgDn>  - for XMODEM downoad of Federal Register file",
            "<ALT-B> - to send a BREAK",
            "<ALT-X> - To quit to Main Menu",
            "<ALT-H> - Hang up phone",
            "<ALT-E> - Edit modem settings",
            "<ALT-F4>- Drop to DOS",
            "<ALT-Z> - for ZMODEM upload of a file",
        };
        for (int i = 0; i < 8; ++i) s.say(11 + i, 6, LINES[i]);
        s.set_color(M_NORM);
        MSG("");
    }
    s.show_cursor(true);
}

void shell() {
    const rt::ScreenGuard saved;
    rt::run_shell();
}

// One pass: what has come in, at most 150 bytes and up to a form feed.
void receive_pass() {
    ModemRun& m = modem_run();
    const int port = m.set.PORT;
    m.M_TEMP = RXBUF(port, std::min(RXCOUNT(port), PASS_BYTES), FORM_FEED);
    const bool form_feed = RXSTRINGER() == RX_STOP_BYTE;
    if (!m.M_TEMP.empty()) {
        m.last_rx = m.M_TEMP.back();
        m.last_rx_at = rt::seconds();
    }
    // A board that starts ZMODEM: its header is not drawn, the transfer takes the line.
    const ZmodemStart start = zmodem_watch().scan(m.M_TEMP);
    if (!m.M_TEMP.empty()) {
        if (m.set.ANSI) {
            rt::file_write(m.CONSOLE, m.M_TEMP);
            // The board's questions to the console device are answered to
            // the board at once: the keyboard is the user's.
            const std::string replies = rt::ansi_console_replies();
            if (!replies.empty()) TXSTRING(port, replies);
        } else {
            rt::qqout(m.M_TEMP);
        }
        rt::peeked_after_work();
    }
    if (start != ZmodemStart::None) ZMODEM(start);
    else if (form_feed) rt::runtime().screen.clear();
    // Nothing came: the rest before the next key poll waits on the line,
    // so that bytes arriving meanwhile are drawn at once.
    if (m.M_TEMP.empty() && RXWAIT(port, 1) > 0) rt::peeked_after_work();
}

// Acts on a key by the first row of the key table it matches; false when
// the terminal is to end (Alt-X).
bool act(int key, int bios) {
    const int port = modem_run().set.PORT;
    rt::Screen& s = rt::runtime().screen;
    if (bios == rt::BIOS::PGDN) {
        DOWNLOAD();
    } else if (bios == rt::BIOS::PGUP) {
        UPLOAD();
    } else if (key == rt::K::F1) {
        help_box();
    } else if (key >= 0 && key <= 255) {
        if (globals().M_DEBUG > 0) s.say(23, 0, "   " + N2C(rt::Value(double(key))));
        TXSTRING(port, std::string(1, char(key)));
    } else if (key == rt::K::ALT_F4) {
        shell();
    } else if (key == rt::K::ALT_E) {
        MDMEDIT();
        s.show_cursor(true);
    } else if (key == rt::K::ALT_X) {
        s.clear();
        s.say(2, 0, "exit to DOS");
        return false;
    } else if (key == rt::K::ALT_B) {
        TXBREAK(port, BREAK_TICKS);
    } else if (key == rt::K::ALT_H) {
        HANGUP();
    } else if (key == rt::K::ALT_Z) {
        ZUPLOAD(false);
    }
    return true;
}

}  // namespace

void TERMINAL() {
    ModemRun& m = modem_run();
    const int port = m.set.PORT;
    rt::Screen& s = rt::runtime().screen;
    m.CONSOLE = rt::file_open("CON", rt::FO_WRITE);
    s.show_cursor(true);
    zmodem_watch().reset();
    rt::protected_block([&] {
        s.set_cursor(1, 0);
        rt::set_typeahead(0);
        // A key that ended the connection step goes to the board first; a
        // function or Alt key (no character) is not sent.
        if (m.KEY > 0 && m.KEY <= 255) TXCHAR(port, char(m.KEY));
        s.show_cursor(true);
        while (STATUSCD(port)) {
            receive_pass();
            if (rt::cget() == 0) continue;
            m.KEY = rt::inkey();
            const int bios = rt::last_event().bios;
            if (!STATUSCD(port)) break;
            if (!act(m.KEY, bios)) break;
        }
    });
    // What the board sent before it closed the line is still shown.
    if (!STATUSCD(port))
        while (RXCOUNT(port) > 0) receive_pass();
    s.show_cursor(false);
    rt::file_close(m.CONSOLE);
    m.CONSOLE = -1;
    // (A hang-up whose carrier did not drop has closed the port and said so.)
    if (port_of(port) && !STATUSCD(port)) MSG("Carrier Dropped");
    rt::set_typeahead(TYPEAHEAD);
    CLOSEOUT(false);
}

}  // namespace plavik
