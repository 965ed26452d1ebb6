// The state of one run of MODEM, shared by the routines of the call: the
// variables the dialler and the terminal read by name, the port it opened
// and the settings it read when it started.
#pragma once
#include <string>

namespace plavik {

struct ModemSettings {
    int PORT = 0;
    long BAUD = 2400;
    int PARITY = 0, STOP = 1, WORD = 8, DUPLEX = 0;
    bool ANSI = false;
    std::string BBS_NAME, DIALNO, MODEM_INIT;
    int DELAY = 18, SEC2SIT4CD = 30;
    std::string BASEIO;
    int IRQ = 4;
    bool RTS_CTS = false, XON_XOFF = false;
};

// M_STATUS: how the last wait for the carrier ended.
constexpr int DIAL_NO_RESULT = 0;     // the time ran out or the carrier came up, no result line
constexpr int DIAL_REDIAL = 1;        // the user asked to redial
constexpr int DIAL_CONNECT = 2;       // a line holding "CONNECT" was read (kept for the connection step)
constexpr int DIAL_OTHER_RESULT = 3;  // another result line was read

struct ModemRun {
    int M_STATUS = DIAL_NO_RESULT;
    int M_COUNT = 0;        // dial attempt, from 1
    std::string M_START;    // hh:mm when MODEM started
    long M_TIME = 0;        // clock second at which the wait for the carrier ends
    std::string M_TEMP;     // last line from the modem, upper case
    int KEY = 0;
    int CONSOLE = -1;       // the console device, open while the terminal runs
    char last_rx = 0;       // the last byte the terminal received, and when (run time's clock)
    double last_rx_at = 0;
    ModemSettings set;      // as read when MODEM started: the call keeps them
    long M_BAUD = 0;        // the line's speed on the call (the CONNECT speed once connected)
    std::string M_DOWNLOAD; // the archive the last transfer brought, padded to 64; UNZIP reads it
};

ModemRun& modem_run();

// A pause of DELAY ticks.
void pause_delay();
// Sets the line as the settings say; false when the kit refuses.
bool set_line(long speed);

// The terminal on the call, from the connection step's key on.
void TERMINAL();

}  // namespace plavik
