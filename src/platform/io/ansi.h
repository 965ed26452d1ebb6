// The console device "CON": bytes written to it pass through an ANSI screen
// sequence interpreter into the virtual screen, as a DOS ANSI driver would.
#pragma once
#include <string>

#include "platform/screen/color.h"

namespace rt {

// "CON" (also "con", "CON:" and with a directory part): the console device.
bool is_console_device(const std::string& name);
// Starts the interpreter afresh: no sequence half read, the attribute the
// standard colour in force.
void ansi_console_open();
// Interprets bytes written to the device; a sequence may be split across writes.
void ansi_console_write(const char* bytes, long n);
// The device is closed: replies to status requests that were not taken are
// dropped.
void ansi_console_close();
// The replies to status requests (cursor position, device status) that the
// writes since the last call asked for, taken: the writer sends them on.
std::string ansi_console_replies();

}  // namespace rt
