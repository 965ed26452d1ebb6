// A tmux session around the real binary at 80 x 25 (or 80 x rows): keys in,
// the pane read back.
#include "tmux_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace plavik::test {

namespace {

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

std::string shell_quote(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

std::string binary() {
    const char* b = std::getenv("PLAVIK_BIN");
    if (b && *b) return b;
    return std::string(PLAVIK_BINARY_DIR) + "/plavik";
}

}  // namespace

bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& dir, const std::string& args, int rows) {
    server_ = "plavik-e2e-" + std::to_string(getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string cmd = "cd " + shell_quote(dir) + " && LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=screen-256color exec " +
                            shell_quote(binary()) + (args.empty() ? "" : " " + args);
    tmux("-f /dev/null new-session -d -x 80 -y " + std::to_string(rows) + " -s main " + shell_quote(cmd));
    tmux("set-option -t main remain-on-exit on");
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) const {
    return run("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + server_ + " " + args + " 2>&1");
}

void TmuxSession::send_keys(const std::string& keys) { tmux("send-keys -t main " + keys); }
void TmuxSession::send_text(const std::string& text) { tmux("send-keys -t main -l " + shell_quote(text)); }

std::string TmuxSession::pane() const { return tmux("capture-pane -p -t main"); }
std::string TmuxSession::pane_escapes() const { return tmux("capture-pane -p -e -t main"); }

std::string TmuxSession::row(int r) const {
    std::istringstream in(pane());
    std::string line;
    for (int i = 0; std::getline(in, line); ++i)
        if (i == r) return line;
    return "";
}

bool TmuxSession::wait_for(const std::string& text, double seconds) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pane().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TmuxSession::alive() const {
    return tmux("display-message -p -t main '#{pane_dead}'").find('0') != std::string::npos;
}

void TmuxSession::resize(int cols, int rows) {
    tmux("resize-window -t main -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string pane_dump(const TmuxSession& s) { return "\n" + s.pane(); }

void decline_first_import(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(s);
    s.send_keys("n");
    s.send_keys("Enter");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
}

long job_count(const TmuxSession& s) {
    std::smatch m;
    const std::string pane = s.pane();
    if (!std::regex_search(pane, m, std::regex("Job count:\\s+(\\d+)"))) return -1;
    return std::stol(m[1]);
}

void import_offered_file(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Enter source filename")) << pane_dump(s);
    s.send_keys("Enter");
    ASSERT_TRUE(s.wait_for("Pls select file to import")) << pane_dump(s);
    s.send_keys("Enter");
    ASSERT_TRUE(s.wait_for("View Database", 60)) << pane_dump(s);
    ASSERT_GT(job_count(s), 100) << pane_dump(s);
}

void quit_program(TmuxSession& s) {
    s.send_keys("q");
    for (int i = 0; i < 100 && s.alive(); ++i) usleep(50000);
    EXPECT_FALSE(s.alive()) << "Quit ends the program\n" << pane_dump(s);
}

}  // namespace plavik::test
