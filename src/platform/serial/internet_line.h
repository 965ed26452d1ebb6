// The internet end of the built-in modem's call: the host looked up off the
// caller's path, a non-blocking TCP connection tried address by address,
// and the bytes that cross it. A server that negotiates telnet within its
// first kilobyte (and before the line sent it a byte 255, whose echo could
// look like a negotiation) is spoken to in telnet from that negotiation on;
// one that never does is spoken to raw, no byte changed.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "platform/os/unique_fd.h"

struct addrinfo;

namespace rt::serial {

class TelnetLink;
struct Lookup;

class InternetLine {
public:
    // Bytes waiting for the socket before sending pauses.
    static constexpr size_t WIRE_LIMIT = 64 * 1024;

    // How a call being placed stands.
    enum class Progress { Pending, Connected, Busy, NoCarrier, NoAnswer };

    InternetLine();
    ~InternetLine();
    InternetLine(const InternetLine&) = delete;
    InternetLine& operator=(const InternetLine&) = delete;

    // Starts placing a call to host:port; it must be connected by `deadline`
    // (a `now()` time). progress() carries it on.
    void dial(const std::string& host, const std::string& port, double deadline);
    Progress progress(double t);
    void hang_up();

    // Data from the server: up to `room` bytes into `buf`, what a telnet
    // decoding yields past that appended to `spill`. Returns the bytes put
    // in `buf`, or -1 once the server has hung up. Answers to the server's
    // negotiations are sent at once; should that break the connection, the
    // data still comes and the line is no longer up().
    long receive(char* buf, size_t room, std::string& spill);
    // Data for the server, queued for flush().
    void send(const char* p, size_t n);
    // Sends what is queued as far as the socket takes it; false (and the
    // line hung up) when the connection broke.
    bool flush();
    void send_break();
    // Queued raw bytes are dropped; telnet commands already encoded stay whole.
    void discard_output();
    // A transfer's bytes are data: a server that has not negotiated by then
    // is raw, whatever byte 255 the file holds.
    void set_binary(bool on);
    // Whether the server hung up, read without taking its data.
    bool peer_gone();

    bool up() const { return bool(sock_); }
    size_t unsent() const { return wire_.size() - wire_pos_; }
    int fd() const { return sock_.get(); }
    bool wants_output() const { return status_ == Status::Connecting || (sock_ && unsent() > 0); }

private:
    enum class Status { Idle, Resolving, Connecting, Connected };

    Progress try_next_address();
    Progress connected();

    Status status_ = Status::Idle;
    std::shared_ptr<Lookup> lookup_;     // the last look-up, kept for a redial of the same name
    std::string lookup_key_;
    addrinfo* next_addr_ = nullptr;
    bool refused_ = false;
    double deadline_ = 0;
    posix::UniqueFd sock_;
    std::unique_ptr<TelnetLink> telnet_;
    size_t received_ = 0;          // bytes received in the call so far
    bool sent_iac_ = false;        // a byte 255 went to the server raw
    std::string wire_;             // bytes for the server
    size_t wire_pos_ = 0;
};

}  // namespace rt::serial
