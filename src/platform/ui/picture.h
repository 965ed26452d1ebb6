// Pictures and the number-to-text conversions of the run time.
#pragma once
#include <string>

#include "platform/core/value.h"

namespace rt {

// STR(): a number right-aligned in width characters with dec decimals;
// asterisks when it does not fit. Default width 10.
std::string str(double n, int width = 10, int dec = 0);
// TRANSFORM(): a value shown through a picture ("9999", "@!", "Y", "!!!" ...);
// an empty picture gives the default form (numbers as str(), dates mm/dd/yy,
// logicals T/F).
std::string transform(const Value& v, const std::string& picture);

}  // namespace rt
