// Numbers in the registry text.
#include "import/registry_text.h"

namespace plavik {

long leading_number(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    if (i == std::string_view::npos || s[i] < '0' || s[i] > '9') return -1;
    long n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Stops growing at nine significant digits, so a 32-bit long cannot overflow; further
        // digits are passed over: "12345678901" gives 123456789.
        if (n < 100000000) n = n * 10 + (s[i] - '0');
    }
    return n;
}

}  // namespace plavik
