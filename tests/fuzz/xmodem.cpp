// The fuzz target of the XMODEM engine: the input is what the other side
// sends. Its first byte chooses the side we play (even: we receive, odd: we
// send 3000 bytes); the rest arrives byte by byte whatever we write. Nothing
// may crash, hang or hand the sink more than whole blocks of the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/serial/xmodem.h"
#include "../platform/serial/script_line.h"
#include "fuzz/support/fuzz_target.h"

int fuzz_one(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    plavik::test::ScriptLine l;
    l.ms_per_byte = 1;
    l.in.assign(data + 1, data + size);
    if (data[0] % 2 == 0) {
        size_t kept = 0;
        rt::serial::xmodem_receive(l, [&](const uint8_t*, size_t n) {
            if (n != 128 && n != 1024) std::abort();
            kept += n;
            return true;
        });
        if (kept > size) std::abort();
    } else {
        size_t given = 0;
        rt::serial::xmodem_send(l, [&](uint8_t* p, size_t n) {
            const size_t k = std::min(n, 3000 - given);
            for (size_t i = 0; i < k; ++i) p[i] = uint8_t(given + i);
            given += k;
            return long(k);
        });
    }
    return 0;
}
