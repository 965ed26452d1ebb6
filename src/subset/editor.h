// The criterion editor, bound to F2 on the entry screen.
#pragma once

namespace plavik {

void EDIT();

}  // namespace plavik
