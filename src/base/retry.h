// Table work whose failure goes to the run time's error line: an open or
// create failure asks "Retry? (Y/N)" and runs the work again on Y (N ends the
// program); any other failure of the engine shows its message and ends it.
#pragma once
#include "platform/overlay/error_line.h"
#include "platform/table/table.h"

namespace plavik {

template <class F>
void with_retry(F&& work) {
    for (;;) {
        try {
            work();
            return;
        } catch (const rt::TableError& e) {
            if (!e.open_failure()) rt::fatal_error(e.what());
            if (!rt::error_retry(e.what())) throw;
        }
    }
}

}  // namespace plavik
