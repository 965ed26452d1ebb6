// A small telnet board for the tests: it listens on a local port, prints
// the port number, and serves one caller after another.
//
//   telnet_board [--echo] [--send FILE] [--junk] [--cut] [--log FILE] [--plain] [--synch]
//
//   --echo       every data byte received is sent back (the default)
//   --send FILE  once the caller agreed to binary transmission, sends the
//                file's bytes and closes the call
//   --junk       opens with malformed and unknown telnet sequences
//   --cut        closes the call in the middle of its first negotiation
//   --log FILE   appends each negotiation received ("WILL 0", "DONT 24"...)
//                and, at the end of each call, "DATA n" for n bytes received
//   --plain      never negotiates binary (a board in plain NVT mode)
//   --synch      after the file, a Synch as telnet servers send it: the IAC
//                as urgent data, the DM after it in line
// It offers binary transmission and suppressed go-ahead both ways, its own
// echo, and asks for the terminal type and window size.
#include <cstddef>
#include <cstdarg>

#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

struct Call {
    int fd = -1;
    telnet_t* t = nullptr;
    bool binary_to_them = false;     // they agreed DO BINARY
    long received = 0;
    bool sent = false;
    std::string out;                 // encoded bytes gathered for one write
};

bool echo_mode = true, junk = false, cut = false, plain = false, synch = false;
std::string send_file, log_file;
std::string file_data;     // the file to send, read before the first call

void log_line(const std::string& s) {
    if (log_file.empty()) return;
    std::ofstream(log_file, std::ios::app) << s << "\n";
}

void raw_write(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= size_t(w);
    }
}

// Logs every negotiation the caller sends, as it comes on the wire (the
// library reports only those that change an option).
struct WireLog {
    int state = 0;      // 0 data, 1 after IAC, 2 after IAC and a verb
    int verb = 0;
    void feed(const char* p, size_t n) {
        static const char* verbs[] = {"WILL", "WONT", "DO", "DONT"};
        for (size_t i = 0; i < n; ++i) {
            const int b = static_cast<unsigned char>(p[i]);
            if (state == 0) state = b == 255 ? 1 : 0;
            else if (state == 1) {
                if (b >= 251 && b <= 254) { verb = b; state = 2; }
                else state = 0;
            } else {
                log_line(std::string(verbs[verb - 251]) + " " + std::to_string(b));
                state = 0;
            }
        }
    }
};

void flush(Call& c) {
    raw_write(c.fd, c.out.data(), c.out.size());
    c.out.clear();
}

void on_event(telnet_t*, telnet_event_t* ev, void* ud) {
    Call& c = *static_cast<Call*>(ud);
    switch (ev->type) {
    case TELNET_EV_SEND: c.out.append(ev->data.buffer, ev->data.size); break;
    case TELNET_EV_DATA:
        c.received += long(ev->data.size);
        if (echo_mode) telnet_send(c.t, ev->data.buffer, ev->data.size);
        break;
    case TELNET_EV_DO:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) c.binary_to_them = true;
        break;
    default: break;
    }
}

const telnet_telopt_t OPTIONS[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};
const telnet_telopt_t PLAIN_OPTIONS[] = {
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

void serve(int fd) {
    Call c;
    c.fd = fd;
    if (cut) {
        const unsigned char half[] = {255, 251};    // IAC WILL, and no option
        raw_write(fd, reinterpret_cast<const char*>(half), sizeof half);
        ::usleep(100000);
        ::close(fd);
        return;
    }
    c.t = telnet_init(plain ? PLAIN_OPTIONS : OPTIONS, on_event, 0, &c);
    if (junk) {
        const unsigned char j[] = {
            255, 250, 24, 1, 2, 3,           // a sub-negotiation, ended below
            255, 240,
            255, 251, 200,                    // an option nobody knows
            255, 253, 77,
            255, 240,                         // a stray end of sub-negotiation
            255, 249, 255, 241,               // go ahead, no operation
            255, 250, 39, 0, 1, 255, 240,     // NEW-ENVIRON, nonsense inside
            255, 250, 93, 255, 240,           // ZMP, empty
            255, 17,                          // an unknown command
        };
        raw_write(fd, reinterpret_cast<const char*>(j), sizeof j);
    }
    if (!plain) {
        telnet_negotiate(c.t, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(c.t, TELNET_DO, TELNET_TELOPT_BINARY);
    }
    telnet_negotiate(c.t, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(c.t, TELNET_DO, TELNET_TELOPT_SGA);
    telnet_negotiate(c.t, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(c.t, TELNET_DO, TELNET_TELOPT_TTYPE);
    telnet_negotiate(c.t, TELNET_DO, TELNET_TELOPT_NAWS);
    flush(c);
    const std::string& data = file_data;
    static char buf[65536];
    WireLog wire;
    for (;;) {
        if (!send_file.empty() && c.binary_to_them && !c.sent) {
            for (size_t at = 0; at < data.size(); at += 65536) {
                telnet_send(c.t, data.data() + at, std::min<size_t>(65536, data.size() - at));
                flush(c);
            }
            if (synch) {
                ::send(fd, "\xff", 1, MSG_OOB | MSG_NOSIGNAL);
                raw_write(fd, "\xf2", 1);
            }
            c.sent = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) break;
        wire.feed(buf, size_t(r));
        telnet_recv(c.t, buf, size_t(r));
        flush(c);
    }
    log_line("DATA " + std::to_string(c.received));
    telnet_free(c.t);
    ::shutdown(fd, SHUT_WR);
    // Let the caller read everything before the socket goes.
    char sink[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 2000) > 0 && ::recv(fd, sink, sizeof sink, 0) > 0) {}
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--echo") echo_mode = true;
        else if (a == "--send" && i + 1 < argc) { send_file = argv[++i]; echo_mode = false; }
        else if (a == "--junk") junk = true;
        else if (a == "--cut") cut = true;
        else if (a == "--plain") plain = true;
        else if (a == "--synch") synch = true;
        else if (a == "--log" && i + 1 < argc) log_file = argv[++i];
    }
    ::signal(SIGPIPE, SIG_IGN);
    if (!send_file.empty()) {
        std::ifstream f(send_file, std::ios::binary);
        std::ostringstream all;
        all << f.rdbuf();
        file_data = all.str();
    }
    const int ls = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(ls, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(ls, 4) != 0) return 1;
    socklen_t len = sizeof sa;
    ::getsockname(ls, reinterpret_cast<sockaddr*>(&sa), &len);
    std::printf("%d\n", ntohs(sa.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(ls, nullptr, nullptr);
        if (fd >= 0) serve(fd);
    }
}
