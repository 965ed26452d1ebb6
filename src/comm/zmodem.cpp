// ZMODEM transfers that the board starts, or that Alt-Z starts: lrzsz's rz
// and sz on the open port through the kit's child bridge, with a progress
// box over the terminal and the names from the board checked here.
#include "comm/zmodem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/globals.h"
#include "base/message_line.h"
#include "comm/modem_run.h"
#include "comm/transfer.h"
#include "platform/io/private_folder.h"
#include "platform/platform.h"
#include "platform/overlay/held_region.h"
#include "platform/overlay/progress_box.h"
#include "platform/serial/child_bridge.h"
#include "platform/serial/kit.h"
#include "platform/serial/xmodem_file.h"

namespace plavik {

namespace fs = std::filesystem;
namespace serial = rt::serial;

namespace {

// The start of a hex header: ZPAD ZPAD ZDLE 'B', then the frame type in two
// hex digits, 00 (ZRQINIT) or 01 (ZRINIT).
constexpr char HEADER[] = {'*', '*', 0x18, 'B', '0'};
constexpr int HEADER_LEN = 5;
constexpr double HOLD_SECONDS = 0.2;
constexpr size_t NAME_MAX_BYTES = 64;
constexpr char CAN = 0x18;
constexpr char ZDLE = 0x18;

// The run's clock, the one the port and its bridge keep.
double seconds() { return rt::clock().seconds(); }

// The start of a session: the header, after the "rz" and carriage return
// that a sender puts before it (for a shell at the other end).
const std::string HEADER_TEXT(HEADER, HEADER_LEN);
const std::string RZ_HEADER = "rz\r" + HEADER_TEXT;

// Held bytes that may still grow into a start.
bool may_start(const std::string& held) { return RZ_HEADER.starts_with(held) || HEADER_TEXT.starts_with(held); }
bool ends_in_header(const std::string& held) { return held == RZ_HEADER || held == HEADER_TEXT; }

// A pass that ends in "r", "rz" or "rz" and a carriage return may go on
// into a start.
bool ends_in_rz(const std::string& text) {
    for (size_t n = 1; n <= 3 && n <= text.size(); ++n)
        if (text.compare(text.size() - n, n, RZ_HEADER, 0, n) == 0) return true;
    return false;
}

// What rz and sz say on their standard error with -vv: a line "Receiving:
// NAME" or "Sending: NAME" for each file, then "Bytes received: N/ SIZE"
// (or "Bytes Sent:") again and again, each ended by a carriage return.
class Progress {
public:
    void feed(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (c == '\r' || c == '\n') {
                line();
                seg_.clear();
            } else if (seg_.size() < 1024) {
                seg_ += c;
            }
        }
        // A count stands until the next one overwrites it: it is not ended.
        counts();
    }
    const std::vector<std::string>& names() const { return names_; }
    // Files rz passed over: a name that exists where it points, or one it cannot create.
    int skipped = 0;
    // rz refused a name that points out of its folder and ended the batch.
    bool violation = false;
    // The file in hand, without the folders sz names it by.
    std::string name() const {
        if (names_.empty()) return "";
        const std::string& n = names_.back();
        const size_t slash = n.rfind('/');
        return slash == std::string::npos ? n : n.substr(slash + 1);
    }
    long long bytes = 0, size = -1;
    double started = seconds();

private:
    void line() {
        if (seg_.find("Security Violation") != std::string::npos) violation = true;
        if (seg_.find("file exists, skipped") != std::string::npos) ++skipped;
        for (const char* head : {"Receiving: ", "Sending: "}) {
            const std::string h = head;
            if (seg_.compare(0, h.size(), h) == 0) {
                names_.push_back(seg_.substr(h.size()));
                bytes = 0;
                size = -1;
                started = seconds();
                return;
            }
        }
        counts();
    }
    void counts() {
        for (const char* head : {"Bytes received:", "Bytes Sent:"}) {
            const size_t at = seg_.find(head);
            if (at == std::string::npos) continue;
            long long a = 0, b = 0;
            const int got = std::sscanf(seg_.c_str() + at + std::char_traits<char>::length(head), " %lld/ %lld", &a, &b);
            if (got >= 1) bytes = a;
            if (got == 2) size = b;
            return;
        }
    }
    std::string seg_;
    std::vector<std::string> names_;
};

// The end of the session in what goes to rz or sz: a ZFIN header (and,
// to rz, the sender's "OO" after it) is the last the program reads; what
// the board sends next is for the terminal and waits in the receive buffer.
// Once the ZFIN has passed the session is over and its files complete: the
// program has a moment to answer it and end by itself, then it is ended.
class SessionEnd {
public:
    explicit SessionEnd(bool over_and_out) : over_and_out_(over_and_out) {}
    size_t allow(const char* p, size_t n) {
        if (stopped_) return 0;
        for (size_t i = 0; i < n; ++i) {
            // Outside a header begun, only a ZDLE can start one: on to the next.
            if (left_ == 0 && zfin_ == 0) {
                const void* z = std::memchr(p + i, ZFIN[0], n - i);
                if (!z) return n;
                i = size_t(static_cast<const char*>(z) - p);
            }
            const char c = p[i];
            if (left_ > 0) {
                if (--left_ == 0) {
                    fin_at_ = seconds();
                    if (!over_and_out_) return stop(i + 1);
                }
            } else if (over_and_out_ && zfin_ == ZFIN_LEN) {
                if (c != 'O') return stop(i);
                if (++oh_ == 2) return stop(i + 1);
            } else if (c == ZFIN[zfin_] || (zfin_ > 1 && char(std::tolower(static_cast<unsigned char>(c))) == ZFIN[zfin_])) {
                if (++zfin_ == ZFIN_LEN) left_ = HEADER_REST;
            } else {
                zfin_ = c == ZFIN[0] ? 1 : 0;
            }
        }
        return n;
    }
    // The ZFIN has passed: the files are the user's, whatever comes next.
    bool over() const { return fin_at_ > 0; }
    // Time to end the program: it had its moment, or the user asked.
    bool done(bool asked) const { return over() && (asked || seconds() - fin_at_ > FIN_GRACE_SECONDS); }
    // The "OO" after the ZFIN that did not reach the program and may still come.
    int over_and_out_missing() const { return over_and_out_ ? 2 - oh_ : 0; }

private:
    size_t stop(size_t at) {
        stopped_ = true;
        return at;
    }
    // ZDLE 'B', the frame type 08, its four data bytes (all 0) and their
    // check, in hex: the whole header is this one text, which a file's data
    // (ZDLE-escaped) does not hold by chance. Then CR and LF (no XON after a ZFIN).
    static constexpr char ZFIN[] = "\x18" "B0800000000022d";
    static constexpr int ZFIN_LEN = sizeof ZFIN - 1;
    static constexpr int HEADER_REST = 2;
    static constexpr double FIN_GRACE_SECONDS = 0.5;
    const bool over_and_out_;
    int zfin_ = 0, left_ = 0, oh_ = 0;
    bool stopped_ = false;
    double fin_at_ = 0;
};

// What the board sends before its receiver answers an upload: the text that
// was on its way (a menu, the echo of sz's "rz", a menu drawn again after a
// receiver that asked gave up) is the board's, drawn on the terminal, not
// sz's to read. A "C" or "G" in it would be a YMODEM receiver's request to
// sz, which would then send by YMODEM to a receiver that waits for ZMODEM.
// sz reads from the receiver's header on: ZPAD (one or two) and ZDLE, then
// 'A', 'B' or 'C'.
class BoardText {
public:
    // `header_rest`: the bytes of the receiver's header that may still come
    // after what the watch took of it (hex digits, CR, LF, XON): no text.
    explicit BoardText(size_t header_rest) : header_rest_(header_rest) {}
    size_t lead(const std::string& waiting, bool& begun) {
        size_t i = 0;
        while (header_rest_ > 0 && i < waiting.size() && in_header_rest(waiting[i])) ++i, --header_rest_;
        header_rest_ = 0;
        const size_t skipped = i;
        for (; i < waiting.size(); ++i) {
            if (waiting[i] != '*') continue;
            size_t j = i;
            while (j < waiting.size() && waiting[j] == '*' && j - i < 2) ++j;
            if (j == waiting.size() || (waiting[j] == ZDLE && j + 1 == waiting.size())) break;   // too soon to tell
            if (waiting[j] == ZDLE && waiting[j + 1] >= 'A' && waiting[j + 1] <= 'C') {
                begun = true;
                break;
            }
        }
        if (i > skipped && text.size() < TEXT_MAX_BYTES)
            text.append(waiting, skipped, std::min(i - skipped, TEXT_MAX_BYTES - text.size()));
        return i;
    }
    std::string text;

private:
    static bool in_header_rest(char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == '\r' || c == '\n' || c == '\x8a' || c == 0x11;
    }
    static constexpr size_t TEXT_MAX_BYTES = 64 * 1024;
    size_t header_rest_;
};

// The transfer's rows in the progress box in the middle of the screen; the
// cells under it come back when it goes.
class ZmodemBox {
public:
    explicit ZmodemBox(const char* verb) : verb_(verb) { show(Progress{}); }
    void update(const Progress& p) {
        if (box_.due(seconds())) show(p);
    }

private:
    void show(const Progress& p) {
        char line[96];
        const double took = seconds() - p.started;
        const long long bps = took > 0.05 ? (long long)(double(p.bytes) / took) : 0;
        if (p.size > 0)
            std::snprintf(line, sizeof line, " Bytes %10lld of %lld  %3lld%%  %lld bytes/s", p.bytes, p.size,
                          p.bytes * 100 / p.size, bps);
        else
            std::snprintf(line, sizeof line, " Bytes %10lld  %lld bytes/s", p.bytes, bps);
        box_.show({std::string(" ZMODEM  ") + verb_ + "  " + p.name(), line, " Hit <ESC> or <CTL-X> to abort..."});
    }
    const char* verb_;
    rt::ProgressBox box_{10, 10, 14, 69};
};

// Tells the board's end to stop (eight CANs), then lets the rest of what it
// was sending go by unseen: until the line is quiet for a moment, 2 s at most.
void cancel_board(int port) {
    serial::TXSTRING(port, std::string(8, CAN));
    const double end = seconds() + 2.0;
    double quiet_since = seconds();
    while (seconds() < end && serial::STATUSCD(port)) {
        if (serial::RXCOUNT(port) > 0) {
            serial::RXFLUSH(port);
            quiet_since = seconds();
        } else if (seconds() - quiet_since > 0.3) {
            break;
        }
        serial::SWDELAY(1);
    }
}

// A name the unzip command line can carry as a file name: as it is when it
// holds only letters, digits and . _ - +, else in single quotes; one that
// starts with "-" behind "./", so that no command takes it for an option.
std::string command_word(const std::string& name) {
    const std::string path = name.compare(0, 1, "-") == 0 ? "./" + name : name;
    const bool plain = std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '+' ||
               c == '/';
    });
    if (plain) return path;
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Moves a received file into the data directory under a name no file has:
// link() refuses a name that exists, so nothing is overwritten. The name used, or "".
std::string move_in(const fs::path& from, const fs::path& dir, const std::string& name) {
    for (int tries = 0; tries < 5; ++tries) {
        const std::string target = zmodem_free_name(dir.string(), name);
        if (target.empty()) return "";
        std::error_code ec;
        fs::create_hard_link(from, dir / target, ec);
        if (!ec) {
            fs::remove(from, ec);
            return target;
        }
        if (ec == std::errc::file_exists) continue;
        // A file system without hard links: the name was free a moment ago.
        if (fs::exists(dir / target)) continue;
        fs::rename(from, dir / target, ec);
        return ec ? "" : target;
    }
    return "";
}

