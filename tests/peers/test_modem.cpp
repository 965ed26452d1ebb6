// A Hayes modem on a pseudo-terminal, for the tests: it prints the path of
// the terminal that the program opens as its serial port, then answers AT
// commands there until it is terminated.
//
//   test_modem [--speed N]      the speed its CONNECT lines report (0: none)
//              [--answer-ms N]  how long a dial takes to answer, as a real line does (0)
//
// The number dialled picks what answers:
//   BUSY...        "BUSY"
//   SILENT         nothing, until a character from the program ends the call
//   STUCK          an echo board whose call never ends: no escape, no hang-up
//                  reaches the modem (a line whose carrier never drops)
//   TCP:host:port  a TCP connection, bridged byte for byte
//   EXEC:command   a shell command on the line (its standard input and output)
//   anything else  an echo board: every byte sent comes back
// In a call: "+++" between guard silences of 1 s returns to commands (OK);
// ATH hangs up (OK), ATO goes back on line. The far end closing gives
// "NO CARRIER". The terminal cannot carry modem lines: the modem's words
// are the only carrier signal.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int master = -1;
long speed = 2400;
long answer_ms = 0;
bool echo = true, verbose = true;
enum class State { Command, Silent, Online, OnlineCommand } state = State::Command;
int far = -1;            // the far end of a call (-1 for the echo board)
pid_t child = -1;
std::string cmd;
bool overflow = false;
double last_data = 0, plus_time = 0;
int plus = 0;
bool stuck = false;      // the call cannot be ended from this side
constexpr double GUARD = 1.0;

void out(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        const ssize_t w = ::write(master, s.data() + done, s.size() - done);
        if (w > 0) done += size_t(w);
        else if (w < 0 && errno != EINTR && errno != EAGAIN) return;
        else ::poll(nullptr, 0, 1);
    }
}

void result(const std::string& word) {
    if (verbose) out("\r\n" + word + "\r\n");
    else out((word == "OK" ? "0" : word == "NO CARRIER" ? "3" : word == "ERROR" ? "4" : word == "BUSY" ? "7" : "1") + std::string("\r"));
}

void connect_result() { result(speed > 0 ? "CONNECT " + std::to_string(speed) : "CONNECT"); }

void hang_up() {
    if (far >= 0) ::close(far);
    far = -1;
    if (child > 0) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    child = -1;
    state = State::Command;
    plus = 0;
}

bool open_tcp(const std::string& addr) {
    const size_t colon = addr.rfind(':');
    if (colon == std::string::npos) return false;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(addr.substr(0, colon).c_str(), addr.substr(colon + 1).c_str(), &hints, &res) != 0)
        return false;
    for (addrinfo* a = res; a; a = a->ai_next) {
        far = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (far >= 0 && ::connect(far, a->ai_addr, a->ai_addrlen) == 0) break;
        if (far >= 0) ::close(far);
        far = -1;
    }
    freeaddrinfo(res);
    return far >= 0;
}

bool open_exec(const std::string& command) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return false;
    child = ::fork();
    if (child == 0) {
        ::dup2(sv[1], 0);
        ::dup2(sv[1], 1);
        ::close(sv[0]);
        ::close(sv[1]);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(sv[1]);
    far = sv[0];
    return child > 0;
}

void dial(std::string number) {
    if (answer_ms > 0) ::usleep(useconds_t(answer_ms) * 1000);
    // One tone or pulse modifier, blanks around it ("ATDT TCP:host:port").
    auto blanks = [&] { while (!number.empty() && number[0] == ' ') number.erase(0, 1); };
    blanks();
    if (!number.empty() && (number[0] == 'T' || number[0] == 'P' || number[0] == 't' || number[0] == 'p')) number.erase(0, 1);
    blanks();
    std::string up = number;
    for (char& c : up) c = char(toupper(static_cast<unsigned char>(c)));
    if (up.rfind("BUSY", 0) == 0) return result("BUSY");
    if (up == "SILENT") {
        state = State::Silent;
        return;
    }
    stuck = up == "STUCK";
    if (up.rfind("TCP:", 0) == 0) {
        if (!open_tcp(number.substr(4))) return result("NO CARRIER");
    } else if (up.rfind("EXEC:", 0) == 0) {
        if (!open_exec(number.substr(5))) return result("NO CARRIER");
    }
    state = State::Online;
    last_data = now();
    plus = 0;
    connect_result();
}

