// The run time as a whole: the work areas' one instance and install(),
// which resets every service, the tables first. They stand at the top of
// the run time, above the hub and every service it names.
#include <memory>

#include "platform/runtime/runtime.h"
#include "platform/table/workareas.h"

namespace rt {

constinit WorkAreas Runtime::areas;

void Runtime::install(std::unique_ptr<Backend> b) {
    areas.close_all();
    // Pending screens first, then the output streams, then the files under them.
    fields.reset();
    serial_ports.reset();
    prompts.reset();
    ansi.reset();
    alternate.reset();
    printer.reset();
    files.reset();
    directory_hold.reset();
    if (backend_) backend_->shutdown();
    backend_ = std::move(b);
    screen = Screen();
    set = Settings();
    queue.clear();
    stuffed.clear();
    last = KeyEvent{};
    hot_keys.clear();
    defined_tests.clear();
    running_hot_keys.clear();
    last_paint = -1;
    empty_peeks = 0;
    idle_hooks.clear();
    next_idle_hook = 1;
    tone_end = -1;
}

}  // namespace rt
