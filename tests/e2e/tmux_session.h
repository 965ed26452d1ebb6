// Runs the real plavik binary inside a detached tmux session of 80 x 25 (or
// another size) and reads its pane back, for the end-to-end tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace plavik::test {

class TmuxSession {
public:
    // Starts `plavik ARGS` in dir on its own tmux server, in a window of 80 x rows.
    TmuxSession(const std::string& dir, const std::string& args = "", int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // A key script as a user types it (support/key_script.h): "v", "l{Enter}9{Enter}",
    // "{F3}-5{Enter}", "{Alt-X}"; a malformed one throws KeyScriptError.
    void send_script(const std::string& script);
    std::string pane() const;            // the screen as UTF-8 text rows
    std::string pane_escapes() const;    // with colour and attribute escapes (-e)
    std::string row(int r) const;
    // Waits (up to seconds) until the pane contains the text; returns whether it did.
    bool wait_for(const std::string& text, double seconds = 10) const;
    // Waits (up to seconds) until the screen shows what the test expects
    // next: row r containing text, or any condition on the session. A time-out
    // fails with what was awaited, for how long, and the screen.
    ::testing::AssertionResult wait_row(int r, const std::string& text, double seconds = 10) const;
    ::testing::AssertionResult wait_until(const std::string& what, const std::function<bool(const TmuxSession&)>& done,
                                          double seconds = 10) const;
    // The screen goes on showing what the test expects for `seconds`: a
    // failure the moment it does not, with the screen then.
    ::testing::AssertionResult holds_for(const std::string& what, const std::function<bool(const TmuxSession&)>& held,
                                         double seconds) const;
    // Waits until the program has read every key sent: its terminal's
    // input queue is empty (keys the screen shows nothing of, as when they
    // are dropped).
    ::testing::AssertionResult wait_keys_read(double seconds = 10) const;
    // Waits until the program has ended.
    ::testing::AssertionResult wait_ended(double seconds = 10) const;
    bool alive() const;                  // the program is still running
    int pid() const;                     // the program's process id
    void kill_pane();                    // the pane goes, as a closed window's: the program gets its hang-up
    void resize(int cols, int rows);     // the window resized, as a user drags it

private:
    // tmux send-keys names: "Enter", "Escape", "F9", "M-e", "Down"; literal text with send_text.
    void send_keys(const std::string& keys);
    void send_text(const std::string& text);
    std::string tmux(const std::string& args) const;
    std::string server_;
};

bool tmux_available();

// The pane after a newline, for a failure's message.
std::string pane_dump(const TmuxSession& s);
// Answers N at the first-time question and waits for the short main menu
// (a test failure when either does not come).
void decline_first_import(TmuxSession& s);
// At the file prompt of an import: the offered name and the first file
// taken, the main menu back with more than 100 jobs (a test failure when
// not).
void import_offered_file(TmuxSession& s);
// The number after "Job count:" on the main menu; -1 without one.
long job_count(const TmuxSession& s);
// Quit on the main menu, and the program has ended within 5 s (a test
// failure when it has not).
void quit_program(TmuxSession& s);

}  // namespace plavik::test
