// A terminal device that cannot report its modem lines (a pseudo-terminal
// with a modem emulator behind it): carrier detect follows the modem's own
// words. On at a "CONNECT" line; off at "NO CARRIER", "BUSY", "NO ANSWER" or
// "NO DIALTONE", at "OK" after a hang-up or reset command sent to the modem,
// and when the device closes. On line, the bytes are the board's: a "NO
// CARRIER" line there is the modem's only when it is the last the line says
// (a modem that lost its call has nothing more to pass on); a board that
// goes on talking after those words stays on line.
#include <string>

#include "platform/core/text.h"
#include "platform/serial/line.h"
#include "platform/serial/termios_line.h"

namespace rt::serial {

namespace {

constexpr size_t WORD_LINE_MAX = 80;    // longer lines are data, not result words
constexpr double QUIET_AFTER_WORDS = 0.5;   // seconds of silence that make an on-line "NO CARRIER" the modem's

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// An AT command line that puts the modem on hook: ATH, ATH0, ATZ (anywhere
// among the commands of the line).
bool hangs_up(const std::string& line) {
    // Whatever went before "AT" (data, an escape) is no part of the command.
    const size_t at = line.find("AT");
    if (at == std::string::npos) return false;
    const std::string cmd = line.substr(at);
    for (size_t i = 2; i < cmd.size(); ++i) {
        if (cmd[i] == 'D') return false;     // the dial string runs to the end
        if (cmd[i] == 'Z') return true;
        if (cmd[i] == 'H' && (i + 1 == cmd.size() || cmd[i + 1] == '0' || cmd[i + 1] < '0' || cmd[i + 1] > '9'))
            return true;
    }
    return false;
}

class WordCarrierLine : public TermiosLine {
public:
    using TermiosLine::TermiosLine;

    int open() override {
        on_ = false;
        heard_.clear();
        said_.clear();
        hangup_sent_ = false;
        doubt_since_ = 0;
        return TermiosLine::open();
    }
    bool carrier() override {
        if (doubt_since_ > 0 && now() - doubt_since_ >= QUIET_AFTER_WORDS) {
            on_ = false;
            doubt_since_ = 0;
        }
        return on_ && !gone();
    }

    long receive(char* buf, size_t room) override {
        const long n = TermiosLine::receive(buf, room);
        if (n < 0) on_ = false;
        if (!binary_)
            for (long i = 0; i < n; ++i) hear(buf[i]);
        return n;
    }

    long send(const char* p, size_t n) override {
        const long w = TermiosLine::send(p, n);
        if (!binary_)
            for (long i = 0; i < w; ++i) say(p[i]);
        return w;
    }

    void set_binary(bool on) override {
        binary_ = on;
        heard_.clear();
        said_.clear();
    }

private:
    void hear(char c) {
        // More from the line after an on-line "NO CARRIER": the board's words.
        if (doubt_since_ > 0 && c != '\r' && c != '\n') doubt_since_ = 0;
        if (c != '\r' && c != '\n') {
            if (heard_.size() <= WORD_LINE_MAX) heard_ += c;
            return;
        }
        if (heard_.size() <= WORD_LINE_MAX) word(upper(trim_space(heard_)));
        heard_.clear();
    }
    void word(const std::string& w) {
        if (w.empty()) return;
        if (starts(w, "CONNECT")) {
            on_ = true;
            hangup_sent_ = false;
        } else if (w == "NO CARRIER" && on_ && !hangup_sent_) {
            doubt_since_ = now();
        } else if (w == "NO CARRIER" || w == "BUSY" || w == "NO ANSWER" || w == "NO DIALTONE") {
            on_ = false;
        } else if (w == "OK" && hangup_sent_) {
            on_ = false;
            hangup_sent_ = false;
        }
    }
    void say(char c) {
        if (c != '\r') {
            if (said_.size() <= WORD_LINE_MAX) said_ += c;
            return;
        }
        const std::string cmd = upper(trim_space(said_));
        said_.clear();
        if (hangs_up(cmd)) hangup_sent_ = true;
    }

    bool on_ = false;
    bool hangup_sent_ = false;
    bool binary_ = false;       // a transfer runs: no words are looked for
    double doubt_since_ = 0;    // when an on-line "NO CARRIER" was heard, 0: none
    std::string heard_, said_;
};

}  // namespace

std::unique_ptr<Line> make_word_carrier_line(const std::string& path) {
    return std::make_unique<WordCarrierLine>(path);
}

}  // namespace rt::serial