struct Received {
    std::vector<std::string> names;   // as placed in the data directory, in the order received
    int refused = 0;
};

// Checks what rz left in its folder and moves each plain regular file in.
Received take_in(const fs::path& folder, const Progress& progress) {
    Received out;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
    const std::vector<std::string>& order = progress.names();
    auto rank = [&](const fs::path& p) {
        const auto it = std::find(order.begin(), order.end(), p.filename().string());
        return it - order.begin();
    };
    std::sort(files.begin(), files.end(), [&](const fs::path& a, const fs::path& b) {
        const auto ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    const fs::path dir = folder.parent_path();
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        const bool regular = fs::is_regular_file(fs::symlink_status(f, ec));
        const std::string placed = regular && zmodem_plain_name(name) ? move_in(f, dir, name) : "";
        if (placed.empty()) ++out.refused;
        else out.names.push_back(placed);
    }
    // Those that rz itself passed over never reached the folder.
    const size_t sent = progress.names().size() + size_t(progress.skipped);
    if (sent > files.size()) out.refused += int(sent - files.size());
    return out;
}

std::string count_text(size_t n, const char* what) {
    return "ZMODEM: " + N2C(rt::Value(double(n))) + " file(s) " + what;
}

// A transfer that ran to its end says so on the message line, as a
// terminal's status line would, and the terminal goes on at once: the
// board's next lines are drawn and the user's next key is the terminal's.
void status_line(const std::string& text) {
    rt::Screen& s = rt::runtime().screen;
    {
        const rt::ScreenGuard cursor(rt::ScreenGuard::CursorOnly{});
        LINE23(text, M_INV);
    }
    s.show_cursor(true);
    rt::refresh();
}

serial::BridgeResult run(const std::vector<std::string>& argv, const std::string& dir, const char* verb, SessionEnd& end,
                     Progress& progress, BoardText* before = nullptr) {
    ZmodemBox box(verb);
    bool asked = false;    // a cancel once the session was over: the end comes at once
    serial::BridgeHooks hooks;
    hooks.allow = [&](const char* p, size_t n) { return end.allow(p, n); };
    hooks.diagnostics = [&](const char* p, size_t n) { progress.feed(p, n); };
    hooks.cancel = [&] {
        box.update(progress);
        rt::cget();   // a key peek: the run time's background work goes on
        if (!serial::esc_or_ctrl_x_pressed()) return false;
        if (end.over()) asked = true;
        return !end.over();
    };
    hooks.finished = [&] { return end.done(asked); };
    if (before) hooks.lead = [before](const std::string& waiting, bool& begun) { return before->lead(waiting, begun); };
    return serial::bridge_child(modem_run().set.PORT, argv, dir, hooks);
}

// The end of a transfer that did not run to its end; true when it was
// that (a lost carrier breaks out to the terminal, which closes).
bool failed(const serial::BridgeResult& r, const char* program, const char* what) {
    const int port = modem_run().set.PORT;
    switch (r.end) {
        case serial::BridgeEnd::Finished:
            return false;
        case serial::BridgeEnd::Exited:
            if (r.status == 0) return false;
            MSG(std::string("ZMODEM: ") + what + " failed");
            break;
        case serial::BridgeEnd::NotFound:
            cancel_board(port);
            MSG(std::string("ZMODEM: ") + program + " is not installed (lrzsz)");
            break;
        case serial::BridgeEnd::Cancelled:
            cancel_board(port);
            MSG(std::string("ZMODEM: ") + what + " cancelled");
            break;
        case serial::BridgeEnd::CarrierLost:
            throw rt::Break{};
        case serial::BridgeEnd::NotOpen:
            MSG(std::string("ZMODEM: ") + what + " failed");
            break;
    }
    rt::runtime().screen.show_cursor(true);
    return true;
}

}  // namespace

