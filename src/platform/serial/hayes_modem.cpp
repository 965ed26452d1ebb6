/*
 * Acts as a modem towards the program: state_ decides whether a byte given to send() is a command
 * character, the abort of a dial or data for the call. Echo, answers and result words collect in
 * out_, which receive() drains before it reads the call, so modem text and line data reach the
 * program as one stream. tick() has to run regularly: it moves a dial forward, times the "+++"
 * escape and releases the held word of a failed call. A call ends through drop_call(), which
 * returns state_ to Command; the result word is queued separately.
 */
#include "platform/serial/hayes_modem.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/core/text.h"
#include "platform/serial/kit.h"

namespace rt::serial {

namespace {

constexpr size_t CMD_MAX = 255;            // longer command lines give ERROR
constexpr size_t OUT_LIMIT = 64 * 1024;    // bytes waiting for the program before input pauses

using Result = HayesModem::Result;

const char* word_of(Result r) {
    switch (r) {
    case HayesModem::RES_OK: return "OK";
    case HayesModem::RES_CONNECT: return "CONNECT";
    case HayesModem::RES_NO_CARRIER: return "NO CARRIER";
    case HayesModem::RES_ERROR: return "ERROR";
    case HayesModem::RES_NO_DIALTONE: return "NO DIALTONE";
    case HayesModem::RES_BUSY: return "BUSY";
    case HayesModem::RES_NO_ANSWER: return "NO ANSWER";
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

std::string rtrim_blanks(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

int HayesModem::open() {
    reset();
    out_.clear();
    out_pos_ = 0;
    held_.clear();
    return OK;
}

int HayesModem::configure(long speed, int parity, int stop, int data) {
    if (!valid_speed(speed) || parity < 0 || parity > 4 || stop < 1 || stop > 2 || data < 5 ||
        data > 8)
        return ERR_INVALID;
    // 56000 is kept as 57600, a speed connect_digit() has a code for (18).
    speed_ = speed == 56000 ? 57600 : speed;
    return OK;
}

void HayesModem::set_dtr(bool on) {
    // Dropping DTR ends a call, as with &D2.
    if (!on && state_ != State::Command) {
        drop_call();
        result(RES_NO_CARRIER);
    }
}

void HayesModem::discard_input() {
    out_.clear();
    out_pos_ = 0;
}

void HayesModem::set_break(bool on) {
    if (on && state_ == State::Online) call_.send_break();
    flush_wire();
}

int HayesModem::wait_fd() {
    // While the modem takes commands on a live call the descriptor is withheld: receive() does not
    // read the call then, so waiting data would keep a poll on it ready.
    if (state_ == State::Online || state_ == State::Dialling) return call_.fd();
    return -1;
}

// Restores the command settings only. The call, the speed, the stored addresses, the last command
// and unread output stay as they are.
void HayesModem::reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    // S2 is the escape character, S3 ends a command line, S5 is backspace, S6 and S7 are seconds
    // used by dialling, and S12 is the guard time in fiftieths of a second: 50 / 50.0 = 1 second.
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

// At 9600 a connection reads "CONNECT 9600" between line ends in word form and "12" with a
// carriage return in digit form; after Q1 nothing is queued.
void HayesModem::result(Result r) {
    if (quiet_) return;
    if (verbose_) {
        std::string w = word_of(r);
        if (r == RES_CONNECT) {
            w += ' ';
            w += std::to_string(speed_);
        }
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
void HayesModem::call_failed(Result r) {
    drop_call();
    // result() appends to out_, so its text is cut off again from this point and moved to held_.
    // With a dial at 100 s and S6 = 2 the word is due at 102 s; a failure found at 103 s is
    // released at once.
    const size_t from = out_.size();
    result(r);
    held_.append(out_, from, std::string::npos);
    out_.resize(from);
    held_until_ = dialled_at_ + sreg_[6];
    release_held(false);
}

// The held word once it is due, or at once (a command typed meanwhile).
void HayesModem::release_held(bool at_once) {
    if (held_.empty() || (!at_once && now() < held_until_)) return;
    out_ += held_;
    held_.clear();
}

long HayesModem::receive(char* buf, size_t room) {
    // Queued text goes first and alone, even if the caller has room left; the call is read on a
    // later turn, which keeps the order of the stream.
    if (out_waiting() > 0) {
        const size_t given = std::min(room, out_waiting());
        out_.copy(buf, given, out_pos_);
        out_pos_ += given;
        if (out_pos_ == out_.size()) {
            out_.clear();
            out_pos_ = 0;
        }
        return long(given);
    }
    if (state_ != State::Online) return 0;
    spill_.clear();
    const long got = call_.receive(buf, room, spill_);
    if (got < 0) {
        drop_call();
        result(RES_NO_CARRIER);
        return 0;
    }
    // Answering the server's negotiations may have broken the connection:
    // the data read still comes, after the word.
    if (!call_.up()) {
        drop_call();
        result(RES_NO_CARRIER);
    }
    // out_ was empty before this read, so the spilled data is handed over ahead of anything read
    // from the call later.
    out_ += spill_;
    return got;
}

// Returns how many bytes were taken, which may be fewer than n. The state is looked at anew on
// each turn because a command can change it: after ATO and its carriage return, the rest of the
// same buffer is data.
long HayesModem::send(const char* p, size_t n) {
    size_t taken = 0;
    while (taken < n) {
        // Echo and answers grow out_, so input stops until the program has read some of it.
        if (out_waiting() > OUT_LIMIT) break;
        if (state_ == State::Online) {
            if (call_.unsent() > InternetLine::WIRE_LIMIT) break;
            const size_t k = std::min(n - taken, InternetLine::WIRE_LIMIT);
            online_bytes(p + taken, k);
            taken += k;
            continue;
        }
        if (state_ == State::Dialling) {
            // Any character while dialling abandons the call.
            drop_call();
            result(RES_NO_CARRIER);
            // The character is used up by the abort: it is neither echoed nor added to a command
            // line.
            ++taken;
            continue;
        }
        command_byte(p[taken++]);
    }
    flush_wire();
    return long(taken);
}

// Escape characters are held back in plus_, not sent, until it is known whether they form an
// escape. The first needs a guard time of silence before it, the next ones must follow within a
// guard time of the one before. All bytes of one call share the time t, so a "+" right behind data
// in the same buffer fails the silence test under the default guard. An S2 of 128 or more turns
// the escape off.
void HayesModem::online_bytes(const char* p, size_t n) {
    const double t = now();
    const char esc = char(sreg_[2]);
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = p[i];
        const bool may_escape = sreg_[2] < 128 &&
            (plus_ > 0 ? t - plus_time_ <= guard() : t - last_data_ >= guard());
        if (c == esc && plus_ < 3 && may_escape) {
            if (i > from) call_.send(p + from, i - from);
            from = i + 1;
            ++plus_;
            plus_time_ = t;
            continue;
        }
        // Another byte shows that the held characters were data, so they go out before it. In
        // "++++" the fourth "+" ends up here too, and all four reach the line.
        if (plus_ > 0) {
            if (i > from) call_.send(p + from, i - from);
            const std::string held(size_t(plus_), esc);
            call_.send(held.data(), held.size());
            plus_ = 0;
            from = i;
        }
        last_data_ = t;
    }
    if (n > from) call_.send(p + from, n - from);
}

void HayesModem::flush_wire() {
    // Without a call flush() has nothing to send and returns true, so this may be called in any
    // state.
    if (!call_.flush()) {
        drop_call();
        result(RES_NO_CARRIER);
    }
}

void HayesModem::tick() {
    // On line with nothing timed, only the wire is flushed: the clock is
    // read for the guard times, the dialling and a held word.
    if (state_ == State::Online && plus_ == 0 && held_.empty()) {
        flush_wire();
        return;
    }
    const double t = now();
    release_held(false);
    switch (state_) {
    case State::Online:
        if (plus_ == 3 && t - plus_time_ >= guard()) {
            // The three characters are dropped, not sent, and the call stays up for ATO.
            plus_ = 0;
            state_ = State::OnlineCommand;
            result(RES_OK);
        } else if (plus_ > 0 && plus_ < 3 && t - plus_time_ > guard()) {
            const std::string held(static_cast<size_t>(plus_), static_cast<char>(sreg_[2]));
            plus_ = 0;
            call_.send(held.data(), held.size());
            // The silence counts from when the character was typed, not from its late release:
            // after a lone "+" at 10 s with a 1 second guard, a new escape may begin from 11 s on.
            last_data_ = plus_time_;
        }
        flush_wire();
        break;
    case State::OnlineCommand:
        // The server may hang up while the modem takes commands.
        if (call_.peer_gone()) {
            drop_call();
            result(RES_NO_CARRIER);
        }
        break;
    case State::Dialling:
        // The dial advances only through these calls to progress().
        switch (call_.progress(t)) {
        case InternetLine::Progress::Pending: break;
        case InternetLine::Progress::Connected: connected(); break;
        case InternetLine::Progress::Busy: call_failed(RES_BUSY); break;
        case InternetLine::Progress::NoCarrier: call_failed(RES_NO_CARRIER); break;
        case InternetLine::Progress::NoAnswer: call_failed(RES_NO_ANSWER); break;
        }
        break;
    case State::Command:
        break;
    }
}

void HayesModem::connected() {
    state_ = State::Online;
    plus_ = 0;
    // The guard time starts with the connection, so an escape needs silence after CONNECT first.
    last_data_ = now();
    result(RES_CONNECT);
}

// Unsent output is lost with the call, but out_ is kept, so the program can still read what had
// arrived.
void HayesModem::drop_call() {
    call_.hang_up();
    plus_ = 0;
    state_ = State::Command;
}

void HayesModem::command_byte(char c) {
    // A held word has to come before the echo of the new character.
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
        while (at + 1 < line.size() && !(upper_char(line[at]) == 'A' && upper_char(line[at + 1]) == 'T')) ++at;
        // A bare "AT" runs an empty line and gives OK; a line without "AT" gets no answer.
        if (at + 1 < line.size()) execute(line.substr(at + 2));
        return;
    }
    if (c == bs || c == 127) {
        if (!cmd_.empty()) cmd_.pop_back();
        return;
    }
    // "A/" repeats the last command line at once.
    if (c == '/' && upper_char(prev_) == 'A' && cmd_.size() == 1) {
        cmd_.clear();
        prev_ = 0;
        // This passes last_cmd_ by reference; execute() assigns it to itself, which leaves it
        // unchanged.
        execute(last_cmd_);
        return;
    }
    prev_ = c;
    // Line feeds are not stored, so the second half of a CR LF does not begin the next command.
    if (c == '\n' || c == '\0') return;
    // The flag lasts until the line ends: backspacing after the 256th character does not clear it.
    if (cmd_.size() >= CMD_MAX) cmd_overflow_ = true;
    else cmd_ += c;
}

// One command line after its "AT".
void HayesModem::execute(const std::string& line) {
    last_cmd_ = line;
    size_t i = 0;
    // Reads digits at i and moves past them, or gives dflt when there are none. It stops after at
    // most six significant digits, so v cannot overflow; a digit left over is then taken as a
    // command and gives ERROR.
    auto number = [&](int dflt) {
        if (i >= line.size() || line[i] < '0' || line[i] > '9') return dflt;
        long v = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && v < 100000) v = v * 10 + (line[i++] - '0');
        return int(v);
    };
    while (i < line.size()) {
        const char c = upper_char(line[i++]);
        switch (c) {
        case ' ':
            break;
        case 'D':
            if (state_ != State::Command) {
                result(RES_ERROR);
                return;
            }
            // A dial that was accepted gives no OK: its word comes from connected() or
            // call_failed().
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
            // reset() does not end a call. It does restore word form and echo, so the final answer
            // after V0 is "OK" again.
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
                // With 0 here a typed carriage return would no longer end a command line.
                if (sreg_[3] == 0) sreg_[3] = 13;
            } else if (i < line.size() && line[i] == '?') {
                ++i;
                char buf[8];
                // S7 at its default reads "050"; the value is at most 255, so three digits
                // suffice.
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
            const char what = upper_char(line[i++]);
            if (what == 'Z') {
                // &Zn=address stores an address longer than a dial field holds.
                const int slot = number(0);
                if (slot < 0 || slot >= int(stored_.size()) || i >= line.size() || line[i] != '=') {
                    result(RES_ERROR);
                    return;
                }
                // Without a digit the slot is 0. An empty address clears the slot, and dialling it
                // then gives ERROR.
                stored_[size_t(slot)] = rtrim_blanks(line.substr(i + 1));
                result(RES_OK);
                return;    // the address ends the line
            }
            number(0);
            // Unlike Z, &F leaves a call standing.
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
bool HayesModem::dial(const std::string& rest) {
    size_t a = 0, b = rest.size();
    while (a < b && rest[a] == ' ') ++a;
    if (a < b && (upper_char(rest[a]) == 'T' || upper_char(rest[a]) == 'P')) ++a;   // tone or pulse
    while (a < b && rest[a] == ' ') ++a;
    while (b > a && (rest[b - 1] == ' ' || rest[b - 1] == ';')) --b;
    std::string addr = rest.substr(a, b - a);
    // S=n dials the address stored with &Zn.
    if (addr.size() == 3 && upper_char(addr[0]) == 'S' && addr[1] == '=' && addr[2] >= '0' &&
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
        // A port is split off only at a single colon; several colons mean a bare IPv6 address,
        // dialled whole on port 23.
        host = addr.substr(0, colon);
        port = addr.substr(colon + 1);
    }
    // Five digits at most, checked below to be digits, keep std::stol from throwing.
    if (host.empty() || port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    if (std::stol(port) < 1 || std::stol(port) > 65535) return false;
    // Set before the first possible call_failed(), which counts S6 from it.
    dialled_at_ = now();
    // A telephone number (digits and dial punctuation only) cannot be reached.
    if (host.find_first_not_of("0123456789-,()W!@ ") == std::string::npos) {
        call_failed(RES_NO_CARRIER);
        return true;
    }
    for (char c : host)
        if (c <= ' ' || c == 127) return false;
    state_ = State::Dialling;
    // S7 limits the whole dial, name look-up included; 0 stands for 50 seconds.
    call_.dial(host, port, now() + (sreg_[7] > 0 ? sreg_[7] : 50));
    return true;
}

std::unique_ptr<Line> make_internet_modem() { return std::make_unique<HayesModem>(); }

}  // namespace rt::serial

