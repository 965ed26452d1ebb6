#include "platform/serial/internet_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/runtime/runtime.h"
#include "platform/serial/telnet_link.h"

namespace rt::serial {

namespace {

constexpr size_t TELNET_WINDOW = 1024;     // a server negotiates within this many first bytes
// Caps one recv() and sizes the stack buffer that telnet input is read into.
constexpr size_t READ_CHUNK = 64 * 1024;

}  // namespace

// A host name looked up off the caller's path: getaddrinfo may take
// seconds, and no kit call may wait that long.
struct Lookup {
    // Guards the three fields below, which the lookup thread writes while progress() polls them.
    std::mutex m;
    bool done = false;
    int err = 0;
    addrinfo* list = nullptr;
    ~Lookup() {
        if (list) freeaddrinfo(list);
    }
};

namespace {

std::shared_ptr<Lookup> start_lookup(const std::string& host, const std::string& port) {
    auto l = std::make_shared<Lookup>();
    // An address written in numbers needs no look-up, and no thread.
    addrinfo numeric{};
    numeric.ai_family = AF_UNSPEC;
    numeric.ai_socktype = SOCK_STREAM;
    numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    if (getaddrinfo(host.c_str(), port.c_str(), &numeric, &l->list) == 0) {
        l->done = true;
        return l;
    }
    l->list = nullptr;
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

}  // namespace

InternetLine::InternetLine() = default;
InternetLine::~InternetLine() { hang_up(); }

void InternetLine::dial(const std::string& host, const std::string& port, double deadline) {
    status_ = Status::Resolving;
    refused_ = false;
    deadline_ = deadline;
    // A redial of the same name takes the look-up already made or still
    // under way: dialling in a loop never piles up look-ups.
    const std::string key = host + "\n" + port;
    bool reusable = false;
    if (lookup_ && lookup_key_ == key) {
        std::lock_guard<std::mutex> g(lookup_->m);
        reusable = !lookup_->done || lookup_->err == 0;
    }
    if (!reusable) lookup_ = start_lookup(host, port);
    lookup_key_ = key;
}

InternetLine::Progress InternetLine::progress(double t) {
    switch (status_) {
    case Status::Resolving: {
        bool done;
        int err;
        {
            std::lock_guard<std::mutex> g(lookup_->m);
            done = lookup_->done;
            err = lookup_->err;
        }
        if (!done) return t >= deadline_ ? Progress::NoAnswer : Progress::Pending;
        if (err != 0) return Progress::NoCarrier;
        next_addr_ = lookup_->list;
        status_ = Status::Connecting;
        return try_next_address();
    }
    case Status::Connecting: {
        if (t >= deadline_) return Progress::NoAnswer;
        pollfd pfd{sock_.get(), POLLOUT, 0};
        if (clock().wait(&pfd, 1, 0) <= 0) return Progress::Pending;
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(sock_.get(), SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0) return connected();
        if (err == ECONNREFUSED) refused_ = true;
        sock_.reset();
        return try_next_address();
    }
    case Status::Idle:
    case Status::Connected:
        break;
    }
    return Progress::Pending;
}

InternetLine::Progress InternetLine::try_next_address() {
    while (next_addr_) {
        addrinfo* a = next_addr_;
        next_addr_ = a->ai_next;
        sock_.reset(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!sock_) continue;
        // A telnet server sends the IAC of its Synch as urgent data: read in
        // line, IAC DM reaches the telnet layer whole and is dropped there.
        const int inline_urgent = 1;
        ::setsockopt(sock_.get(), SOL_SOCKET, SO_OOBINLINE, &inline_urgent, sizeof inline_urgent);
        if (::connect(sock_.get(), a->ai_addr, a->ai_addrlen) == 0) return connected();
        if (errno == EINPROGRESS) return Progress::Pending;     // progress() finishes it
        if (errno == ECONNREFUSED) refused_ = true;
        sock_.reset();
    }
    return refused_ ? Progress::Busy : Progress::NoCarrier;
}

InternetLine::Progress InternetLine::connected() {
    const int one = 1;
    ::setsockopt(sock_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    status_ = Status::Connected;
    next_addr_ = nullptr;
    received_ = 0;
    sent_iac_ = false;
    telnet_.reset();
    wire_.clear();
    wire_pos_ = 0;
    return Progress::Connected;
}

void InternetLine::hang_up() {
    sock_.reset();
    next_addr_ = nullptr;
    refused_ = false;
    telnet_.reset();
    wire_.clear();
    wire_pos_ = 0;
    status_ = Status::Idle;
}

long InternetLine::receive(char* buf, size_t room, std::string& spill) {
    const size_t want = std::min(room, READ_CHUNK);
    // Straight into the caller's buffer; in telnet its data is decoded there
    // in place (never longer than the bytes it comes from).
    ssize_t r;
    do {
        r = ::recv(sock_.get(), buf, want, MSG_DONTWAIT);
    } while (r < 0 && errno == EINTR);
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (r <= 0) return -1;
    // Data is acknowledged at once, not up to 40 ms later: a server whose
    // small writes wait for the last one's acknowledgement (Nagle) does not
    // stall on ours. The system turns this off again by itself, hence on each read.
    const int quick = 1;
    ::setsockopt(sock_.get(), IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
    const size_t n = size_t(r);
    if (telnet_) {
        received_ += n;
        const size_t got = telnet_->receive_in_place(buf, n, spill, wire_);
        flush();
        return long(got);
    }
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
    const size_t got = telnet_->receive_in_place(buf + i, n - i, spill, wire_);
    flush();
    return long(i + got);
}

void InternetLine::send(const char* p, size_t n) {
    if (telnet_) {
        telnet_->send(p, n, wire_);
        return;
    }
    // Once an IAC byte went out raw, what comes back may be its echo: the
    // line stays raw.
    if (!sent_iac_ && std::memchr(p, 255, n)) sent_iac_ = true;
    wire_.append(p, n);
}

bool InternetLine::flush() {
    while (sock_ && status_ != Status::Connecting && wire_pos_ < wire_.size()) {
        const ssize_t w = ::send(sock_.get(), wire_.data() + wire_pos_, wire_.size() - wire_pos_,
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (w <= 0) {
            hang_up();
            return false;
        }
        wire_pos_ += size_t(w);
    }
    if (wire_pos_ == wire_.size()) {
        wire_.clear();
        wire_pos_ = 0;
    }
    return true;
}

// Does nothing on a raw line; in telnet the break is only queued and needs a flush().
void InternetLine::send_break() {
    if (telnet_) telnet_->send_break(wire_);
}

void InternetLine::discard_output() {
    if (!telnet_) {
        wire_.clear();
        wire_pos_ = 0;
    }
}

void InternetLine::set_binary(bool on) {
    // Marks the search window as used up. connected() zeroes the count, so this holds only for the
    // current call, and telnet already begun goes on.
    if (on) received_ = std::max(received_, TELNET_WINDOW);
}

bool InternetLine::peer_gone() {
    char c;
    const ssize_t r = ::recv(sock_.get(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace rt::serial
