// Small routines every screen uses: banner, message line, yes/no question,
// entry wrapper, beep, and two text helpers.
#pragma once
#include <string>

#include "platform/core/value.h"
#include "platform/overlay/held_region.h"

namespace plavik {

// The message line.
constexpr int MSG_ROW = 23;

// The message line as it was, with the cursor and the colours, put back when
// the routine that writes on it returns.
struct MessageLineGuard : rt::ScreenGuard {
    MessageLineGuard() : rt::ScreenGuard(MSG_ROW, 0, MSG_ROW, rt::COLS - 1) {}
};

void COPYRIGHT();
bool LINE23(const std::string& text, const std::string& color);
void MSG(const std::string& text);
bool GETYN(const std::string& question);
int MYREAD();                 // returns the key that ended the READ
void DUMMY();
std::string N2C(const rt::Value& v);
std::string PADR(const std::string& s, int n);

}  // namespace plavik
