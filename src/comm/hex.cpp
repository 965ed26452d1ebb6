// The hexadecimal helpers of the settings: the check of a base address and its value.
#include "base/globals.h"
#include "comm/mdmedit.h"
#include "platform/platform.h"

namespace plavik {

bool JUSTHEX(const std::string& text) {
    return rt::rtrim(text).find_first_not_of("1234567890ABCDEF") == std::string::npos;
}

double HEX2DEC(const std::string& text) {
    // The table can be changed outside the program: a small letter counts as
    // its capital, and any other character ends the number there.
    double value = 0;
    for (char c : rt::rtrim(text)) {
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
        const size_t digit = M_HEX.find(c);
        if (c == '\0' || digit == std::string::npos) break;
        value = value * 16 + double(digit);
    }
    return value;
}

}  // namespace plavik