void execute(const std::string& line) {
    size_t i = 0;
    auto num = [&] {
        int v = 0;
        while (i < line.size() && isdigit(static_cast<unsigned char>(line[i]))) v = v * 10 + (line[i++] - '0');
        return v;
    };
    while (i < line.size()) {
        const char c = char(toupper(static_cast<unsigned char>(line[i++])));
        switch (c) {
        case ' ': break;
        case 'D':
            if (state != State::Command) return result("ERROR");
            return dial(line.substr(i));
        case 'E': echo = num() != 0; break;
        case 'V': verbose = num() != 0; break;
        case 'H': num(); hang_up(); break;
        case 'Z': num(); hang_up(); echo = verbose = true; break;
        case 'O':
            num();
            if (state != State::OnlineCommand) return result("NO CARRIER");
            state = State::Online;
            last_data = now();
            return connect_result();
        case 'F': case 'Q': case 'L': case 'M': case 'X': num(); break;
        case 'S':
            num();
            if (i < line.size() && line[i] == '=') { ++i; num(); }
            break;
        case '&': if (i < line.size()) ++i; num(); break;
        default: return result("ERROR");
        }
    }
    result("OK");
}

void from_dte(const char* p, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        const char c = p[k];
        if (state == State::Silent) {
            state = State::Command;
            result("NO CARRIER");
            continue;
        }
        if (state == State::Online) {
            const double t = now();
            if (!stuck && c == '+' && plus < 3 && (plus > 0 ? t - plus_time <= GUARD : t - last_data >= GUARD)) {
                ++plus;
                plus_time = t;
                continue;
            }
            std::string data(size_t(plus), '+');
            plus = 0;
            data += c;
            last_data = t;
            if (far >= 0) {
                if (::write(far, data.data(), data.size()) < 0) { hang_up(); result("NO CARRIER"); }
            } else {
                out(data);
            }
            continue;
        }
        if (echo) out(std::string(1, c));
        if (c == '\r') {
            const std::string line = cmd;
            const bool over = overflow;
            cmd.clear();
            overflow = false;
            if (over) { result("ERROR"); continue; }
            const size_t at = line.find("AT") != std::string::npos ? line.find("AT") : line.find("at");
            if (at != std::string::npos) execute(line.substr(at + 2));
            continue;
        }
        if (c == '\n') continue;
        if (c == 8 || c == 127) { if (!cmd.empty()) cmd.pop_back(); continue; }
        if (cmd.size() >= 255) overflow = true;
        else cmd += c;
    }
}

void on_term(int) { _exit(0); }

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--speed" && i + 1 < argc) speed = std::atol(argv[++i]);
        else if (std::string(argv[i]) == "--answer-ms" && i + 1 < argc) answer_ms = std::atol(argv[++i]);
    }
    ::signal(SIGTERM, on_term);
    ::signal(SIGPIPE, SIG_IGN);
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 1;
    const char* name = ::ptsname(master);
    // The modem keeps the terminal open itself, so that the program closing
    // and opening its port never hangs up the pair.
    const int keep = ::open(name, O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(keep, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(keep, TCSANOW, &t);
    std::printf("%s\n", name);
    std::fflush(stdout);
    char buf[4096];
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {far, POLLIN, 0}};
        const bool bridge = far >= 0 && state == State::Online;
        ::poll(fds, bridge ? 2 : 1, 10);
        if (fds[0].revents & POLLIN) {
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r > 0) from_dte(buf, size_t(r));
        }
        if (bridge && (fds[1].revents & (POLLIN | POLLHUP))) {
            const ssize_t r = ::read(far, buf, sizeof buf);
            if (r > 0) out(std::string(buf, size_t(r)));
            else { hang_up(); result("NO CARRIER"); }
        }
        if (state == State::Online && plus == 3 && now() - plus_time >= GUARD) {
            plus = 0;
            state = State::OnlineCommand;
            result("OK");
        }
    }
}
