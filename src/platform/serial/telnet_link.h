// The telnet side of the internet modem: decodes what a telnet server sends
// and encodes what goes to it. Agreed options: binary transmission both
// ways, suppress go-ahead both ways, and the server's echo (the kit itself
// never echoes); every other option is refused.
#pragma once
#include <cstddef>
#include <string>

struct telnet_t;

namespace rt::serial {

class TelnetLink {
public:
    TelnetLink();
    ~TelnetLink();
    TelnetLink(const TelnetLink&) = delete;
    TelnetLink& operator=(const TelnetLink&) = delete;

    // Asks for binary transmission and suppressed go-ahead both ways.
    void start(std::string& wire);
    // Bytes from the server: their data is appended to `data`, answers to
    // negotiations to `wire`.
    void receive(const char* p, size_t n, std::string& data, std::string& wire);
    // The same on bytes read into p, their data written back over them from
    // p[0] on (data never runs ahead of the bytes it comes from); data that
    // does not come from p itself (a stream the library inflates) and all
    // after it go to `spill`. Returns the count written into p.
    size_t receive_in_place(char* p, size_t n, std::string& spill, std::string& wire);
    // Bytes for the server, encoded into `wire` (IAC doubled; outside binary
    // mode a lone CR goes as CR NUL).
    void send(const char* p, size_t n, std::string& wire);
    void send_break(std::string& wire);

    bool we_binary() const { return we_binary_; }
    bool they_binary() const { return they_binary_; }

private:
    static void on_event(telnet_t*, void* ev, void* self);
    void event(void* ev);
    void deliver(const char* p, size_t n);
    void put(const char* p, size_t n);
    void receive_bytes(const char* p, size_t n);
    // Where a command from the server stands: data runs between commands
    // skip the library, commands go through it.
    enum class Scan { Data, Iac, Option, SbOption, Sb, SbIac };
    void step(unsigned char b);

    telnet_t* t_ = nullptr;
    std::string* data_ = nullptr;
    // Receiving in place: the buffer and the count of data written into it.
    char* in_place_ = nullptr;
    size_t in_place_n_ = 0, in_place_len_ = 0, spill_from_ = 0;
    std::string* wire_ = nullptr;
    bool we_binary_ = false, they_binary_ = false;
    bool cr_in_ = false;     // the last data byte received was a CR
    Scan scan_ = Scan::Data;
    bool library_only_ = false;   // after a malformed or compressed stream: every byte through the library
    bool sb_overflow_ = false;    // inside a subnegotiation too long for the library: no data
};

// True when p[0..n) begins a telnet negotiation: IAC and then WILL, WONT,
// DO, DONT or SB (n >= 2).
bool is_negotiation(const unsigned char* p, size_t n);

}  // namespace rt::serial
