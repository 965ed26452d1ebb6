// Values of the run time: logical, number, text, date.
#include "platform/core/value.h"

namespace rt {

const std::string& Value::text() const {
    static const std::string empty;
    return is_text() ? std::get<2>(v_) : empty;
}

}  // namespace rt
