#include "platform/serial/telnet_link.h"

#include <cstring>

#include <libtelnet.h>

namespace rt::serial {

namespace {

const telnet_telopt_t OPTIONS[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

bool is_negotiation(const unsigned char* p, size_t n) {
    return n >= 2 && p[0] == TELNET_IAC && p[1] >= TELNET_SB && p[1] <= TELNET_DONT;
}

TelnetLink::TelnetLink() {
    t_ = telnet_init(OPTIONS, reinterpret_cast<telnet_event_handler_t>(&TelnetLink::on_event), 0, this);
}

TelnetLink::~TelnetLink() {
    if (t_) telnet_free(t_);
}

void TelnetLink::on_event(telnet_t*, void* ev, void* self) { static_cast<TelnetLink*>(self)->event(ev); }

void TelnetLink::event(void* e) {
    auto* ev = static_cast<telnet_event_t*>(e);
    switch (ev->type) {
    case TELNET_EV_DATA:
        if (!sb_overflow_) deliver(ev->data.buffer, ev->data.size);
        break;
    case TELNET_EV_SEND:
        if (wire_) wire_->append(ev->data.buffer, ev->data.size);
        break;
    case TELNET_EV_WILL:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) they_binary_ = true;
        break;
    case TELNET_EV_WONT:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) they_binary_ = false;
        break;
    case TELNET_EV_DO:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) we_binary_ = true;
        break;
    case TELNET_EV_DONT:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) we_binary_ = false;
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        // A subnegotiation longer than the library's buffer: the library
        // gives up on it and hands on the rest of it as data, up to its
        // IAC SE. Those are option bytes, never text. (The library leaves
        // the error code of its events unset: the message tells which.)
        if (ev->error.msg && std::strstr(ev->error.msg, "buffer size limit")) sb_overflow_ = true;
        break;
    default:
        // Other commands, sub-negotiations and the library's complaints about
        // a malformed stream are dropped; the data goes on.
        break;
    }
    // The IAC SE that ends an overlong subnegotiation reaches the library
    // as a command of its own; so does any IAC that would have ended it.
    if (ev->type == TELNET_EV_IAC || ev->type == TELNET_EV_SUBNEGOTIATION ||
        (ev->type >= TELNET_EV_WILL && ev->type <= TELNET_EV_DONT))
        sb_overflow_ = false;
}

void TelnetLink::start(std::string& wire) {
    wire_ = &wire;
    telnet_negotiate(t_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(t_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(t_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(t_, TELNET_DO, TELNET_TELOPT_SGA);
    wire_ = nullptr;
}

// Data out: written back into the buffer being received while it comes
// from that buffer at or after the place it goes to, else appended.
void TelnetLink::put(const char* p, size_t n) {
    if (in_place_ && data_->size() == spill_from_ && p >= in_place_ + in_place_n_ && p + n <= in_place_ + in_place_len_) {
        if (p != in_place_ + in_place_n_) std::memmove(in_place_ + in_place_n_, p, n);
        in_place_n_ += n;
        return;
    }
    data_->append(p, n);
}

void TelnetLink::deliver(const char* p, size_t n) {
    if (!data_ || n == 0) return;
    if (they_binary_) {
        put(p, n);
        cr_in_ = false;
    } else {
        size_t from = 0;
        for (size_t i = 0; i < n; ++i) {
            // Outside binary mode the server sends a bare CR as CR NUL.
            if (p[i] == '\0' && cr_in_) {
                put(p + from, i - from);
                from = i + 1;
                cr_in_ = false;
                continue;
            }
            cr_in_ = p[i] == '\r';
        }
        put(p + from, n - from);
    }
}

// Follows the command grammar the library parses: IAC IAC, IAC and a verb
// and an option, IAC SB option ... IAC SE, IAC and any other command.
void TelnetLink::step(unsigned char b) {
    switch (scan_) {
    case Scan::Data: scan_ = b == TELNET_IAC ? Scan::Iac : Scan::Data; break;
    case Scan::Iac:
        if (b >= TELNET_WILL && b <= TELNET_DONT) scan_ = Scan::Option;
        else if (b == TELNET_SB) scan_ = Scan::SbOption;
        else scan_ = Scan::Data;
        break;
    case Scan::Option: scan_ = Scan::Data; break;
    case Scan::SbOption:
        // A compressed stream (85, 86) after it would not be ours to read.
        if (b == TELNET_TELOPT_COMPRESS2 || b == 85) library_only_ = true;
        scan_ = Scan::Sb;
        break;
    case Scan::Sb: if (b == TELNET_IAC) scan_ = Scan::SbIac; break;
    case Scan::SbIac:
        if (b == TELNET_SE) scan_ = Scan::Data;
        else if (b == TELNET_IAC) scan_ = Scan::Sb;
        else library_only_ = true;     // the library recovers in its own way
        break;
    }
}

void TelnetLink::receive(const char* p, size_t n, std::string& data, std::string& wire) {
    data_ = &data;
    wire_ = &wire;
    receive_bytes(p, n);
    data_ = nullptr;
    wire_ = nullptr;
}

size_t TelnetLink::receive_in_place(char* p, size_t n, std::string& spill, std::string& wire) {
    data_ = &spill;
    wire_ = &wire;
    in_place_ = p;
    in_place_n_ = 0;
    in_place_len_ = n;
    spill_from_ = spill.size();
    receive_bytes(p, n);
    in_place_ = nullptr;
    data_ = nullptr;
    wire_ = nullptr;
    return in_place_n_;
}

void TelnetLink::receive_bytes(const char* p, size_t n) {
    size_t i = 0;
    while (i < n && !library_only_) {
        if (scan_ == Scan::Data) {
            const void* iac = std::memchr(p + i, TELNET_IAC, n - i);
            const size_t end = iac ? size_t(static_cast<const char*>(iac) - p) : n;
            deliver(p + i, end - i);
            i = end;
            if (i == n) break;
        }
        const size_t from = i;
        do step(static_cast<unsigned char>(p[i++]));
        while (i < n && scan_ != Scan::Data && !library_only_);
        telnet_recv(t_, p + from, i - from);
    }
    if (i < n) telnet_recv(t_, p + i, n - i);
}

void TelnetLink::send(const char* p, size_t n, std::string& wire) {
    wire_ = &wire;
    if (we_binary_) {
        telnet_send(t_, p, n);
    } else {
        size_t from = 0;
        for (size_t i = 0; i < n; ++i) {
            if (p[i] != '\r' || (i + 1 < n && p[i + 1] == '\n')) continue;
            telnet_send(t_, p + from, i + 1 - from);
            telnet_send(t_, "\0", 1);
            from = i + 1;
        }
        if (from < n) telnet_send(t_, p + from, n - from);
    }
    wire_ = nullptr;
}

void TelnetLink::send_break(std::string& wire) {
    wire_ = &wire;
    telnet_iac(t_, TELNET_BREAK);
    wire_ = nullptr;
}

}  // namespace rt::serial
