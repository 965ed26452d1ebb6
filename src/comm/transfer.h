// File transfer from the terminal: PgDn downloads, PgUp uploads by XMODEM;
// XXERR turns a transfer's result into its message.
#pragma once

namespace plavik {

void DOWNLOAD();
void UPLOAD();
bool XXERR(int result);

}  // namespace plavik
