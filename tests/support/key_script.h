// Key scripts: the keys a test's user types, written as one string, read
// the same way for the headless backend (HeadlessBackend::script) and for
// the real binary in tmux (TmuxSession::send_script).
//
//   "G5{Enter}"        G and 5 typed, then Enter pressed
//   "{Down}{Down}x"    a named key in braces; every other character is typed
//                      as it stands, blanks too
//   "{Alt-X}{Ctrl-Y}"  a key with a modifier: Alt-, Ctrl-, Shift-
//   "{Down*3}"         a named key pressed 3 times (1 to 99)
//   "{{"               a '{' typed; a '}' on its own is typed as it stands
//
// The names are the key table's (rt::key_named), in any case: Enter, Esc,
// Tab, Bksp (or Backspace), Space, Up, Down, Left, Right, Home, End, PgUp,
// PgDn, Ins, Del, F1..F12, Alt-letter, Ctrl-letter, Shift-Tab, Ctrl-PgUp,
// Alt-F4 ... A malformed script (a '{' never closed, an empty or unknown
// name, a bad count) throws KeyScriptError, which names the script and the
// column where it went wrong.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/term/keys.h"

namespace plavik::test {

class KeyScriptError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// One step of a script: characters typed, or one named key pressed.
struct KeyStep {
    std::string text;   // the characters typed (empty for a named key)
    std::string key;    // the key's name as the key table reads it ("Backspace" for "Bksp")
    bool named() const { return !key.empty(); }
};

// The script's steps in order; a repeated key is that many steps, and
// characters typed next to each other are one step.
std::vector<KeyStep> read_key_script(const std::string& script);

// The key events the keyboard would deliver for the script.
std::vector<rt::KeyEvent> key_script_events(const std::string& script);

}  // namespace plavik::test