ZmodemStart ZmodemWatch::scan(std::string& text) {
    if (!first_.empty()) {
        text.insert(0, first_);
        first_.clear();
    }
    // The sender's "OO" that its receiver did not read is not drawn.
    if (oo_ > 0 && seconds() > oo_until_) oo_ = 0;
    if (oo_ > 0 && !text.empty()) {
        size_t n = 0;
        while (n < text.size() && oo_ > 0 && text[n] == 'O') ++n, --oo_;
        if (n < text.size()) oo_ = 0;
        text.erase(0, n);
    }
    if (held_.empty() && text.find('*') == std::string::npos && !ends_in_rz(text)) return ZmodemStart::None;
    if (text.empty()) {
        // A possible start that nothing followed for a while was text after all.
        if (seconds() - held_since_ < HOLD_SECONDS) return ZmodemStart::None;
        text.swap(held_);
        held_.clear();
        return ZmodemStart::None;
    }
    std::string out;
    out.reserve(text.size() + RZ_HEADER.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (ends_in_header(held_) && (c == '0' || c == '1')) {
            held_.clear();
            after_start_ = text.size() - i - 1;
            text.swap(out);
            return c == '0' ? ZmodemStart::Receive : ZmodemStart::Send;
        }
        held_ += c;
        // Bytes that no longer can begin a start are drawn.
        while (!held_.empty() && !may_start(held_)) {
            out += held_[0];
            held_.erase(0, 1);
        }
    }
    if (!held_.empty()) held_since_ = seconds();
    text.swap(out);
    return ZmodemStart::None;
}

