// Where the virtual screen is shown and keys come from: the terminal, or a
// headless backend for tests.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace rt {

class Backend {
public:
    virtual ~Backend() = default;
    // Show what changed on the screen since the last call.
    virtual void present(const Screen& s) = 0;
    // Next key event: timeout_ms < 0 waits for ever, 0 polls. False when none came.
    virtual bool next_key(KeyEvent& k, int timeout_ms) = 0;
    virtual void tone(double hz, double ticks) = 0;
    virtual void sleep_ms(int ms) = 0;
    virtual double seconds() = 0;     // monotonic clock
    virtual Date today() = 0;         // local date
    virtual std::string clock_time() = 0;   // local "hh:mm:ss"
    // Leave full-screen mode for a while (shell, external command) and come back.
    virtual void suspend() {}
    virtual void resume() {}
    // Restore the terminal; safe to call more than once.
    virtual void shutdown() {}
};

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

// The ncursesw terminal. Creating it enters full-screen raw mode; shutdown()
// (also run from the signal handlers it installs) restores the terminal.
std::unique_ptr<Backend> make_terminal_backend();

}  // namespace rt
