// The headless backend, a test double: scripted keys, the screen read back
// from the run time's virtual screen, recorded tones, an injected clock and
// date. Linked by the tests and the benchmarks only.
#pragma once
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/term/backend.h"

namespace rt {

// A script that ran out of keys: a test that expected more of the screen.
class ScriptExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The test backend: scripted keys, a screen read back from the run time's
// virtual screen, recorded tones, an injected clock and date.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    void present(const Screen& s) override;
    bool next_key(KeyEvent& k, int timeout_ms) override;
    void tone(double hz, double ticks) override;
    void sleep_ms(int ms) override;
    void idle() override;
    Clock& clock() override { return clock_; }
    Date today() override;
    std::string clock_time() override;

    // Keys: plain text types its characters; events for the rest.
    void type(const std::string& text);
    void press(const KeyEvent& k);
    void press(const std::string& key_name);   // key_named(): "Enter", "F1", "Alt-X" ...
    // A key script as a user types it: "G5{Enter}" (support/key_script.h).
    void script(const std::string& keys);
    size_t keys_left() const { return keys_.size(); }
    // A poll (timeout 0) with no key scripted returns nothing; a wait with no
    // key scripted throws ScriptExhausted, unless a time-out was given, in
    // which case the clock advances by it and nothing comes.
    //
    // The clock is the run's one clock (the serial ports and the transfers
    // read it and wait through it too) and is scripted: it moves only when
    // the test moves it or something waits, and a wait moves it on by the
    // whole time asked at once. A wait on descriptors (a serial line's)
    // looks at them first.
    void set_today(Date d) { today_ = d; }
    void set_clock(const std::string& hhmmss) { time_of_day_ = hhmmss; }
    void advance(double secs) { clock_.skipped += secs; }
    // Timed waits and sleeps also pass in real time: for a test that
    // measures what the program does with its processor while it waits.
    void set_real_waits(bool on) { clock_.real_rests = on; }
    // The clock runs with real time as well, for a test with a real peer at
    // the other end of a line (a peer keeps real time): waits through the
    // clock (the ports', the transfers') pass in real time, and what
    // advance(), the key waits and sleep_ms() skip is added to it.
    void keep_real_time();

    struct Tone { double hz, ticks; };
    const std::vector<Tone>& tones() const { return tones_; }
    void clear_tones() { tones_.clear(); }
    int presents() const { return presents_; }
    // Row r as it was last painted (the virtual screen may be ahead of it).
    std::string presented_row(int r) const { return r >= 0 && r < int(shown_.size()) ? shown_[size_t(r)] : ""; }

private:
    // The scripted clock: the time skipped, plus the real time since
    // keep_real_time() (when a test asked for it).
    struct ScriptedClock final : Clock {
        double skipped = 0;
        double real_from = -1;   // when it began to run with real time
        bool real_rests = false;
        bool real() const { return real_from >= 0; }
        double seconds() override;
        int wait(pollfd* fds, size_t n, int ms) override;
        // The backend's own waits (for a key, sleep_ms()): skipped.
        void skip(int ms);
    };

    std::deque<KeyEvent> keys_;
    std::vector<Tone> tones_;
    Date today_;
    std::string time_of_day_ = "12:00:00";
    ScriptedClock clock_;
    int presents_ = 0;
    std::vector<std::string> shown_;
};

}  // namespace rt
