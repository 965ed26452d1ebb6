// File transfer from the terminal: PgDn downloads, PgUp uploads by XMODEM;
// XXERR turns a transfer's result into its message.
#pragma once
#include <string>

#include "platform/overlay/held_region.h"

namespace plavik {

void DOWNLOAD();
void UPLOAD();
bool XXERR(int result);

// A transfer's screen: the hardware cursor and the screen are saved and the
// screen cleared; both come back at the end, with the type-ahead buffer off
// (a lost carrier, which breaks out to the terminal, leaves the screen as it is).
class TransferScreen {
public:
    TransferScreen();
    ~TransferScreen();
    TransferScreen(const TransferScreen&) = delete;
    TransferScreen& operator=(const TransferScreen&) = delete;

private:
    const rt::ScreenGuard screen_;
};

// The upload's name prompt with its entry check (blank, or an existing
// file): the name typed (64 characters, upper case); "" after Esc or a blank.
std::string ask_upload_name();

}  // namespace plavik
