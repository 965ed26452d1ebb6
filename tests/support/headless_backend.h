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
    double seconds() override;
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
    void set_today(Date d) { today_ = d; }
    void set_clock(const std::string& hhmmss) { clock_ = hhmmss; }
    void advance(double secs) { now_ += secs; }

    struct Tone { double hz, ticks; };
    const std::vector<Tone>& tones() const { return tones_; }
    void clear_tones() { tones_.clear(); }
    int presents() const { return presents_; }

private:
    std::deque<KeyEvent> keys_;
    std::vector<Tone> tones_;
    Date today_;
    std::string clock_ = "12:00:00";
    double now_ = 0;
    int presents_ = 0;
};

}  // namespace rt
