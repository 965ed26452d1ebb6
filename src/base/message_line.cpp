// The banner, the message line, the yes/no question, the entry wrapper, the
// beep and two text helpers.
#include "base/message_line.h"

#include "base/globals.h"
#include "platform/ui/picture.h"
#include "platform/runtime/runtime.h"
#include "platform/core/text.h"
#include "platform/ui/entry.h"

namespace plavik {

void COPYRIGHT() {
    rt::Screen& s = rt::runtime().screen;
    s.say(0, 0, "PLAVIK  -  Job Opportunity Registry Database                  Version 0.1");
    s.say(1, 0, "Copyright (c) 2026 The PLAVIK developers.  Free software under the MIT licence.");
}

// Clears the whole row first, so nothing of a longer earlier message remains. It leaves M_NORM
// set, not the caller's colour, which a MessageLineGuard puts back.
bool LINE23(const std::string& text, const std::string& color) {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(color);
    s.clear_region(MSG_ROW, 0, MSG_ROW, rt::COLS - 1);
    s.say(MSG_ROW, 0, text);
    s.set_color(M_NORM);
    return true;
}

void MSG(const std::string& text) {
    const MessageLineGuard line23;
    DUMMY();
    const std::string prompt = "Hit any key to continue...";
    LINE23(text.empty() ? prompt : text + ".  " + prompt, M_INV);
    rt::runtime().screen.show_cursor(true);
    rt::inkey_wait(0);
}

bool GETYN(const std::string& question) {
    rt::Runtime& r = rt::runtime();
    rt::Screen& s = r.screen;
    // Yes is the preset answer, returned when the read leaves the field unchanged.
    bool answer = true;
    const MessageLineGuard line23;
    s.set_color(M_INV);
    s.clear_region(MSG_ROW, 0, MSG_ROW, rt::COLS - 1);
    s.say(MSG_ROW, 0, question + " (Y/N)?");
    s.set_color(M_FLASH2);
    // The suffix takes 7 columns and two blanks follow: a 10-character question fills columns 0 to
    // 16 and its answer field stands at 19.
    rt::get(MSG_ROW, int(question.size()) + 9, answer, "Y");
    r.set.scoreboard = false;
    DUMMY();
    // The answer field is read with the cursor hidden, as every step of the question leaves it.
    s.show_cursor(false);
    rt::read();
    rt::clear_gets();
    r.set.scoreboard = true;
    return answer;
}

// Returns the ending key, by which goto_job tells an Esc; the cursor is left hidden.
int MYREAD() {
    rt::Screen& s = rt::runtime().screen;
    s.show_cursor(true);
    const int key = rt::read();
    rt::clear_gets();
    s.show_cursor(false);
    return key;
}

void DUMMY() { rt::tone(100, 1); }

// A value that is no number gives an empty text.
std::string N2C(const rt::Value& v) {
    if (!v.is_number()) return "";
    return rt::ltrim(rt::str(v.number()));
}

// Pads but never cuts: name_column trims longer text itself. The early return also keeps the
// unsigned subtraction below from wrapping.
std::string PADR(const std::string& s, int n) {
    if (int(s.size()) >= n) return s;
    return s + std::string(size_t(n) - s.size(), ' ');
}

}  // namespace plavik
