#include "platform/serial/telnet_link.h"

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
        if (!data_) break;
        for (size_t i = 0; i < ev->data.size; ++i) {
            const char c = ev->data.buffer[i];
            // Outside binary mode the server sends a bare CR as CR NUL.
            if (c == '\0' && cr_in_ && !they_binary_) {
                cr_in_ = false;
                continue;
            }
            cr_in_ = c == '\r';
            *data_ += c;
        }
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
    default:
        // Other commands, sub-negotiations and the library's complaints about
        // a malformed stream are dropped; the data goes on.
        break;
    }
}

void TelnetLink::start(std::string& wire) {
    wire_ = &wire;
    telnet_negotiate(t_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(t_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(t_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(t_, TELNET_DO, TELNET_TELOPT_SGA);
    wire_ = nullptr;
}

void TelnetLink::receive(const char* p, size_t n, std::string& data, std::string& wire) {
    data_ = &data;
    wire_ = &wire;
    telnet_recv(t_, p, n);
    data_ = nullptr;
    wire_ = nullptr;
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
