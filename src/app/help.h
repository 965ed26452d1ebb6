// The help viewer, bound to F1.
#pragma once

namespace plavik {

void HELP();

}  // namespace plavik
