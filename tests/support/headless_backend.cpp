// The test backend: keys from a script, the screen read from the virtual screen.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "support/headless_backend.h"
#include "support/key_script.h"

namespace rt {

namespace {

// A loop that polls for ever with nothing scripted would hang its test:
// after this many empty polls in a row, and this much real time, the
// script counts as exhausted.
constexpr long EMPTY_POLL_LIMIT = 1000000;
constexpr double EMPTY_POLL_SECONDS = 10.0;

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Timed waits that found no key, in a row: a loop that waits for ever in
// slices (while background work is hooked in) would hang its test too.
constexpr double EMPTY_WAIT_LIMIT = 3600.0;

long empty_polls = 0;
double empty_since = 0;
double empty_waited = 0;

}  // namespace

HeadlessBackend::HeadlessBackend() : today_(Date::from_ymd(2026, 12, 23)) {}

void HeadlessBackend::present(const Screen& s) {
    ++presents_;
    shown_.assign(size_t(ROWS), std::string(size_t(COLS), ' '));
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLS; ++c) shown_[size_t(r)][size_t(c)] = char(s.at(r, c).ch);
}

bool HeadlessBackend::next_key(KeyEvent& k, int timeout_ms) {
    if (!keys_.empty()) {
        k = keys_.front();
        keys_.pop_front();
        empty_polls = 0;
        empty_waited = 0;
        return true;
    }
    if (timeout_ms < 0)
        throw ScriptExhausted("the key script ran out: the program waits for a key that the test did not script");
    if (timeout_ms > 0) {
        clock_.skip(timeout_ms);
        empty_polls = 0;
        empty_waited += timeout_ms / 1000.0;
        if (empty_waited > EMPTY_WAIT_LIMIT) {
            empty_waited = 0;
            throw ScriptExhausted("the key script ran out: the program waited an hour for a key that the test did not script");
        }
        return false;
    }
    if (empty_polls++ == 0) empty_since = wall_seconds();
    if (empty_polls >= EMPTY_POLL_LIMIT && wall_seconds() - empty_since > EMPTY_POLL_SECONDS) {
        empty_polls = 0;
        throw ScriptExhausted("the key script ran out: the program polls the keyboard for ever with no key scripted");
    }
    return false;
}

void HeadlessBackend::tone(double hz, double ticks) { tones_.push_back(Tone{hz, ticks}); }

void HeadlessBackend::sleep_ms(int ms) {
    if (ms > 0) clock_.skip(ms);
    empty_polls = 0;
}

void HeadlessBackend::idle() {
    if (clock_.real_rests) ::poll(nullptr, 0, 1);
}

void HeadlessBackend::keep_real_time() {
    if (!clock_.real()) clock_.real_from = wall_seconds();
}

double HeadlessBackend::ScriptedClock::seconds() { return skipped + (real() ? wall_seconds() - real_from : 0); }

// A wait through the clock passes as the system's does on a clock that
// runs with real time; otherwise it only looks at the descriptors and
// moves the clock on by the whole time at once.
int HeadlessBackend::ScriptedClock::wait(pollfd* fds, size_t n, int ms) {
    if (ms <= 0 || real()) return ::poll(fds, nfds_t(n), std::max(ms, 0));
    skipped += ms / 1000.0;
    return ::poll(fds, nfds_t(n), 0);
}

void HeadlessBackend::ScriptedClock::skip(int ms) {
    if (real_rests) ::poll(nullptr, 0, ms);
    if (!(real_rests && real())) skipped += ms / 1000.0;   // real time counts a real rest already
}

Date HeadlessBackend::today() { return today_; }
std::string HeadlessBackend::clock_time() { return time_of_day_; }

void HeadlessBackend::type(const std::string& text) {
    for (unsigned char c : text) keys_.push_back(key_char(c));
}

void HeadlessBackend::press(const KeyEvent& k) { keys_.push_back(k); }
void HeadlessBackend::press(const std::string& key_name) { keys_.push_back(key_named(key_name)); }

void HeadlessBackend::script(const std::string& keys) {
    for (const KeyEvent& k : plavik::test::key_script_events(keys)) keys_.push_back(k);
}

}  // namespace rt
