// A tmux session around the real binary at 80 x 25 (or 80 x rows): keys in,
// the pane read back.
#include "tmux_session.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/key_script.h"

namespace plavik::test {

namespace {

// Runs the command through the shell and returns what it wrote to standard output. Only a failed
// popen throws: the exit status from pclose is dropped, so a command that fails can be told only
// by its text.
std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("popen failed: " + cmd);
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

// The environment is read at each call, so a test can point PLAVIK_BIN at a wrapper just while it
// constructs a session. An empty value counts as unset.
std::string binary() {
    const char* b = std::getenv("PLAVIK_BIN");
    if (b && *b) return b;
    return std::string(PLAVIK_BINARY_DIR) + "/plavik";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// tmux's name for a key of the key table without modifier ("PgUp" -> "PPage").
std::string tmux_plain(const std::string& n) {
    static const std::map<std::string, std::string> names = {
        {"enter", "Enter"},   {"return", "Enter"}, {"esc", "Escape"},      {"escape", "Escape"},
        {"backspace", "BSpace"}, {"bspace", "BSpace"}, {"tab", "Tab"},     {"space", "Space"},
        {"up", "Up"},         {"down", "Down"},    {"left", "Left"},       {"right", "Right"},
        {"home", "Home"},     {"end", "End"},      {"pgup", "PPage"},      {"pageup", "PPage"},
        {"pgdn", "NPage"},    {"pagedown", "NPage"}, {"ins", "IC"},        {"insert", "IC"},
        {"del", "DC"},        {"delete", "DC"},    {"btab", "BTab"},
    };
    if (auto it = names.find(n); it != names.end()) return it->second;
    // The name arrives in lower case, so "f12" becomes "F12"; a lone "f" is too short for this and
    // passes as a letter below.
    if (n.size() >= 2 && n[0] == 'f') return "F" + n.substr(1);   // F1..F12, checked by the key table
    if (n.size() == 1) return n;                                  // a letter after a modifier
    throw KeyScriptError("no tmux name for the key \"" + n + "\"");
}

// tmux's name for a named key of a script: "Alt-X" -> "M-x", "Ctrl-PgUp" -> "C-PPage".
std::string tmux_key(const std::string& name) {
    const std::string n = lower(name);
    // Taken before the split at the dash, which would make it "S-Tab" instead of tmux's own name
    // for back-tab.
    if (n == "shift-tab" || n == "s-tab") return "BTab";
    const size_t dash = n.find('-');
    // A dash with nothing after it is no modifier: "-" alone goes on as a plain key, while "alt--"
    // splits into "alt" and "-" and gives "M--".
    if (dash == std::string::npos || dash + 1 == n.size()) return tmux_plain(n);
    const std::string mod = n.substr(0, dash), rest = n.substr(dash + 1);
    if (mod == "alt" || mod == "m") return "M-" + tmux_plain(rest);
    if (mod == "ctrl" || mod == "c") return "C-" + tmux_plain(rest);
    if (mod == "shift" || mod == "s") return "S-" + tmux_plain(rest);
    return tmux_plain(n);
}

}  // namespace

bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& dir, const std::string& args, int rows) {
    // Process id and clock reading give each session a tmux server of its own, so tests running
    // side by side don't meet and the destructor's kill-server ends this one only.
    server_ = "plavik-e2e-" + std::to_string(getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    // With exec the program takes the shell's place, so the pane's process id is that of the
    // program started. The directory and binary are quoted, but args goes in bare: the shell
    // splits it into words, and a caller must quote what needs it.
    const std::string cmd = "cd " + shell_quote(dir) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen-256color exec " +
                            shell_quote(binary()) + (args.empty() ? "" : " " + args);
    // The command is quoted a second time because two shells read it: the one under popen, then
    // the one tmux starts. The empty configuration keeps the user's tmux settings out.
    tmux("-f /dev/null new-session -d -x 80 -y " + std::to_string(rows) + " -s main " + shell_quote(cmd));
    // Keeps the pane after the program ends; alive() and wait_ended() need it there to ask whether
    // it is dead, and its last screen stays readable.
    tmux("set-option -t main remain-on-exit on");
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

// Errors are folded into the result, so a failed tmux command gives its message where callers
// expect a screen or a number.
std::string TmuxSession::tmux(const std::string& args) const {
    return run("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + server_ + " " + args + " 2>&1");
}

void TmuxSession::send_keys(const std::string& keys) { tmux("send-keys -t main " + keys); }
// "--": text that starts with '-' ("-5") is text, not an option.
void TmuxSession::send_text(const std::string& text) { tmux("send-keys -t main -l -- " + shell_quote(text)); }

void TmuxSession::send_script(const std::string& script) {
    for (const KeyStep& step : read_key_script(script)) {
        // A named key of one character is typed literally too; only longer names need translating
        // for tmux.
        if (!step.named()) send_text(step.text);
        else if (step.key.size() == 1) send_text(step.key);
        else send_keys(tmux_key(step.key));
    }
}

std::string TmuxSession::pane() const { return tmux("capture-pane -p -t main"); }
std::string TmuxSession::pane_escapes() const { return tmux("capture-pane -p -e -t main"); }

// Rows count from 0, and one past the end of the capture reads as empty, the same as a blank row.
std::string TmuxSession::row(int r) const {
    std::istringstream in(pane());
    std::string line;
    for (int i = 0; std::getline(in, line); ++i)
        if (i == r) return line;
    return "";
}

// The text must lie within one row, since the capture puts a line break between rows.
bool TmuxSession::wait_for(const std::string& text, double seconds) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pane().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

::testing::AssertionResult TmuxSession::wait_until(const std::string& what,
                                                   const std::function<bool(const TmuxSession&)>& done,
                                                   double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Asked before the clock is read, so the condition gets at least one look even with a wait
        // of 0 seconds, and another after the final sleep.
        if (done(*this)) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure() << "waited " << seconds << " s for " << what << "; the screen:\n" << pane();
}

::testing::AssertionResult TmuxSession::wait_row(int r, const std::string& text, double seconds) const {
    return wait_until("row " + std::to_string(r) + " to show \"" + text + "\"",
                      [r, &text](const TmuxSession& s) { return s.row(r).find(text) != std::string::npos; }, seconds);
}

::testing::AssertionResult TmuxSession::holds_for(const std::string& what,
                                                  const std::function<bool(const TmuxSession&)>& held,
                                                  double seconds) const {
    // The reverse of wait_until: the first look that fails ends it, and reaching the deadline is
    // success. A change that comes and goes between two looks is not noticed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (!held(*this)) return ::testing::AssertionFailure() << "the screen stopped showing " << what << ":\n" << pane();
        if (std::chrono::steady_clock::now() >= end) return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

::testing::AssertionResult TmuxSession::wait_keys_read(double seconds) const {
    // tmux ends its answer with a newline, which must go before the path can be opened.
    std::string tty = tmux("display-message -p -t main '#{pane_tty}'");
    while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
    // Opened only to ask how much waits in it: nothing is read from it.
    const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ::testing::AssertionFailure() << "the program's terminal \"" << tty << "\" does not open";
    // Stays -1 if the ioctl never succeeds, which sets that case apart in the failure message from
    // bytes left unread.
    int waiting = -1;
    // Only the yes or no is kept, so the descriptor is closed on both outcomes and the message
    // below can add the byte count.
    const bool read = static_cast<bool>(wait_until(
        "the program to read the keys sent",
        [fd, &waiting](const TmuxSession&) { return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0; }, seconds));
    ::close(fd);
    if (read) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << seconds << " s for the program to read the keys sent: "
                                         << waiting << " bytes unread; the screen:\n" << pane();
}

::testing::AssertionResult TmuxSession::wait_ended(double seconds) const {
    return wait_until("the program to end", [](const TmuxSession& s) { return !s.alive(); }, seconds);
}

bool TmuxSession::alive() const {
    // pane_dead is 0 while the program runs and 1 once it has ended.
    return tmux("display-message -p -t main '#{pane_dead}'").find('0') != std::string::npos;
}

// atoi gives 0 when the answer doesn't start with a number; check for that before sending a
// signal, as kill() takes 0 to mean the caller's own process group.
int TmuxSession::pid() const { return std::atoi(tmux("display-message -p -t main '#{pane_pid}'").c_str()); }

void TmuxSession::kill_pane() { tmux("kill-pane -t main"); }

void TmuxSession::resize(int cols, int rows) {
    tmux("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string pane_dump(const TmuxSession& s) { return "\n" + s.pane(); }

// A failed ASSERT returns from this helper only; wrap the call in ASSERT_NO_FATAL_FAILURE to stop
// the test as well.
void decline_first_import(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(s);
    s.send_script("n{Enter}");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
}

long job_count(const TmuxSession& s) {
    std::smatch m;
    // The match refers into this string, so it must outlive m. "Job count:   512" gives 512; a
    // screen without the count gives -1.
    const std::string pane = s.pane();
    if (!std::regex_search(pane, m, std::regex("Job count:\\s+(\\d+)"))) return -1;
    return std::stol(m[1]);
}

// Must be called with the import's filename question on its way; accepts the name and file
// offered. The count check also fails on the -1 of a missing count.
void import_offered_file(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Enter source filename")) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("Pls select file to import")) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("View Database", 60)) << pane_dump(s);
    ASSERT_GT(job_count(s), 100) << pane_dump(s);
}

// To be called where "q" quits the program, such as the main menu. A program still running after 5
// seconds fails the test without stopping it.
void quit_program(TmuxSession& s) {
    s.send_script("q");
    EXPECT_TRUE(s.wait_until("Quit to end the program", [](const TmuxSession& t) { return !t.alive(); }, 5));
}

}  // namespace plavik::test
