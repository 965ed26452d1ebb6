// The open ports: each a line with the kit's receive and send buffers, and
// the pump that moves bytes between them.
#pragma once
#include <memory>
#include <vector>

#include "platform/serial/kit.h"
#include "platform/serial/line.h"
#include "platform/serial/ring.h"

namespace rt::serial {

class OpenPort final : public Port {
public:
    OpenPort(std::unique_ptr<Line> line, size_t rx_size, size_t tx_size)
        : line_(std::move(line)), rx(rx_size), tx(tx_size) {}
    ~OpenPort() override { line_->close(); }

    Line& line() { return *line_; }
    bool dead() const { return dead_; }

    int read_byte(int timeout_ms) override;
    size_t read(char* buf, size_t n, int timeout_ms) override;
    bool write(const char* p, size_t n) override;
    bool drain(int timeout_ms) override;
    bool carrier() override;
    size_t rx_count() override;
    void rx_flush() override;
    void tx_flush() override;
    void pump() override;

    // Waits up to ms (at most one slice) for the line to have something to
    // move, then moves it.
    void wait_some(int ms);
    // Queues what fits now, moving bytes out meanwhile; the count queued.
    size_t queue(const char* p, size_t n);

    // A reader that passes the line's bytes on in bulk (the bridge to a
    // program) takes them where they lie, without a copy through the ring:
    // the first run of waiting bytes (the receive buffer's, then the
    // read-ahead's), the line read once first when none waits and
    // `may_read`. consume() takes n bytes of that run.
    const char* waiting(size_t& n, bool may_read);
    void consume(size_t n);
    // Whether any byte the line brought is still waiting.
    bool holds_input() const { return !rx.empty() || ahead_pos_ < ahead_len_; }
    // The send buffer's bytes to the line and the line's timers, as pump()
    // does, without reading the line or filling the receive buffer.
    void pump_out();

    std::unique_ptr<Line> line_;
    Ring rx, tx;

private:
    // Moves what the read-ahead holds into the receive ring, as far as it fits.
    void top_up();
    // Reads what the line has for the ring while the ring has room.
    void take_in();
    // One read of the line, into the ring when it is as large as a read
    // takes, else into the read-ahead (then empty); true when bytes came.
    bool read_once();
    // Drops what the receive buffer and the read-ahead hold.
    void drop_input();

    bool dead_ = false;
    // The line is read in pieces of up to READ_AHEAD bytes into this buffer
    // and the ring is filled from it: a reader taking small pieces makes one
    // system call for many of them. While it holds bytes, the carrier is
    // the one the line had before they were read, as if they were still on
    // the line.
    std::vector<char> ahead_;
    size_t ahead_pos_ = 0, ahead_len_ = 0;
    bool ahead_carrier_ = false;
};

OpenPort* open_port(int port);    // nullptr when not open (or out of range)
int add_port(int port, std::unique_ptr<OpenPort> p);
void remove_port(int port);
void pump_all();
// Waits up to ms for any open port's line, then pumps them all.
void wait_all(int ms);

constexpr int SLICE_MS = 10;               // longest single wait inside the kit
constexpr size_t READ_AHEAD = 64 * 1024;   // the most one read of a line takes

}  // namespace rt::serial
