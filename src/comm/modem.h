// The dialler and the terminal: MODEM dials the board through the serial
// kit, redialling until a carrier comes, and runs a small terminal on the
// call; HANGUP and CLOSEOUT are its two closing steps.
#pragma once
#include <string>

namespace plavik {

void MODEM();
// Takes the modem off the line and resets the port; 0.
int HANGUP();
// HANGUP when asked, then closes the port; selects the jobs work area.
void CLOSEOUT(bool hang_up);

// The initialisation string MODEM sends for a MODEM_INIT value: comment
// after "**" dropped, "^" and a character made that control character, a
// carriage return added when missing. "" when nothing is to be sent.
std::string init_string(const std::string& modem_init);
// The speed of a CONNECT line (upper case): the number after "CONNECT ",
// 0 when there is none.
long connect_speed(const std::string& line);

}  // namespace plavik
