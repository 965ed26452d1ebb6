// The keyboard with its queues, hot keys and idle hooks, and the clock and
// tone.
#include "platform/runtime/runtime.h"

#include <algorithm>

namespace rt {

void refresh() {
    if (runtime().has_backend()) runtime().backend().present(runtime().screen);
}

namespace {

constexpr int IDLE_SLICE_MS = 10;

void run_idle_hooks() {
    // A hook may remove itself: run over a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, hook] : runtime().idle_hooks) ids.push_back(id);
    for (int id : ids) {
        auto it = runtime().idle_hooks.find(id);
        if (it != runtime().idle_hooks.end()) {
            auto hook = it->second;
            hook();
        }
    }
}

// The next key: keys queued by keyboard() first, then the keyboard buffer,
// then the backend. timeout_ms < 0 waits for ever, 0 polls.
bool next_event(KeyEvent& k, int timeout_ms) {
    Runtime& r = runtime();
    if (!r.stuffed.empty()) {
        k = r.stuffed.front();
        r.stuffed.pop_front();
        return true;
    }
    if (!r.queue.empty()) {
        k = r.queue.front();
        r.queue.pop_front();
        return true;
    }
    if (r.idle_hooks.empty()) return r.backend().next_key(k, timeout_ms);
    // Background work goes on: the wait is cut into slices with the hooks
    // run between them.
    const double deadline = timeout_ms > 0 ? seconds() + timeout_ms / 1000.0 : 0;
    for (;;) {
        run_idle_hooks();
        if (!r.stuffed.empty() || !r.queue.empty()) return next_event(k, 0);
        int slice = timeout_ms == 0 ? 0 : IDLE_SLICE_MS;
        if (timeout_ms > 0) {
            const double left = deadline - seconds();
            if (left <= 0) return false;
            slice = std::clamp(static_cast<int>(left * 1000.0 + 0.5), 1, IDLE_SLICE_MS);
        }
        if (r.backend().next_key(k, slice)) return true;
        if (timeout_ms == 0) return false;
    }
}

// Key polls paint too, so that a long loop that polls shows its progress;
// at most every 20 ms of the backend's clock (its cheap reading: a loop
// polls on every step).
bool due(double now) {
    const double last = runtime().last_paint;
    return !(last >= 0 && now >= last && now - last < 0.02);
}

void refresh_if_due() {
    const double now = runtime().backend().coarse_seconds();
    if (!due(now)) return;
    runtime().last_paint = now;
    refresh();
}

int to_ms(double secs) { return static_cast<int>(std::clamp(secs * 1000.0, 1.0, 2.0e9)); }

}  // namespace

bool paint_due() { return due(runtime().backend().coarse_seconds()); }

int inkey() {
    refresh_if_due();
    KeyEvent k;
    if (!next_event(k, 0)) return 0;
    runtime().last = k;
    return k.code;
}

int inkey_wait(double secs) {
    refresh();
    KeyEvent k;
    if (!next_event(k, secs > 0 ? to_ms(secs) : -1)) return 0;
    runtime().last = k;
    return k.code;
}

int lastkey() { return runtime().last.code; }
KeyEvent last_event() { return runtime().last; }

void set_typeahead(int n) {
    Runtime& r = runtime();
    r.set.typeahead = std::max(n, 0);
    if (r.set.typeahead == 0) {
        r.stuffed.clear();
        r.queue.clear();
    }
}

void keyboard(const std::string& text) {
    for (unsigned char c : text) runtime().stuffed.push_back(key_char(c));
}

void keyboard(const KeyEvent& k) { runtime().stuffed.push_back(k); }

int cget() {
    Runtime& r = runtime();
    refresh_if_due();
    run_idle_hooks();   // a key peek is a key poll: background work goes on
    if (r.queue.empty()) {
        KeyEvent k;
        if (r.backend().next_key(k, 0)) r.queue.push_back(k);
    }
    // A caller that peeks until a key comes would spin the processor: after
    // a run of empty peeks each one lets the backend rest.
    if (!r.queue.empty()) {
        r.empty_peeks = 0;
        return r.queue.front().bios;
    }
    if (++r.empty_peeks > 50) r.backend().idle();
    return 0;
}

// A loop that peeks between steps of work (the terminal drawing what came
// in) is not waiting for a key: its next peeks do not rest.
void peeked_after_work() { runtime().empty_peeks = 0; }

int cget_wait() {
    Runtime& r = runtime();
    if (r.queue.empty()) {
        refresh();
        KeyEvent k;
        while (!next_event(k, -1)) {}
        r.queue.push_front(k);
    }
    r.empty_peeks = 0;
    return r.queue.front().bios;
}

int add_idle_hook(std::function<void()> hook) {
    const int id = runtime().next_idle_hook++;
    runtime().idle_hooks[id] = std::move(hook);
    return id;
}

void remove_idle_hook(int id) { runtime().idle_hooks.erase(id); }

void set_key(int code, HotKey proc) {
    if (proc) runtime().hot_keys[code] = std::move(proc);
    else runtime().hot_keys.erase(code);
}

void clear_key(int code) { runtime().hot_keys.erase(code); }

HotKey get_key(int code) {
    auto it = runtime().hot_keys.find(code);
    return it == runtime().hot_keys.end() ? HotKey() : it->second;
}

int wait_key(double timeout_seconds) {
    const double deadline = timeout_seconds > 0 ? seconds() + timeout_seconds : 0;
    for (;;) {
        refresh();
        int ms = -1;
        if (timeout_seconds > 0) {
            const double left = deadline - seconds();
            if (left <= 0) return 0;
            ms = to_ms(left);
        }
        KeyEvent k;
        if (!next_event(k, ms)) {
            if (timeout_seconds > 0) return 0;
            continue;
        }
        runtime().last = k;
        auto& running = runtime().running_hot_keys;
        HotKey proc = running.count(k.code) ? HotKey() : get_key(k.code);
        if (!proc) return k.code;
        running.insert(k.code);
        try {
            proc();
        } catch (...) {
            running.erase(k.code);
            throw;
        }
        running.erase(k.code);
    }
}

// What was drawn is on the screen before the tone sounds: a tone never holds
// back what the user is to see.
void tone(double hz, double ticks) {
    refresh();
    runtime().backend().tone(hz, ticks);
    runtime().tone_end = seconds() + ticks / 18.2;
}

bool tone_sounding() { return seconds() < runtime().tone_end; }

void delay_ticks(double ticks) {
    if (ticks <= 0) return;
    refresh();
    runtime().backend().sleep_ms(static_cast<int>(ticks * 1000.0 / 18.2 + 0.5));
}

double seconds() { return runtime().backend().seconds(); }
Clock& clock() { return runtime().has_backend() ? runtime().backend().clock() : system_clock(); }
Date today() { return runtime().backend().today(); }
std::string clock_time() { return runtime().backend().clock_time(); }

}  // namespace rt
