// Key codes of the run time and the PC BIOS key words.
#pragma once
#include <cstdint>
#include <string>

namespace rt {

namespace K {
constexpr int ENTER  = 13,  ESC     = 27,  BS      = 8,   TAB      = 9;
constexpr int UP     = 5,   DOWN    = 24,  LEFT    = 19,  RIGHT    = 4;
constexpr int HOME   = 1,   END     = 6,   PGUP    = 18,  PGDN     = 3;
constexpr int INS    = 22,  DEL     = 7;
constexpr int CTRL_C = 3,   CTRL_W  = 23,  CTRL_X  = 24,  CTRL_Y   = 25;
constexpr int CTRL_LEFT = 26, CTRL_RIGHT = 2, CTRL_HOME = 29;
constexpr int CTRL_PGUP = 31, CTRL_PGDN  = 30, SHIFT_TAB = 271;
constexpr int F1  = 28,  F2  = -1,  F3  = -2,  F4  = -3,  F5  = -4,  F6 = -5;
constexpr int F7  = -6,  F8  = -7,  F9  = -8,  F10 = -9,  F11 = -40, F12 = -41;
constexpr int SHIFT_F1 = -10, CTRL_F1 = -20, ALT_F1 = -30;   // then F2..F10 one lower each
constexpr int ALT_BASE = 256;   // Alt-letter: 256 + the letter's scan code
constexpr int ALT_F4 = ALT_F1 - 3;
constexpr int ALT_E = ALT_BASE + 18, ALT_H = ALT_BASE + 35, ALT_Z = ALT_BASE + 44;
constexpr int ALT_X = ALT_BASE + 45, ALT_B = ALT_BASE + 48;
}  // namespace K

// BIOS key words (scan code x 256 + character code) of keys whose run-time
// code another key shares: PgDn's is that of Ctrl-C, PgUp's that of Ctrl-R.
namespace BIOS {
constexpr int PGUP = 0x4900, PGDN = 0x5100;
}  // namespace BIOS

struct KeyEvent {
    int code = 0;        // the run time's key code
    int16_t bios = 0;    // scan code x 256 + character code, signed
};

// Key events as the PC keyboard would deliver them.
KeyEvent key_char(uint8_t ch);            // a printable or control character
KeyEvent key_enter();
KeyEvent key_esc();
KeyEvent key_named(const std::string& name);   // "Up", "F1", "Alt-E", "Ctrl-PgUp", "Shift-F3" ...
int scan_code_of_letter(char letter);     // 'A' -> 30

}  // namespace rt
