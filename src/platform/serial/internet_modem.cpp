// "modem:internet": a Hayes modem built into the kit. It answers AT commands
// itself; ATDT host[:port] opens a TCP connection (port 23 by default) and
// the call is the connection. A server that negotiates telnet within its
// first kilobyte (and before the kit sent it a byte 255, whose echo could
// look like a negotiation) is spoken to in telnet from that negotiation on;
// one that never does is spoken to raw, no byte changed.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/serial/kit.h"
#include "platform/serial/line.h"
#include "platform/serial/telnet_link.h"

namespace rt::serial {

namespace {

constexpr size_t CMD_MAX = 255;            // longer command lines give ERROR
constexpr size_t OUT_LIMIT = 64 * 1024;    // bytes waiting for the program before input pauses
constexpr size_t WIRE_LIMIT = 64 * 1024;   // bytes waiting for the socket before sending pauses
constexpr size_t TELNET_WINDOW = 1024;     // a server negotiates within this many first bytes
constexpr size_t READ_CHUNK = 64 * 1024;

// Result codes: word and digit forms.
enum Result { RES_OK = 0, RES_CONNECT = 1, RES_NO_CARRIER = 3, RES_ERROR = 4, RES_NO_DIALTONE = 6,
              RES_BUSY = 7, RES_NO_ANSWER = 8 };

const char* word_of(Result r) {
    switch (r) {
    case RES_OK: return "OK";
    case RES_CONNECT: return "CONNECT";
    case RES_NO_CARRIER: return "NO CARRIER";
    case RES_ERROR: return "ERROR";
    case RES_NO_DIALTONE: return "NO DIALTONE";
    case RES_BUSY: return "BUSY";
    case RES_NO_ANSWER: return "NO ANSWER";
    }
    return "ERROR";
}

// The digit code of "CONNECT speed", as common modems number them.
int connect_digit(long speed) {
    switch (speed) {
    case 300: return 1;
    case 1200: return 5;
    case 2400: return 10;
    case 4800: return 11;
    case 9600: return 12;
    case 19200: return 14;
    case 38400: return 28;
    case 57600: return 18;
    case 115200: return 19;
    default: return 1;
    }
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string rtrim_blanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// A host name looked up off the caller's path: getaddrinfo may take
// seconds, and no kit call may wait that long.
struct Lookup {
    std::mutex m;
    bool done = false;
    int err = 0;
    addrinfo* list = nullptr;
    ~Lookup() {
        if (list) freeaddrinfo(list);
    }
};

std::shared_ptr<Lookup> start_lookup(const std::string& host, const std::string& port) {
    auto l = std::make_shared<Lookup>();
    std::thread([l, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        const int err = getaddrinfo(host.c_str(), port.c_str(), &hints, &res);
        std::lock_guard<std::mutex> g(l->m);
        l->err = err;
        l->list = res;
        l->done = true;
    }).detach();
    return l;
}

class InternetModem : public Line {
public:
    InternetModem() { reset(); }
    ~InternetModem() override { close(); }

    int open() override {
        reset();
        out_.clear();
        out_pos_ = 0;
        held_.clear();
        return OK;
    }
    void close() override { drop_call(); }

    int configure(long speed, int parity, int stop, int data) override {
        if (!valid_speed(speed) || parity < 0 || parity > 4 || stop < 1 || stop > 2 || data < 5 ||
            data > 8)
            return ERR_INVALID;
        speed_ = speed == 56000 ? 57600 : speed;
        return OK;
    }
    void set_dtr(bool on) override {
        // Dropping DTR ends a call, as with &D2.
        if (!on && state_ != State::Command) {
            drop_call();
            result(RES_NO_CARRIER);
        }
    }
    void set_rts(bool) override {}
    void set_flow(bool, bool) override {}
    bool carrier() override { return state_ == State::Online || state_ == State::OnlineCommand; }
    // A transfer's bytes are data: a server that has not negotiated by then
    // is raw, whatever byte 255 the file holds.
    void set_binary(bool on) override {
        if (on) received_ = std::max(received_, TELNET_WINDOW);
    }

    long receive(char* buf, size_t room) override;
    long send(const char* p, size_t n) override;
    bool drained() override { return wire_.size() == wire_pos_ && plus_ == 0; }
    void discard_output() override {
        // Telnet commands already encoded stay whole.
        if (!telnet_) {
            wire_.clear();
            wire_pos_ = 0;
        }
    }
    void discard_input() override {
        out_.clear();
        out_pos_ = 0;
    }
    void set_break(bool on) override {
        if (on && state_ == State::Online && telnet_) telnet_->send_break(wire_);
        flush_wire();
    }
    void tick() override;
    int wait_fd() override {
        if (state_ == State::Online || state_ == State::Connecting) return sock_;
        return -1;
    }
    bool wants_output() override {
        return state_ == State::Connecting || (sock_ >= 0 && wire_pos_ < wire_.size());
    }

private:
    enum class State { Command, Resolving, Connecting, Online, OnlineCommand };

    void reset();
    void result(Result r);
    void call_failed(Result r);
    void release_held(bool at_once);
    void say(const std::string& text) { out_ += text; }
    void command_byte(char c);
    void execute(const std::string& line);
    bool dial(const std::string& rest);
    void try_next_address();
    void connected();
    void drop_call();
    void online_bytes(const char* p, size_t n);
    void to_server(const char* p, size_t n);
    void flush_wire();
    void from_server(const char* p, size_t n);
    double guard() const { return sreg_[12] / 50.0; }
    size_t out_waiting() const { return out_.size() - out_pos_; }

    State state_ = State::Command;
    long speed_ = 2400;
    // Command state.
    bool echo_ = true, verbose_ = true, quiet_ = false;
    std::array<int, 256> sreg_{};
    std::string cmd_, last_cmd_;
    std::array<std::string, 4> stored_;    // addresses stored with &Z0..&Z3
    bool cmd_overflow_ = false;
    char prev_ = 0;
    // For the program.
    std::string out_;
    size_t out_pos_ = 0;
    std::string held_;             // the word of a failed call, not yet due
    double held_until_ = 0;
    // The call.
    std::shared_ptr<Lookup> lookup_;
    addrinfo* next_addr_ = nullptr;
    bool refused_ = false;
    double dial_deadline_ = 0;
    double dialled_at_ = 0;
    int sock_ = -1;
    std::unique_ptr<TelnetLink> telnet_;
    size_t received_ = 0;          // bytes received in the call so far
    bool sent_iac_ = false;        // a byte 255 went to the server raw
    std::string wire_;             // bytes for the server
    std::string scratch_;          // data decoded from one read
    size_t wire_pos_ = 0;
    // The escape: guard silence, three escape characters, guard silence.
    double last_data_ = 0;
    int plus_ = 0;
    double plus_time_ = 0;
};

void InternetModem::reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    sreg_.fill(0);
    sreg_[2] = '+';
    sreg_[3] = 13;
    sreg_[4] = 10;
    sreg_[5] = 8;
    sreg_[6] = 2;
    sreg_[7] = 50;
    sreg_[8] = 2;
    sreg_[10] = 14;
    sreg_[12] = 50;
    cmd_.clear();
    cmd_overflow_ = false;
}

void InternetModem::result(Result r) {
    if (quiet_) return;
    if (verbose_) {
        std::string w = word_of(r);
        if (r == RES_CONNECT) w += " " + std::to_string(speed_);
        say("\r\n" + w + "\r\n");
    } else {
        const int d = r == RES_CONNECT ? connect_digit(speed_) : int(r);
        say(std::to_string(d) + "\r");
    }
}

// A call that fails gives its word as a real modem does: not before the
// modem would have waited for its dial tone (S6 seconds after the dial
// command) and dialled, so that a caller that pauses after its command
// still reads the word. A refused connection is known at once here.
void InternetModem::call_failed(Result r) {
    drop_call();
    const size_t from = out_.size();
    result(r);
    held_.append(out_, from, std::string::npos);
    out_.resize(from);
    held_until_ = dialled_at_ + sreg_[6];
    release_held(false);
}

// The held word once it is due, or at once (a command typed meanwhile).
void InternetModem::release_held(bool at_once) {
    if (held_.empty() || (!at_once && now() < held_until_)) return;
    out_ += held_;
    held_.clear();
}

long InternetModem::receive(char* buf, size_t room) {
    size_t given = 0;
    if (out_waiting() > 0) {
        given = std::min(room, out_waiting());
        out_.copy(buf, given, out_pos_);
        out_pos_ += given;
        if (out_pos_ == out_.size()) {
            out_.clear();
            out_pos_ = 0;
        }
        return long(given);
    }
    if (state_ != State::Online) return 0;
    const size_t want = std::min(room, READ_CHUNK);
    // Raw and still outside telnet: straight into the caller's buffer.
    char chunk[READ_CHUNK];
    char* into = telnet_ ? chunk : buf;
    ssize_t r;
    do {
        r = ::recv(sock_, into, want, MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (r <= 0) {
        drop_call();
        result(RES_NO_CARRIER);
        return 0;
    }
    const size_t n = size_t(r);
    if (!telnet_) {
        // Look for the server's first negotiation within the window.
        size_t i = 0;
        if (received_ < TELNET_WINDOW && !sent_iac_) {
            const size_t lim = std::min(n, TELNET_WINDOW - received_);
            auto* u = reinterpret_cast<const unsigned char*>(buf);
            for (; i < lim; ++i)
                if (u[i] == 255 && (i + 1 >= n || is_negotiation(u + i, n - i))) break;
            if (i == lim) i = n;
        } else {
            i = n;
        }
        received_ += n;
        if (i == n) return long(n);
        // Telnet from byte i on: the bytes before it are data as they came.
        telnet_ = std::make_unique<TelnetLink>();
        telnet_->start(wire_);
        std::string& data = scratch_;
        data.clear();
        telnet_->receive(buf + i, n - i, data, wire_);
        flush_wire();
        const size_t fit = std::min(data.size(), room - i);
        data.copy(buf + i, fit);
        out_.append(data, fit, std::string::npos);
        return long(i + fit);
    }
    received_ += n;
    std::string& data = scratch_;
    data.clear();
    telnet_->receive(chunk, n, data, wire_);
    flush_wire();
    const size_t fit = std::min(data.size(), room);
    data.copy(buf, fit);
    out_.append(data, fit, std::string::npos);
    return long(fit);
}

long InternetModem::send(const char* p, size_t n) {
    size_t taken = 0;
    while (taken < n) {
        if (out_waiting() > OUT_LIMIT) break;
        if (state_ == State::Online) {
            if (wire_.size() - wire_pos_ > WIRE_LIMIT) break;
            const size_t k = std::min(n - taken, WIRE_LIMIT);
            online_bytes(p + taken, k);
            taken += k;
            continue;
        }
        if (state_ == State::Resolving || state_ == State::Connecting) {
            // Any character while dialling abandons the call.
            drop_call();
            result(RES_NO_CARRIER);
            ++taken;
            continue;
        }
        command_byte(p[taken++]);
    }
    flush_wire();
    return long(taken);
}

void InternetModem::online_bytes(const char* p, size_t n) {
    const double t = now();
    const char esc = char(sreg_[2]);
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        const bool may_escape = sreg_[2] < 128 &&
            (plus_ > 0 ? t - plus_time_ <= guard() : t - last_data_ >= guard());
        if (c == esc && plus_ < 3 && may_escape) {
            if (i > from) to_server(p + from, i - from);
            from = i + 1;
            ++plus_;
            plus_time_ = t;
            continue;
        }
        if (plus_ > 0) {
            if (i > from) to_server(p + from, i - from);
            const std::string held(size_t(plus_), esc);
            to_server(held.data(), held.size());
            plus_ = 0;
            from = i;
        }
        last_data_ = t;
    }
    if (n > from) to_server(p + from, n - from);
}

void InternetModem::to_server(const char* p, size_t n) {
    if (telnet_) {
        telnet_->send(p, n, wire_);
        return;
    }
    // Once an IAC byte went out raw, what comes back may be its echo: the
    // line stays raw.
    if (!sent_iac_ && std::memchr(p, 255, n)) sent_iac_ = true;
    wire_.append(p, n);
}

void InternetModem::flush_wire() {
    while (sock_ >= 0 && state_ != State::Connecting && wire_pos_ < wire_.size()) {
        const ssize_t w = ::send(sock_, wire_.data() + wire_pos_, wire_.size() - wire_pos_,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (w <= 0) {
            drop_call();
            result(RES_NO_CARRIER);
            return;
        }
        wire_pos_ += size_t(w);
    }
    if (wire_pos_ == wire_.size()) {
        wire_.clear();
        wire_pos_ = 0;
    }
}

void InternetModem::tick() {
    const double t = now();
    release_held(false);
    switch (state_) {
    case State::Online:
        if (plus_ == 3 && t - plus_time_ >= guard()) {
            plus_ = 0;
            state_ = State::OnlineCommand;
            result(RES_OK);
        } else if (plus_ > 0 && plus_ < 3 && t - plus_time_ > guard()) {
            const std::string held(static_cast<size_t>(plus_), static_cast<char>(sreg_[2]));
            plus_ = 0;
            to_server(held.data(), held.size());
            last_data_ = plus_time_;
        }
        flush_wire();
        break;
    case State::OnlineCommand: {
        // The server may hang up while the modem takes commands.
        char c;
        const ssize_t r = ::recv(sock_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop_call();
            result(RES_NO_CARRIER);
        }
        break;
    }
    case State::Resolving: {
        bool done;
        int err;
        {
            std::lock_guard<std::mutex> g(lookup_->m);
            done = lookup_->done;
            err = lookup_->err;
        }
        if (!done) {
            if (t >= dial_deadline_) call_failed(RES_NO_ANSWER);
            break;
        }
        if (err != 0) {
            call_failed(RES_NO_CARRIER);
            break;
        }
        next_addr_ = lookup_->list;
        state_ = State::Connecting;
        try_next_address();
        break;
    }
    case State::Connecting: {
        if (t >= dial_deadline_) {
            call_failed(RES_NO_ANSWER);
            break;
        }
        pollfd pfd{sock_, POLLOUT, 0};
        if (::poll(&pfd, 1, 0) <= 0) break;
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(sock_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0) {
            connected();
            break;
        }
        if (err == ECONNREFUSED) refused_ = true;
        ::close(sock_);
        sock_ = -1;
        try_next_address();
        break;
    }
    case State::Command:
        break;
    }
}

void InternetModem::try_next_address() {
    while (next_addr_) {
        addrinfo* a = next_addr_;
        next_addr_ = a->ai_next;
        sock_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (sock_ < 0) continue;
        // A telnet server sends the IAC of its Synch as urgent data: read in
        // line, IAC DM reaches the telnet layer whole and is dropped there.
        const int inline_urgent = 1;
        ::setsockopt(sock_, SOL_SOCKET, SO_OOBINLINE, &inline_urgent, sizeof inline_urgent);
        if (::connect(sock_, a->ai_addr, a->ai_addrlen) == 0) {
            connected();
            return;
        }
        if (errno == EINPROGRESS) return;     // tick() finishes it
        if (errno == ECONNREFUSED) refused_ = true;
        ::close(sock_);
        sock_ = -1;
    }
    call_failed(refused_ ? RES_BUSY : RES_NO_CARRIER);
}

void InternetModem::connected() {
    const int one = 1;
    ::setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    state_ = State::Online;
    lookup_.reset();
    next_addr_ = nullptr;
    received_ = 0;
    sent_iac_ = false;
    telnet_.reset();
    wire_.clear();
    wire_pos_ = 0;
    plus_ = 0;
    last_data_ = now();
    result(RES_CONNECT);
}

void InternetModem::drop_call() {
    if (sock_ >= 0) ::close(sock_);
    sock_ = -1;
    lookup_.reset();
    next_addr_ = nullptr;
    refused_ = false;
    telnet_.reset();
    wire_.clear();
    wire_pos_ = 0;
    plus_ = 0;
    state_ = State::Command;
}

void InternetModem::command_byte(char c) {
    release_held(true);
    if (echo_) out_ += c;
    const char cr = char(sreg_[3]), bs = char(sreg_[5]);
    if (c == cr) {
        const std::string line = cmd_;
        const bool overflow = cmd_overflow_;
        cmd_.clear();
        cmd_overflow_ = false;
        prev_ = 0;
        if (overflow) {
            result(RES_ERROR);
            return;
        }
        // Anything before "AT" is ignored, as modems do.
        size_t at = 0;
        while (at + 1 < line.size() && !(upper(line[at]) == 'A' && upper(line[at + 1]) == 'T')) ++at;
        if (at + 1 < line.size()) execute(line.substr(at + 2));
        return;
    }
    if (c == bs || c == 127) {
        if (!cmd_.empty()) cmd_.pop_back();
        return;
    }
    // "A/" repeats the last command line at once.
    if (c == '/' && upper(prev_) == 'A' && cmd_.size() == 1) {
        cmd_.clear();
        prev_ = 0;
        execute(last_cmd_);
        return;
    }
    prev_ = c;
    if (c == '\n' || c == '\0') return;
    if (cmd_.size() >= CMD_MAX) cmd_overflow_ = true;
    else cmd_ += c;
}

// One command line after its "AT".
void InternetModem::execute(const std::string& line) {
    last_cmd_ = line;
    size_t i = 0;
    auto number = [&](int dflt) {
        if (i >= line.size() || line[i] < '0' || line[i] > '9') return dflt;
        long v = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && v < 100000) v = v * 10 + (line[i++] - '0');
        return int(v);
    };
    while (i < line.size()) {
        const char c = upper(line[i++]);
        switch (c) {
        case ' ':
            break;
        case 'D':
            if (state_ != State::Command) {
                result(RES_ERROR);
                return;
            }
            if (!dial(line.substr(i))) result(RES_ERROR);
            return;    // the dial string ends the line
        case 'E': echo_ = number(0) != 0; break;
        case 'V': verbose_ = number(0) != 0; break;
        case 'Q': quiet_ = number(0) != 0; break;
        case 'H':
            if (number(0) == 0 && state_ != State::Command) drop_call();
            break;
        case 'Z':
            number(0);
            drop_call();
            reset();
            break;
        case 'O':
            number(0);
            if (state_ != State::OnlineCommand) {
                result(RES_NO_CARRIER);
                return;
            }
            state_ = State::Online;
            last_data_ = now();
            result(RES_CONNECT);
            return;
        case 'I':
            number(0);
            say("\r\nPLAVIK internet modem\r\n");
            break;
        case 'A':
            result(RES_NO_CARRIER);     // nothing rings on the internet
            return;
        // Harmless settings: duplex, speaker, result set, line options.
        case 'F': case 'L': case 'M': case 'X': case 'B': case 'N': case 'W': case 'Y': case 'C':
        case 'P': case 'T':
            number(0);
            break;
        case 'S': {
            const int reg = number(-1);
            if (reg < 0 || reg > 255) {
                result(RES_ERROR);
                return;
            }
            if (i < line.size() && line[i] == '=') {
                ++i;
                const int v = number(0);
                if (v > 255) {
                    result(RES_ERROR);
                    return;
                }
                sreg_[size_t(reg)] = v;
                if (sreg_[3] == 0) sreg_[3] = 13;
            } else if (i < line.size() && line[i] == '?') {
                ++i;
                char buf[8];
                snprintf(buf, sizeof buf, "%03d", sreg_[size_t(reg)]);
                say(std::string("\r\n") + buf + "\r\n");
            }
            break;
        }
        case '&': {
            if (i >= line.size()) {
                result(RES_ERROR);
                return;
            }
            const char what = upper(line[i++]);
            if (what == 'Z') {
                // &Zn=address stores an address longer than a dial field holds.
                const int slot = number(0);
                if (slot < 0 || slot >= int(stored_.size()) || i >= line.size() || line[i] != '=') {
                    result(RES_ERROR);
                    return;
                }
                stored_[size_t(slot)] = rtrim_blanks(line.substr(i + 1));
                result(RES_OK);
                return;    // the address ends the line
            }
            number(0);
            if (what == 'F') reset();
            else if (std::string("CDKQSWVYRL").find(what) == std::string::npos) {
                result(RES_ERROR);
                return;
            }
            break;
        }
        default:
            result(RES_ERROR);
            return;
        }
    }
    result(RES_OK);
}

// The dial string: a modifier T or P, then host[:port].
bool InternetModem::dial(const std::string& rest) {
    size_t a = 0, b = rest.size();
    while (a < b && rest[a] == ' ') ++a;
    if (a < b && (upper(rest[a]) == 'T' || upper(rest[a]) == 'P')) ++a;   // tone or pulse
    while (a < b && rest[a] == ' ') ++a;
    while (b > a && (rest[b - 1] == ' ' || rest[b - 1] == ';')) --b;
    std::string addr = rest.substr(a, b - a);
    // S=n dials the address stored with &Zn.
    if (addr.size() == 3 && upper(addr[0]) == 'S' && addr[1] == '=' && addr[2] >= '0' &&
        addr[2] < char('0' + stored_.size()))
        addr = stored_[size_t(addr[2] - '0')];
    if (addr.empty()) return false;
    std::string host = addr, port = "23";
    const size_t colon = addr.rfind(':');
    if (addr.front() == '[') {    // [v6]:port
        const size_t close = addr.find(']');
        if (close == std::string::npos) return false;
        host = addr.substr(1, close - 1);
        if (close + 1 < addr.size()) {
            if (addr[close + 1] != ':') return false;
            port = addr.substr(close + 2);
        }
    } else if (colon != std::string::npos && addr.find(':') == colon) {
        host = addr.substr(0, colon);
        port = addr.substr(colon + 1);
    }
    if (host.empty() || port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    if (std::stol(port) < 1 || std::stol(port) > 65535) return false;
    dialled_at_ = now();
    // A telephone number (digits and dial punctuation only) cannot be reached.
    if (host.find_first_not_of("0123456789-,()W!@ ") == std::string::npos) {
        call_failed(RES_NO_CARRIER);
        return true;
    }
    for (char c : host)
        if (c <= ' ' || c == 127) return false;
    state_ = State::Resolving;
    refused_ = false;
    dial_deadline_ = now() + (sreg_[7] > 0 ? sreg_[7] : 50);
    lookup_ = start_lookup(host, port);
    return true;
}

}  // namespace

std::unique_ptr<Line> make_internet_modem() { return std::make_unique<InternetModem>(); }

}  // namespace rt::serial
