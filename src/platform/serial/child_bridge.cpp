#include "platform/serial/child_bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/runtime/runtime.h"
#include "platform/os/spawn.h"
#include "platform/os/unique_fd.h"
#include "platform/serial/port.h"

namespace rt::serial {

namespace {

constexpr int POLL_MS = 20;
constexpr double CANCEL_EVERY = 0.05;
constexpr double GONE_GRACE = 2.0;     // a program whose line went down has this long to end

// The line carries data only while the program runs: a carrier that
// follows the modem's words must not drop at a "NO CARRIER" inside a file.
class Binary {
public:
    explicit Binary(Line& l) : line_(l) { line_.set_binary(true); }
    ~Binary() { line_.set_binary(false); }
    Binary(const Binary&) = delete;
    Binary& operator=(const Binary&) = delete;

private:
    Line& line_;
};

// The program running, and our ends of its descriptors, closed when the
// bridge returns, whichever way (the program has ended by then).
struct Child {
    pid_t pid = -1;
    posix::UniqueFd io;    // our end of the program's standard input and output
    posix::UniqueFd err;   // the read end of its standard error
};

// Starts the program; errno of the failure (0 when it runs).
int start(const std::vector<std::string>& argv, const std::string& dir, Child& c) {
    int io[2], err[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, io) != 0) return errno;
    posix::UniqueFd io_ours(io[0]), io_theirs(io[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return errno;
    posix::UniqueFd err_ours(err[0]), err_theirs(err[1]);
    // In a process group of its own, so that ending it ends what it started;
    // the signals the program holds off are the child's to take again.
    posix::SpawnPlan plan;
    plan.argv = argv;
    plan.fds = {{io_theirs.get(), 0}, {io_theirs.get(), 1}, {err_theirs.get(), 2}};
    plan.dir = dir;
    plan.own_group = true;
    plan.default_signals = {SIGPIPE, SIGINT, SIGTERM, SIGHUP};
    const pid_t pid = posix::spawn(plan);
    if (pid < 0) return errno;
    ::fcntl(io_ours.get(), F_SETFL, ::fcntl(io_ours.get(), F_GETFL) | O_NONBLOCK);
    ::fcntl(err_ours.get(), F_SETFL, ::fcntl(err_ours.get(), F_GETFL) | O_NONBLOCK);
    c.pid = pid;
    c.io = std::move(io_ours);
    c.err = std::move(err_ours);
    return 0;
}

}  // namespace

bool program_on_path(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
        const size_t to = dirs.find(':', from);
        std::string f = dirs.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (f.empty()) f += '.';
        f += '/';
        f += name;
        struct stat st{};
        if (::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(f.c_str(), X_OK) == 0) return true;
        if (to == std::string::npos) return false;
        from = to + 1;
    }
}

BridgeResult bridge_child(int port, const std::vector<std::string>& argv, const std::string& dir,
                          const BridgeHooks& hooks) {
    BridgeResult res;
    OpenPort* p = open_port(port);
    if (!p || argv.empty()) return res;
    if (!p->carrier()) {
        res.end = BridgeEnd::CarrierLost;
        return res;
    }
    if (!program_on_path(argv[0])) {
        res.end = BridgeEnd::NotFound;
        return res;
    }
    Child c;
    const int e = start(argv, dir, c);
    if (e != 0) {
        res.end = e == ENOENT || e == EACCES || e == ENOEXEC ? BridgeEnd::NotFound : BridgeEnd::NotOpen;
        return res;
    }
    const Binary binary(p->line());
    // The line's bytes go to the program where the port holds them, one
    // read of the line and one write to the program at a time; `granted`
    // of the bytes at their front were shown to the caller and allowed.
    size_t granted = 0;
    bool line_ready = true;         // the line may have bytes: none came short of a read yet
    bool child_ready = true, err_ready = true;   // the program's output may have bytes
    bool out_open = true;           // the program's output not yet at its end
    double gone_at = 0;             // when the line was found gone
    bool input_closed = false;
    double next_cancel = now();
    bool begun = !hooks.lead;       // the program's part of the line has begun
    std::string waiting;            // the receive buffer's bytes, as the lead hook is shown them
    size_t shown = 0;               // how many of them it has seen and left there
    char buf[16384];
    auto ask_cancel = [&] {
        const double t = now();
        if (t < next_cancel) return false;
        next_cancel = t + CANCEL_EVERY;
        return hooks.cancel && hooks.cancel();
    };
    for (;;) {
        p->pump_out();
        // What comes before the program's part goes to the caller: all that
        // waits is gathered in the receive buffer and shown to it, again only
        // once more has come behind what it saw.
        if (!begun) {
            p->pump();
            for (size_t i = waiting.size(); i < p->rx.size(); ++i) waiting += char(p->rx.peek(i));
            if (waiting.size() > shown) {
                const size_t k = std::min(hooks.lead(waiting, begun), waiting.size());
                p->rx.pop(k);
                waiting.erase(0, k);
                shown = waiting.size();
            }
        }
        // The line's bytes to the program, as far as the caller allows.
        bool all_given = !begun;    // nothing more the program may have now
        while (begun) {
            size_t n;
            const char* from = p->waiting(n, line_ready);
            if (granted == 0) {
                if (n == 0) line_ready = false;
                const size_t k = hooks.allow && n > 0 ? std::min(hooks.allow(from, n), n) : n;
                if (k == 0) {
                    all_given = true;
                    break;
                }
                granted = k;
            }
            const ssize_t w = ::send(c.io.get(), from, std::min(n, granted), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w <= 0) break;
            p->consume(size_t(w));
            granted -= size_t(w);
        }
        // With the line gone the program's bytes go nowhere.
        while (out_open && gone_at > 0 && child_ready) {
            const ssize_t r = ::recv(c.io.get(), buf, sizeof buf, MSG_DONTWAIT);
            if (r > 0) continue;
            if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) out_open = false;
            break;
        }
        // The program's bytes to the line, as far as the send buffer takes them.
        while (out_open && gone_at == 0 && child_ready && p->tx.room() > 0) {
            size_t room;
            char* into = p->tx.back(room);
            const ssize_t r = ::recv(c.io.get(), into, room, MSG_DONTWAIT);
            if (r > 0) {
                p->tx.commit(size_t(r));
                p->pump_out();
                continue;
            }
            child_ready = false;
            if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) out_open = false;
            break;
        }
        if (c.err && err_ready) {
            const ssize_t r = ::read(c.err.get(), buf, sizeof buf);
            if (r > 0) {
                if (hooks.diagnostics) hooks.diagnostics(buf, size_t(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                c.err.reset();
            } else {
                err_ready = false;
            }
        }
        if (!out_open) {
            // What it wrote last reaches the line; its last words on standard error too.
            const int st = posix::wait_child(c.pid);
            while (c.err) {
                const ssize_t r = ::read(c.err.get(), buf, sizeof buf);
                if (r <= 0) break;
                if (hooks.diagnostics) hooks.diagnostics(buf, size_t(r));
            }
            p->drain(1000);
            res.status = posix::exit_code(st);
            res.end = gone_at > 0 && res.status != 0 ? BridgeEnd::CarrierLost : BridgeEnd::Exited;
            return res;
        }
        // The line gone: what came before it went goes to the program, then
        // the end of its input. One that had all it needed ends well by itself.
        if (gone_at == 0 && (p->dead() || !p->carrier())) gone_at = now();
        if (gone_at > 0 && all_given && !input_closed) {
            ::shutdown(c.io.get(), SHUT_WR);
            input_closed = true;
        }
        if (gone_at > 0 && now() - gone_at > GONE_GRACE) {
            res.status = posix::exit_code(posix::end_group(c.pid));
            res.end = BridgeEnd::CarrierLost;
            return res;
        }
        if (hooks.finished && hooks.finished()) {
            res.status = posix::exit_code(posix::end_group(c.pid));
            p->drain(1000);
            res.end = BridgeEnd::Finished;
            return res;
        }
        if (ask_cancel()) {
            res.status = posix::exit_code(posix::end_group(c.pid));
            p->tx_flush();
            res.end = BridgeEnd::Cancelled;
            return res;
        }
        // Wait for the line or the program to have something to move.
        pollfd fds[3];
        nfds_t nf = 0, line_at = 3, child_at = 3, err_at = 3;
        const int lfd = p->line().wait_fd();
        short lev = 0;
        if (!p->holds_input() || !begun) lev |= POLLIN;   // the lead hook waits for more
        if (!p->tx.empty() || p->line().wants_output()) lev |= POLLOUT;
        if (lfd >= 0 && lev) fds[line_at = nf++] = pollfd{lfd, lev, 0};
        short cev = 0;
        if (p->tx.room() > 0) cev |= POLLIN;
        if (granted > 0) cev |= POLLOUT;
        if (cev) fds[child_at = nf++] = pollfd{c.io.get(), cev, 0};
        if (c.err) fds[err_at = nf++] = pollfd{c.err.get(), POLLIN, 0};
        const bool woke = clock().wait(fds, nf, POLL_MS) > 0;
        // A descriptor the wait did not see ready is not read in vain; one
        // that was not waited on (or a wait that was not a real one) is tried.
        auto ready = [&](nfds_t at, short events) { return !woke || at >= nf || (fds[at].revents & events) != 0; };
        line_ready = ready(line_at, POLLIN | POLLHUP | POLLERR);
        child_ready = ready(child_at, POLLIN | POLLHUP | POLLERR);
        err_ready = ready(err_at, POLLIN | POLLHUP | POLLERR);
    }
}

}  // namespace rt::serial
