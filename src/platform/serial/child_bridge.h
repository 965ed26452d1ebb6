// A program run as a child process with its standard input and output
// bridged to an open port: what the line brings goes to the program, what
// the program writes goes out on the line, through the kit's buffers, so
// that whatever the line speaks (telnet on the internet modem, a real
// serial device) stays the kit's. Its standard error is handed to the
// caller as it comes. The bridge knows nothing of what the program does.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace rt::serial {

enum class BridgeEnd {
    Exited,        // the program ended by itself; `status` says how
    NotFound,      // the program could not be started (not on PATH, not executable)
    Cancelled,     // the caller's poll asked to stop; the program was ended
    Finished,      // the caller saw the program's work done; the program was ended
    CarrierLost,   // the line went down and the program did not end well by itself
    NotOpen,       // the port is not open, or the pipes could not be made
};

struct BridgeResult {
    BridgeEnd end = BridgeEnd::NotOpen;
    int status = -1;          // exit code, or 128 + the signal that ended it
};

struct BridgeHooks {
    // Asked at the start and then about every 50 ms: true stops the program.
    std::function<bool()> cancel;
    // Asked as often: true when the program's work is done and it is to be
    // ended now (what it wrote still goes out on the line).
    std::function<bool()> finished;
    // The program's standard error, piece by piece.
    std::function<void(const char* p, size_t n)> diagnostics;
    // Shown the line's next bytes (each byte once): how many of them may go
    // to the program now. The rest wait in the receive buffer and are shown
    // again later; what is still waiting when the program ends stays there.
    std::function<size_t(const char* p, size_t n)> allow;
    // Before the program's part of the line has begun: shown all that waits
    // (the same bytes again, with more behind them, while it cannot tell
    // yet), it says how many of the first bytes are not the program's: they
    // leave the receive buffer and the program never has them. It sets
    // `begun` when the program's part starts right after those, and is not
    // asked again. Without it the program has the line from the first byte.
    std::function<size_t(const std::string& waiting, bool& begun)> lead;
};

// Runs argv[0] (looked up on PATH) in the directory `dir` ("": ours), with
// what waits in the port's receive buffer and then the line's bytes on its
// standard input. Returns when the program has
// ended and what it wrote has been queued on the port (and left, as far as
// the line lets it within a second). Bytes that came after the program
// ended stay in the receive buffer. When the line goes down, the program
// gets what came before, then the end of its input: ending with status 0
// then counts as Exited (it had all it needed), else as CarrierLost.
BridgeResult bridge_child(int port, const std::vector<std::string>& argv, const std::string& dir,
                          const BridgeHooks& hooks);

// True when `name` is an executable file in one of the directories of PATH.
bool program_on_path(const std::string& name);

}  // namespace rt::serial
