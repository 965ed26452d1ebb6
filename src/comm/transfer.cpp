// The download and upload screens. Both run inside the terminal with the
// port open; each gives back the screen and cursor it found.
#include "comm/transfer.h"

#include <cstdio>
#include <exception>
#include <string>

#include "base/globals.h"
#include "base/message_line.h"
#include "comm/modem_run.h"
#include "platform/platform.h"
#include "platform/overlay/held_region.h"
#include "platform/serial/kit.h"

namespace plavik {

namespace {

namespace serial = rt::serial;

// The port the call opened, whatever the settings say now (Alt-E may have
// changed them).
int port() { return modem_run().set.PORT; }

// The entry check of the upload name, in the expression language.
class NameScope : public rt::ExprScope {
public:
    explicit NameScope(const std::string& name) : name_(name) {}
    int field_index(const std::string& n, char& type) const override {
        if (rt::upper(n) != "M_FNAME") return -1;
        type = 'C';
        return 0;
    }
    rt::Value field_value(int) const override { return rt::Value(name_); }

private:
    const std::string& name_;
};

// "Estimated upload time: " with the minutes right-aligned in two columns
// (more when there are 100 or more) and the seconds as two digits.
std::string upload_estimate(long seconds) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Estimated upload time: %2ld:%02ld", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace

TransferScreen::TransferScreen() { rt::runtime().screen.clear(); }

TransferScreen::~TransferScreen() { rt::set_typeahead(0); }

std::string ask_upload_name() {
    rt::runtime().screen.say(2, 0, "Please enter name of file to send from your system to the remote computer");
    std::string name(64, ' ');
    const NameScope scope(name);
    const std::unique_ptr<rt::Expr> check = rt::Expr::compile("empty(m_fname) .or.file(m_fname)", scope);
    rt::get(3, 0, name, "@!").valid([&] { return check->test(scope); });
    rt::set_typeahead(64);
    MYREAD();
    if (rt::lastkey() == rt::K::ESC || rt::rtrim(name).empty()) return "";
    return name;
}

void DOWNLOAD() {
    const TransferScreen screen;
    rt::set_typeahead(64);
    rt::runtime().screen.say(2, 0, "Please enter name of file to create on your system");
    std::string name(64, ' ');
    rt::get(3, 0, name, "@!");
    MYREAD();
    if (rt::lastkey() == rt::K::ESC) return;
    LINE23("Downloading " + rt::rtrim(name) + ".  Hit <CTL-X> to abort...", M_FLASH2);
    rt::runtime().screen.show_cursor(true);
    const int result = serial::RXXMODEM(port(), name);
    if (result == 0 && name.find(".ZIP") != std::string::npos) modem_run().M_DOWNLOAD = name;
    XXERR(result);
}

void UPLOAD() {
    const TransferScreen screen;
    const std::string name = ask_upload_name();
    if (name.empty()) return;
    ModemRun& m = modem_run();
    // Without a speed from the CONNECT line the port's own speed is the line's.
    const long bps = m.M_BAUD > 0 ? m.M_BAUD : m.set.BAUD;
    const long seconds = serial::TXTIME(name, bps, 128);
    if (seconds >= 0) rt::runtime().screen.say(4, 0, upload_estimate(seconds));
    LINE23("Uploading " + rt::rtrim(name) + ".  Hit <CTL-X> to abort...", M_FLASH2);
    rt::runtime().screen.show_cursor(true);
    // A receiver started on the board before PgUp has asked for the file
    // already ("C", or NAK for checksums), and the terminal drew the request
    // as text: the upload gets it back rather than waiting for the receiver
    // to ask again, seconds later.
    constexpr char NAK = 0x15;
    constexpr double REQUEST_SECONDS = 60;
    if ((m.last_rx == 'C' || m.last_rx == NAK) && rt::seconds() - m.last_rx_at < REQUEST_SECONDS)
        serial::rx_give_back(port(), m.last_rx);
    m.last_rx = 0;
    XXERR(serial::TXXMODEM(port(), name));
}

bool XXERR(int result) {
    const char* text = nullptr;
    switch (result) {
        case serial::XM_DONE: text = "File sent ok"; break;
        case serial::XM_TIMEOUT: text = "Timeout"; break;
        case serial::XM_KEY_ABORT: text = "User Abort"; break;
        case serial::XM_FILE_ERROR: text = "DOS Disk error"; break;
        case serial::XM_CARRIER_LOST: throw rt::Break{};
        case serial::XM_REMOTE_CANCEL: text = "Remote User Abort"; break;
        default: text = "Transmission Error"; break;
    }
    MSG(text);
    rt::runtime().screen.show_cursor(true);
    return true;
}

}  // namespace plavik
