// The one instance of the global state.
#include "app/globals.h"

namespace plavik {

Globals& G() {
    static Globals g;
    return g;
}

void reset_globals() {
    Globals& g = G();
    g = Globals{};
    g.WORD4[1] = 0;
    g.M_PARENS = 0;
}

}  // namespace plavik
