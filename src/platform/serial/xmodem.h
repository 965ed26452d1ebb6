// XMODEM over a byte line, both ways: checksum and CRC-16, 128-byte blocks
// (the receiver also takes 1K blocks), retries, time-outs and cancel by
// CAN CAN. The line is abstract so that any port (or a test's script) can
// carry it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/serial/kit.h"

namespace rt::serial {

// Results: the kit's XM_ codes.
class ByteLine {
public:
    static constexpr int NONE = -1;
    virtual ~ByteLine() = default;
    // The next byte received (0-255), waiting up to timeout_ms; NONE when none came.
    virtual int read_byte(int timeout_ms) = 0;
    // Queues the bytes for sending; false when the line cannot take them.
    virtual bool write(const uint8_t* p, size_t n) = 0;
    virtual bool carrier() = 0;
    // Ctrl-X at the keyboard (polled between bytes).
    virtual bool user_abort() { return false; }
    // A monotonic clock in milliseconds: the kit's, unless a script runs its own.
    virtual long long now_ms();
};

// Time-outs and retry limits, in milliseconds where they are times.
struct XmodemTimes {
    bool ask_crc = true;           // receiver: ask for CRC-16 first ("C"), else checksum (NAK)
    int crc_request_ms = 3000;     // receiver: wait after each "C" before asking again
    int crc_requests = 3;          // "C"s sent before falling back to checksum (NAK)
    int block_ms = 10000;          // receiver: wait for the next block; sender: wait for ACK/NAK
    int char_ms = 1000;            // receiver: wait for each byte inside a block
    int sender_start_ms = 60000;   // sender: wait for the receiver's first NAK or "C"
    int retries = 10;              // errors in a row before giving up
    int purge_quiet_ms = 1000;     // after a bad block: the line quiet this long...
    int purge_max_ms = 3000;       // ...or this much reading at most, then NAK
    int poll_ms = 50;
    // Sender: the line must be quiet this long before the next block, so
    // that a receiver that discards its input after answering (as lrzsz
    // does) does not discard the block; what comes meanwhile is stale.
    int settle_ms = 2;              // carrier and keyboard checked at least this often
};

struct XmodemStats {
    long blocks = 0;          // blocks taken (received) or acknowledged (sent)
    long long bytes = 0;      // data bytes in them (sent: the file's bytes, no padding)
    bool crc = false;         // the check in use
};
using XmodemProgress = std::function<void(const XmodemStats&)>;

// Receives into `sink` (false from it: file error). Every block's data is
// passed on as received, the last block's padding included.
using XmodemSink = std::function<bool(const uint8_t* p, size_t n)>;
int xmodem_receive(ByteLine& line, const XmodemSink& sink, const XmodemTimes& times = {},
                   const XmodemProgress& progress = {}, XmodemStats* stats = nullptr);

// Sends what `source` gives: it fills up to n bytes and returns the count,
// 0 at the end, -1 on a read error.
using XmodemSource = std::function<long(uint8_t* p, size_t n)>;
int xmodem_send(ByteLine& line, const XmodemSource& source, const XmodemTimes& times = {},
                const XmodemProgress& progress = {}, XmodemStats* stats = nullptr);

// The estimated time in seconds to send `bytes` at `bps` bit/s in blocks of
// `block_size` data bytes: each block costs its data, header and check
// (5 bytes with CRC) and the answer, at 10 bits a byte.
long xmodem_send_seconds(long long bytes, long bps, int block_size);

}  // namespace rt::serial
