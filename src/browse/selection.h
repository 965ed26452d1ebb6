// The current job's mark on the browser's screens.
#pragma once
#include "platform/platform.h"

namespace plavik {

// MARKED of the current job as Y or N at row 0, column 34, in M_INV.
void show_marked(rt::Table& jobs);

}  // namespace plavik
