// XMODEM transfers of whole files over a byte line, with their progress on
// the screen and Ctrl-X at the keyboard.
#pragma once
#include <string>

#include "platform/serial/xmodem.h"

namespace rt::serial {

// Receives into the named file (trailing blanks are not part of the name;
// an existing file matched without regard to case is the one replaced).
// The data goes into a temporary file beside it, which takes the name only
// when the transfer is done: a failed or cancelled transfer removes it and
// leaves any earlier file of that name as it was. The temporaries that
// killed receives left in that directory are removed first. A blank name, a
// missing directory or a name that is not a plain file gives XM_FILE_ERROR.
int xmodem_receive_file(ByteLine& line, const std::string& name, const XmodemTimes& times = {});
// Sends the named file; XM_FILE_ERROR when it cannot be opened or read.
int xmodem_send_file(ByteLine& line, const std::string& name, const XmodemTimes& times = {});

// Polls the keyboard: true when Ctrl-X was pressed (other keys typed
// during a transfer stay in the keyboard buffer).
bool ctrl_x_pressed();
// The same for Esc or Ctrl-X.
bool esc_or_ctrl_x_pressed();

// The estimate of TXTIME for a file (-1 when it cannot be read or the speed is unknown).
long xmodem_file_seconds(const std::string& name, long bps, int block_size);

}  // namespace rt::serial
