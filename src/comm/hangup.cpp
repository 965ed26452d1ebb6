// HANGUP and CLOSEOUT: taking the modem off the line and closing the port.
#include "base/globals.h"
#include "base/message_line.h"
#include "comm/modem.h"
#include "comm/modem_run.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "platform/serial/kit.h"

namespace plavik {

using namespace rt::serial;

namespace {

// Takes the modem off the line and closes the port. HANGUP sends the escape and hook commands,
// drops DTR, waits a limited time for the carrier to go, then empties the buffers and raises DTR
// and RTS again. CLOSEOUT hangs up before closing, because HANGUP works on the open port.
constexpr long CARRIER_WAIT_SECONDS = 5;
constexpr int DRAIN_POLLS = 2000;

}  // namespace

int HANGUP() {
    const int port = modem_run().set.PORT;
    LINE23("Hanging up phone...", M_INV);
    // Painted before the guard times and the waits, which take seconds.
    rt::refresh();
    SMESCAPE(port);
    pause_delay();
    SMSWHOOK(port, "0");
    pause_delay();
    CONTROLDTR(port, 0);
    const long start = SWGTIME();
    while (STATUSCD(port) && SWGTIME() - start < CARRIER_WAIT_SECONDS) SWDELAY(1);
    for (int polls = 0; polls < DRAIN_POLLS && STATUSCD(port) && !TXEMPTY(port); ++polls) {}
    TXFLUSH(port);
    RXFLUSH(port);
    CONTROLDTR(port, 1);
    CONTROLRTS(port, 1);
    if (!set_line(modem_run().set.BAUD)) MSG("can't set baud");
    if (STATUSCD(port)) {
        SMESCAPE(port);
        pause_delay();
    }
    RXFLUSH(port);
    // A modem whose carrier stays up whatever it is told (a line that reports
    // a carrier with nothing behind it): the port is closed, the user told.
    if (STATUSCD(port)) {
        CLOSECOMM(port);
        MSG("Carrier did not drop");
    }
    return 0;
}

void CLOSEOUT(bool hang_up) {
    if (hang_up) HANGUP();
    CLOSECOMM(modem_run().set.PORT);
    rt::runtime().areas.select(JOBS_AREA);
}

}  // namespace plavik
