// The dialler's tests: a settings table, the serial port COM1 on the pty
// test modem, and keys pressed when the screen shows what a user waits for.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "base/globals.h"
#include "comm/modem.h"
#include "comm/modem_run.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "platform/serial/kit.h"
#include "support/headless.h"
#include "support/peer_process.h"

namespace plavik::test {

class ModemTest : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        keys().keep_real_time();   // the test modem and the boards keep real time
        create_settings();
        create_jobs();
        rt::WorkAreas& a = rt::runtime().areas;
        a.select(SETTINGS_AREA);
        a.use("PLAVIK.INI", "SETTINGS");
        open_jobs();
        set("DELAY", 3);   // long enough for the modem's echo of each command to be flushed
        set("SEC2SIT4CD", 5);
        set("DIALNO", "5551234");
        hook_ = rt::add_idle_hook([this] { on_idle(); });
    }
    void TearDown() override {
        rt::remove_idle_hook(hook_);
        for (int p = 0; p < 4; ++p) rt::serial::CLOSECOMM(p);
        ::unsetenv("PLAVIK_COM1");
        ::unsetenv("PLAVIK_COM3");
        for (int p = 0; p < 4; ++p) rt::serial::set_device(p, "");
        modem_.reset();
        Headless::TearDown();
    }

    void start_modem(long speed = 2400) {
        // The answer comes after the dialler's pause, as a real line's does.
        modem_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            peer_program("test_modem"), "--speed", std::to_string(speed), "--answer-ms", "500"});
        // The dialler names COM1 from the environment; a test that opens
        // the port itself finds it named to the kit as well.
        ::setenv("PLAVIK_COM1", modem_->line().c_str(), 1);
        rt::serial::set_device(0, modem_->line());
    }

    template <class V>
    void set(const char* field, const V& v) {
        rt::runtime().areas.area(SETTINGS_AREA)->set(field, rt::Value(v));
    }

    // When the screen shows `text` at (row, col) (col -1: anywhere in the
    // row), `then` runs once; steps are taken in order.
    void when(int row, int col, const std::string& text, std::function<void()> then) {
        steps_.push_back({row, col, text, std::move(then), nullptr});
    }
    // A step on something other than the screen (a file the board received):
    // `what` names it when the test loses its way.
    void when_true(const std::string& what, std::function<bool()> holds, std::function<void()> then) {
        steps_.push_back({-1, -1, what, std::move(then), std::move(holds)});
    }
    void press_when(int row, int col, const std::string& text, const rt::KeyEvent& k) {
        when(row, col, text, [this, k] { keys().press(k); });
    }
    // The same with a key script: "{Esc}", " ", "N{Enter}".
    void press_when(int row, int col, const std::string& text, const std::string& script) {
        when(row, col, text, [this, script] { keys().script(script); });
    }
    static rt::KeyEvent key(const std::string& name) { return rt::key_named(name); }
    // At a transfer's name prompt (row 2), types the name and Enter.
    void answer_prompt(const std::string& prompt, const std::string& name) {
        when(2, 0, prompt, [this, name] {
            keys().type(name);
            keys().script("{Enter}");
        });
    }
    // A message that waits for a key, then Alt-X.
    void leave_after(const std::string& message) {
        when(23, 0, message + ".  Hit any key to continue...", [this] {
            keys().script(" {Alt-X}");
        });
    }
    static rt::KeyEvent chr(char c) { return rt::key_char(static_cast<uint8_t>(c)); }

    // Row -1: any row.
    bool shows(int r, int c, const std::string& text) const {
        if (r < 0) {
            for (int i = 0; i < 25; ++i)
                if (shows(i, c, text)) return true;
            return false;
        }
        const std::string line = row(r);
        return c < 0 ? line.find(text) != std::string::npos : line.compare(size_t(c), text.size(), text) == 0;
    }
    // Row 23 as it was each time it changed (messages come and go).
    const std::deque<std::string>& messages() const { return messages_; }
    bool said(const std::string& text) const {
        for (const std::string& m : messages_)
            if (m.find(text) != std::string::npos) return true;
        return false;
    }
    bool steps_done() const { return steps_.empty(); }
    // MODEM, with the screen shown when it stopped for want of a key.
    void run_modem() {
        try {
            MODEM();
        } catch (const rt::ScriptExhausted& e) {
            ADD_FAILURE() << e.what() << "\n" << dump();
        }
    }

    std::unique_ptr<PeerProcess> modem_;

private:
    struct Step {
        int row, col;
        std::string text;
        std::function<void()> then;
        std::function<bool()> holds;   // in place of the screen test when set
    };
    void on_idle() {
        const std::string m = row(23);
        if (messages_.empty() || messages_.back() != m) messages_.push_back(m);
        if (!steps_.empty() && (steps_.front().holds ? steps_.front().holds()
                                                     : shows(steps_.front().row, steps_.front().col, steps_.front().text))) {
            auto then = std::move(steps_.front().then);
            steps_.pop_front();
            then();
        }
        // A test that lost its way ends the dialling and the terminal rather than hanging.
        using namespace std::chrono;
        if (steady_clock::now() - start_ > seconds(90)) {
            if (!gave_up_) {
                gave_up_ = true;
                ADD_FAILURE() << "no step taken for 90 s; waiting for \""
                              << (steps_.empty() ? std::string("(none)") : steps_.front().text) << "\" at row "
                              << (steps_.empty() ? 0 : steps_.front().row) << "; rows 23 seen:\n"
                              << [this] {
                                     std::string all;
                                     for (const std::string& seen : messages_) all += "  [" + seen + "]\n";
                                     return all;
                                 }() << dump();
            }
            keys().script("{Esc}{Alt-X}");
        }
    }

    std::deque<Step> steps_;
    std::deque<std::string> messages_;
    int hook_ = 0;
    bool gave_up_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace plavik::test
