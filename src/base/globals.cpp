// The one instance of the global state.
#include "base/globals.h"

namespace plavik {

namespace {
unsigned runs = 0;
}

Globals& globals() {
    static Globals g;
    return g;
}

void reset_globals() {
    Globals& g = globals();
    g = Globals{};
    ++runs;
}

unsigned run_number() { return runs; }

}  // namespace plavik
