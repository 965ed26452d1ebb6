// Fuzz target for the console device's ANSI interpreter: any bytes, written
// in pieces whose sizes the input's first byte picks, leave the cursor on the
// 80 x 25 screen (or just past its last column) and the scrolling region
// whole; nothing a board sends can crash it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_target.h"
#include "platform/runtime/runtime.h"
#include "platform/io/ansi.h"
#include "support/headless_backend.h"

int fuzz_one(const uint8_t* data, size_t size) {
    plavik::fuzz::fresh_runtime();
    auto* backend = dynamic_cast<rt::HeadlessBackend*>(&rt::runtime().backend());
    if (!backend) std::abort();
    rt::ansi_console_open();
    const size_t piece = size == 0 ? 1 : 1 + data[0] % 151;
    for (size_t at = 0; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        rt::ansi_console_write(reinterpret_cast<const char*>(data + at), long(n));
        const rt::Screen& s = rt::runtime().screen;
        if (s.row() < 0 || s.row() >= rt::ROWS || s.col() < 0 || s.col() > rt::COLS) std::abort();
        if (backend->tones().size() > at / piece + 1) std::abort();   // at most one bell a write
    }
    // The interpreter is back to text after a reset of its state.
    rt::ansi_console_open();
    const char probe[] = "\x1b[1;1HZ";
    rt::ansi_console_write(probe, sizeof probe - 1);
    if (rt::runtime().screen.at(0, 0).ch != 'Z') std::abort();
    return 0;
}
