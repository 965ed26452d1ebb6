// ZMODEM in the terminal: the watch over received bytes for a board that
// starts a transfer, the batch download into the data directory and the
// upload of a file the user names. The protocol itself is lrzsz's rz and sz,
// run on the open port through the kit's child bridge.
#pragma once
#include <cstddef>
#include <string>

namespace plavik {

enum class ZmodemStart {
    None,
    Receive,   // ZRQINIT: the board is about to send
    Send,      // ZRINIT: the board waits to receive
};

// A small state machine over the bytes the terminal receives: it finds the
// start of a ZMODEM header ("**", ZDLE, "B0", then 0 or 1, with or without
// the "rz" and carriage return a sender puts before it) wherever the passes
// cut it, and keeps the bytes that may belong to one from being drawn.
class ZmodemWatch {
public:
    // Looks at the bytes of one pass and keeps in `text` what is to be
    // drawn now: a possible start at its end is held back (and drawn with
    // the next pass, or after a short quiet, when it comes to nothing); a
    // complete start and all that followed it in the pass are not drawn.
    // The transfer does without them: rz and sz open the session anew.
    ZmodemStart scan(std::string& text);
    void reset() {
        held_.clear();
        first_.clear();
        oo_ = 0;
    }
    // Of the last start found, the bytes of its header that were not yet in
    // the pass: its four data bytes and check in hex, CR, LF and XON.
    size_t header_rest() const { return after_start_ < HEADER_REST ? HEADER_REST - after_start_ : 0; }
    // Board text that the line gave to a transfer's start instead of the
    // terminal: it comes first in the next pass (after the bytes held).
    void draw_first(std::string text) { first_ += text; }
    // After a download: the sender's "OO" (n of its bytes) that may still
    // come first is dropped, not drawn.
    void drop_over_and_out(int n);

private:
    std::string held_;       // bytes that may begin a start ("rz", CR, the header)
    std::string first_;      // board text to come before the next pass's bytes
    static constexpr size_t HEADER_REST = 15;
    size_t after_start_ = 0;   // bytes in the pass after the last start found
    double held_since_ = 0;
    int oo_ = 0;
    double oo_until_ = 0;
};

// The terminal's watch (one terminal runs at a time).
ZmodemWatch& zmodem_watch();

// Acts on a start the watch found.
void ZMODEM(ZmodemStart start);
// Receives the board's batch into the data directory.
void ZDOWNLOAD();
// Asks for a file and sends it; `board_asked` when the board's receiver
// waits (it is told when none comes), false for Alt-Z.
void ZUPLOAD(bool board_asked);

// A name from the board that may be used as it stands in the data
// directory: 1-64 bytes, no '/', no "..", no control byte.
bool zmodem_plain_name(const std::string& name);
// The first of name, name.1, name.2 ... that no file in `dir` has, matched
// without regard to case; "" when all up to name.999 are taken.
std::string zmodem_free_name(const std::string& dir, const std::string& name);

}  // namespace plavik