// (Within a second: later, an "O" is the board's.)
void ZmodemWatch::drop_over_and_out(int n) {
    oo_ = n;
    oo_until_ = seconds() + 1.0;
}

ZmodemWatch& zmodem_watch() {
    static ZmodemWatch w;
    return w;
}

bool zmodem_plain_name(const std::string& name) {
    if (name.empty() || name.size() > NAME_MAX_BYTES) return false;
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos || name == ".") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

std::string zmodem_free_name(const std::string& dir, const std::string& name) {
    const std::string base = dir.empty() ? std::string() : dir + "/";
    for (int n = 0; n < 1000; ++n) {
        const std::string candidate = n == 0 ? name : name + "." + std::to_string(n);
        if (!rt::file_exists(base + candidate)) return candidate;
    }
    return "";
}

void ZMODEM(ZmodemStart start) {
    if (!serial::STATUSCD(modem_run().set.PORT)) return;
    if (start == ZmodemStart::Receive) ZDOWNLOAD();
    else if (start == ZmodemStart::Send) ZUPLOAD(true);
}

void ZDOWNLOAD() {
    const int port = modem_run().set.PORT;
    if (!serial::program_on_path("rz")) {
        failed({serial::BridgeEnd::NotFound, -1}, "rz", "download");
        return;
    }
    // rz writes into a folder of our own, which goes with anything left in
    // it however the transfer ends.
    const rt::PrivateFolder own("", ".zmodem-");
    if (own.path().empty()) {
        cancel_board(port);
        MSG("ZMODEM: no room for the download");
        rt::runtime().screen.show_cursor(true);
        return;
    }
    const fs::path folder = own.path();
    Progress progress;
    SessionEnd end(true);
    // rz: restricted (no paths, no commands), names as sent, binary, its progress on standard error.
    const serial::BridgeResult r =
        run({"rz", "--restricted", "--keep-uppercase", "--binary", "-vv"}, folder.string(), "Receiving", end,
            progress);
    // The sender's "OO" that rz did not read is none of the board's text.
    if (end.over()) zmodem_watch().drop_over_and_out(end.over_and_out_missing());
    if (r.end == serial::BridgeEnd::Exited && r.status != 0 && progress.violation) {
        MSG("ZMODEM: a name from the board was refused");
        rt::runtime().screen.show_cursor(true);
        return;
    }
    if (failed(r, "rz", "download")) return;
    const Received got = take_in(folder, progress);
    // The unzip command is offered the last archive of the batch, as after
    // an XMODEM download; a batch without one leaves the offer as it was.
    for (const std::string& name : got.names)
        if (rt::upper(name).find(".ZIP") != std::string::npos) modem_run().M_DOWNLOAD = PADR(command_word(name), 64);
    std::string text = count_text(got.names.size(), "received");
    if (got.refused > 0) text += ", " + N2C(rt::Value(double(got.refused))) + " refused";
    status_line(text);
}

void ZUPLOAD(bool board_asked) {
    const int port = modem_run().set.PORT;
    std::string name;
    {
        const TransferScreen screen;
        name = ask_upload_name();
    }
    if (name.empty()) {
        // The board that asked for a file is told that none comes.
        if (board_asked) cancel_board(port);
        return;
    }
    if (!serial::program_on_path("sz")) {
        if (board_asked) cancel_board(port);
        MSG("ZMODEM: sz is not installed (lrzsz)");
        rt::runtime().screen.show_cursor(true);
        return;
    }
    Progress progress;
    SessionEnd end(false);
    BoardText text(board_asked ? zmodem_watch().header_rest() : 0);
    const serial::BridgeResult r =
        run({"sz", "--binary", "-vv", rt::resolve_name(rt::rtrim(name))}, "", "Sending", end, progress, &text);
    zmodem_watch().draw_first(std::move(text.text));
    if (failed(r, "sz", "upload")) return;
    status_line(count_text(1, "sent"));
}

}  // namespace plavik
