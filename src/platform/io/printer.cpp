// Printer output: a byte stream the program names (a file appended to, or
// "|command" piped into), positioned by rows and columns as on a line
// printer: CR LF pairs down to a row, blanks across to a column.
//
// Output is collected in a buffer and written in large pieces; print_flush()
// ends a print job. A command gets one job: it is ended at the flush and its
// exit status read, and it keeps the job's bytes until then, so that "Retry"
// can hand all of them to a fresh command.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <string>

#include "platform/core/errors.h"
#include "platform/overlay/error_line.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/os/posix_io.h"
#include "platform/os/spawn.h"
#include "platform/os/unique_fd.h"
#include "platform/io/printer.h"

namespace rt {

// The printer's stream, the bytes of the job not yet confirmed as printed,
// and the print head's row and column; a fresh run time closes the stream.
struct PrinterStream {
    posix::UniqueFd fd;      // a file, or the command's input
    pid_t command = -1;      // the command's shell while it runs
    bool is_command = false;
    std::string pending;     // bytes not yet confirmed as printed
    size_t written = 0;      // of which the command has been given this many
    int row = 0, col = 0;
    ~PrinterStream() {
        fd.reset();   // the command's end of input: it finishes and is waited for
        if (command >= 0) posix::wait_child(command);
    }
};

namespace {

constexpr char FORM_FEED = '\f';
constexpr size_t WRITE_AT = 64 * 1024;          // buffered bytes written in one piece
constexpr size_t COMMAND_JOB = 8 * 1024 * 1024;  // a command's job ends at this size

using Printer = PrinterStream;

Printer& P() { return runtime().printer.get(); }

std::string& device() {
    static std::string name;
    return name;
}

// Ends the stream; for a command, true when it took its input and succeeded.
bool close_stream() {
    Printer& p = P();
    bool ok = true;
    if (p.command >= 0) {
        p.fd.reset();
        const int status = posix::wait_child(p.command);
        ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else if (p.fd) {
        ok = p.fd.close() == 0;
    }
    p.command = -1;
    p.fd.reset();
    p.written = 0;
    return ok;
}

// The command line run for a job: the command in a subshell, then a check
// that it took all of the job, so that a command that ends at once without
// reading (or fails) is a printer that is not ready, however quickly it
// ended. Nothing of the command or of its shell reaches the terminal (lp's
// request id, a complaint, the shell's "Killed" for a command killed by a
// signal): it would write over the screen's cells, and "not ready" says it.
// The command goes to the subshell quoted, and is read there by eval, so
// that even a command the shell cannot parse is said nothing of but "not
// ready".
std::string job_command(const std::string& command) {
    std::string quoted = "'";
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    return "exec >/dev/null 2>&1; ( eval " + quoted + " ) || exit $?; [ $(head -c 1 | wc -c) -eq 0 ]";
}

// Starts the job's command through the shell, its input a pipe from us:
// our end of it, or none when the command could not be started.
posix::UniqueFd start_command(const std::string& command, pid_t& pid) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix::UniqueFd ours(fds[1]);
    const posix::UniqueFd its(fds[0]);
    posix::SpawnPlan plan;
    plan.file = "/bin/sh";
    plan.argv = {"sh", "-c", job_command(command)};
    plan.fds = {{its.get(), 0}};
    pid = posix::spawn(plan);
    if (pid < 0) return {};
    return ours;
}

// A printer named "|" and nothing more (or blanks): no command to run.
bool no_command(const std::string& dev) {
    return dev[0] == '|' && dev.find_first_not_of(" \t", 1) == std::string::npos;
}

bool open_stream() {
    Printer& p = P();
    if (p.fd) return true;
    const std::string dev = device();
    if (dev.empty()) return false;
    p.is_command = dev[0] == '|';
    if (no_command(dev)) return false;
    if (p.is_command) {
        // A command that dies must give "not ready", not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        p.fd = start_command(dev.substr(1), p.command);
    } else {
        // A FIFO that nothing reads is a printer that is not ready, never
        // a wait in open(); once open, the stream blocks as usual.
        p.fd.reset(::open(resolve_name(dev).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
        if (p.fd) ::fcntl(p.fd.get(), F_SETFL, ::fcntl(p.fd.get(), F_GETFL) & ~O_NONBLOCK);
    }
    return bool(p.fd);
}

// Writes what the stream has not been given yet; false on a failure.
bool write_pending() {
    Printer& p = P();
    const size_t from = p.is_command ? p.written : 0;
    const char* at = p.pending.data() + from;
    size_t left = p.pending.size() - from;
    while (left > 0) {
        const ssize_t w = ::write(p.fd.get(), at, left);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        at += w;
        left -= size_t(w);
    }
    const size_t done = p.pending.size() - from - left;
    if (p.is_command) p.written += done;
    else p.pending.erase(0, done);
    return left == 0;
}

// Sends the buffer; with `end_job` a command is ended as well. A stream that
// cannot be opened or written asks on row 0 until it works (N there ends the
// program, and what was not printed is dropped).
void send(bool end_job) {
    Printer& p = P();
    try {
        for (;;) {
            if (open_stream() && write_pending()) {
                if (!end_job || !p.is_command) return;
                if (close_stream()) {
                    p.pending.clear();
                    return;
                }
            } else {
                close_stream();
            }
            error_retry(no_command(device()) ? "Printer not ready: no command after \"|\"" : "Printer not ready");
        }
    } catch (const ProgramEnd&) {
        p.pending.clear();
        close_stream();
        throw;
    }
}

// The stream is opened with the first bytes of a job, so that a printer
// that is not there is reported at once.
void ready() {
    if (!P().fd) send(false);
}

// Writes out what has gathered in the buffer once there is enough of it.
void gathered() {
    Printer& p = P();
    if (p.pending.size() - p.written >= WRITE_AT) send(p.is_command && p.pending.size() >= COMMAND_JOB);
}

void out(const std::string& bytes) {
    ready();
    P().pending += bytes;
    gathered();
}

// Follows the printer's row and column over bytes sent as they are.
void track(const std::string& bytes) {
    Printer& p = P();
    for (char c : bytes) {
        if (c == '\n') ++p.row;
        else if (c == '\r') p.col = 0;
        else if (c == FORM_FEED) p.row = p.col = 0;
        else ++p.col;
    }
}

}  // namespace

void set_printer(const std::string& name) { device() = name; }

void print_at(int row, int col, std::string_view text) {
    Printer& p = P();
    if (!p.fd) send(false);
    std::string& bytes = p.pending;
    if (row < p.row) {   // a row above the print head: a new page
        bytes += FORM_FEED;
        p.row = p.col = 0;
    }
    // CR LF pairs down to the row, a CR back to the line's start when the
    // column is behind the head, blanks across to the column; then the
    // text as stored, every byte one column whatever it is. All in one
    // piece of the buffer: a print run comes here for every item it prints.
    const size_t downs = row > p.row ? size_t(row - p.row) : 0;
    if (downs > 0) p.col = 0;
    const bool back = col < p.col;
    if (back) p.col = 0;
    const size_t blanks = col > p.col ? size_t(col - p.col) : 0;
    const size_t at = bytes.size();
    bytes.resize(at + 2 * downs + (back ? 1 : 0) + blanks + text.size());
    char* o = bytes.data() + at;
    for (size_t i = 0; i < downs; ++i, o += 2) std::memcpy(o, "\r\n", 2);
    if (back) *o++ = '\r';
    std::memset(o, ' ', blanks);
    if (!text.empty()) std::memcpy(o + blanks, text.data(), text.size());
    p.row += int(downs);
    p.col = col + int(text.size());
    if (bytes.size() - p.written >= WRITE_AT) gathered();
}

void print_out(const std::string& text) {
    out(text);
    track(text);
}

void print_eject() {
    out(std::string(1, FORM_FEED));
    P().row = P().col = 0;
    print_flush();
}

void print_flush() {
    Printer& p = P();
    if (!p.fd && p.pending.empty()) return;
    send(true);
    close_stream();
}

int prow() { return P().row; }
int pcol() { return P().col; }

void printer_close() {
    print_flush();
    P().row = P().col = 0;
}

}  // namespace rt
