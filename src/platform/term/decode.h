// Terminal input to key events: the keys ncurses decodes, the escape
// sequences it leaves undecoded (Alt-letters, modified cursor and function
// keys), and plain characters. Pure functions, so that they can be tested
// without a terminal.
#pragma once
#include <optional>
#include <string>

#include "platform/term/keys.h"

namespace rt::term {

// A key ncurses reports by code, given by the name keyname() gives it:
// "KEY_UP", "KEY_F(13)", "KEY_BACKSPACE", "kUP5", "kNXT3" ... Nothing for
// keys the PC keyboard does not have.
std::optional<KeyEvent> decode_curses_key(const std::string& name);

// The characters that followed an ESC (empty: a lone Esc). Nothing for a
// sequence that names no key.
std::optional<KeyEvent> decode_escape(const std::u32string& after_esc);
// True when the characters after an ESC form a whole sequence (or can only
// be an Alt key), so that reading stops.
bool escape_complete(const std::u32string& after_esc);

// A character typed: ASCII as it is (DEL as Backspace), other characters
// by their code page 437 byte; nothing when code page 437 has no such character.
std::optional<KeyEvent> decode_char(char32_t c);

}  // namespace rt::term
