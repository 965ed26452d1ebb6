// plavik check: placeholder until the engine's inspection lands.
#include "cli/commands.h"

namespace plavik::cli {

int run_check(const Command&) { throw CommandFailure{"check is not built yet", EXIT_FAILED}; }

}  // namespace plavik::cli
