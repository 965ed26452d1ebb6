// The one instance of the global state.
#include "base/globals.h"

namespace plavik {

namespace {
unsigned runs = 0;
}

Globals& G() {
    static Globals g;
    return g;
}

void reset_globals() {
    Globals& g = G();
    g = Globals{};
    ++runs;
}

unsigned run_number() { return runs; }

}  // namespace plavik
