// Printer output: a byte stream named by PLAVIK_PRINTER (a file appended to,
// or "|command" piped into), positioned by rows and columns as on a line
// printer: CR LF pairs down to a row, blanks across to a column.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/core/errors.h"
#include "platform/core/runtime.h"
#include "platform/io/files.h"
#include "platform/io/printer.h"

namespace rt {

// The printer's stream and the print head's row and column; a fresh run
// time closes the stream.
struct PrinterStream {
    FILE* stream = nullptr;
    bool pipe = false;
    int row = 0, col = 0;
    ~PrinterStream() {
        if (!stream) return;
        if (pipe) pclose(stream);
        else std::fclose(stream);
    }
};

namespace {

constexpr char FORM_FEED = '\f';

using Printer = PrinterStream;

Printer& P() { return R().printer.get(); }

std::string device() {
    const char* env = std::getenv("PLAVIK_PRINTER");
    return env && *env ? env : "PLAVIK.PRN";
}

void close_stream() {
    Printer& p = P();
    if (!p.stream) return;
    if (p.pipe) pclose(p.stream);
    else std::fclose(p.stream);
    p.stream = nullptr;
}

bool open_stream() {
    Printer& p = P();
    if (p.stream) return true;
    const std::string dev = device();
    if (dev[0] == '|') {
        // A command that dies must give "not ready", not end the program.
        std::signal(SIGPIPE, SIG_IGN);
        p.stream = popen(dev.c_str() + 1, "w");
        p.pipe = true;
    } else {
        p.stream = std::fopen(resolve_name(dev).c_str(), "ab");
        p.pipe = false;
    }
    return p.stream != nullptr;
}

// Sends the bytes; a stream that cannot be opened or written asks on row 0
// until it works (N there ends the program).
void send(const std::string& bytes) {
    for (;;) {
        if (open_stream()) {
            FILE* f = P().stream;
            if (std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0) return;
            close_stream();
        }
        error_retry("Printer not ready");
    }
}

// Follows the printer's row and column over bytes sent.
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

void print_at(int row, int col, const std::string& text) {
    Printer& p = P();
    std::string bytes;
    if (row < p.row) {   // a row above the print head: a new page
        bytes += FORM_FEED;
        p.row = p.col = 0;
    }
    int at_col = p.col;
    for (int r = p.row; r < row; ++r) {
        bytes += "\r\n";
        at_col = 0;
    }
    if (col < at_col) {
        bytes += '\r';
        at_col = 0;
    }
    if (col > at_col) bytes.append(size_t(col - at_col), ' ');
    bytes += text;
    send(bytes);
    track(bytes);
}

void print_out(const std::string& text) {
    send(text);
    track(text);
}

void print_eject() {
    send(std::string(1, FORM_FEED));
    P().row = P().col = 0;
}

int prow() { return P().row; }
int pcol() { return P().col; }

void printer_close() {
    close_stream();
    P().row = P().col = 0;
}

}  // namespace rt
