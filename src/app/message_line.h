// Small routines every screen uses: banner, message line, yes/no question,
// entry wrapper, beep, and two text helpers.
#pragma once
#include <string>

#include "platform/core/value.h"

namespace plavik {

void COPYRIGHT();
bool LINE23(const std::string& text, const std::string& color);
void MSG(const std::string& text);
bool GETYN(const std::string& question);
int MYREAD();                 // returns the key that ended the READ
void DUMMY();
std::string N2C(const rt::Value& v);
std::string PADR(const std::string& s, int n);

}  // namespace plavik
