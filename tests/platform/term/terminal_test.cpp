// The ncursesw backend on a pseudo-terminal: what it paints and the keys it
// decodes from the bytes a terminal sends.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/screen/screen.h"
#include "platform/term/terminal.h"

namespace {

// Runs the real backend on one end of a pseudo-terminal while the test plays the terminal on the
// other. The backend reads and paints through the slave side. The test types with send() and
// collects the painted bytes with drain(), both on the master side.
class Terminal : public ::testing::Test {
protected:
    // The terminal's size when the backend starts.
    virtual winsize initial_size() const { return winsize{25, 80, 0, 0}; }
    void SetUp() override {
        winsize ws = initial_size();
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
        // Curses prefers LINES and COLUMNS to the size the terminal reports, so both must be gone
        // before the backend starts or the size given to openpty would not count.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        out_ = fdopen(slave_, "w");
        // The input stream gets a duplicate descriptor, so that TearDown can fclose both streams
        // without closing one descriptor twice.
        in_ = fdopen(dup(slave_), "r");
        try {
            b_ = rt::make_terminal_backend_on(out_, in_, "xterm-256color");
        } catch (const std::exception& e) {
            // FAIL returns from SetUp, so b_ stays null; TearDown checks for that.
            FAIL() << e.what();
        }
        // Startup output is thrown away here, so a test's first drain() holds only what the test
        // itself caused.
        drain();
    }
    // The order matters: shutdown needs the streams open, its output is taken off the master while
    // that still exists, and the backend is destroyed before the streams it was given are closed.
    void TearDown() override {
        if (b_) b_->shutdown();
        drain();
        b_.reset();
        if (out_) fclose(out_);
        if (in_) fclose(in_);
        close(master_);
    }
    // What the backend wrote since the last call.
    std::string drain() {
        std::string got;
        char buf[8192];
        pollfd p{master_, POLLIN, 0};
        // Each round waits up to 50 ms for more, so a painting that arrives in several pieces is
        // joined. A silence of 50 ms ends it, and with nothing written the result is empty.
        while (poll(&p, 1, 50) > 0) {
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    void send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    int master_ = -1, slave_ = -1;
    FILE* out_ = nullptr;
    FILE* in_ = nullptr;
    std::unique_ptr<rt::Backend> b_;
};

TEST_F(Terminal, PaintsCodePage437AsUnicodeAndOnlyWhatChanged) {
    rt::Screen s;
    s.box(3, 10, 15, 70, rt::Frame::Double);
    // Bytes 0xB9 and 0xCC are the double-line tees in code page 437 and must come out as U+2563
    // and U+2560; 0xB0 below becomes the light shade U+2591.
    s.say(3, 33, "\xb9 MAIN MENU \xcc");
    s.say(18, 0, std::string(80, '\xb0'));
    s.say(5, 20, "Create the jobs Database", 0x70);
    b_->present(s);
    const std::string first = drain();
    EXPECT_NE(first.find("\u2563 MAIN MENU \u2560"), std::string::npos);
    EXPECT_NE(first.find("\u2554"), std::string::npos);
    EXPECT_NE(first.find("\u2591\u2591\u2591"), std::string::npos);
    const size_t bar = first.find("Create the jobs Database");
    ASSERT_NE(bar, std::string::npos);
    // Searches backwards from the bar's text. Attribute 0x70 has 7 in its background half, which a
    // terminal receives as colour 47.
    EXPECT_NE(first.rfind("47m", bar), std::string::npos) << "white background before the bar";

    b_->present(s);
    EXPECT_EQ(drain(), "") << "nothing changed, nothing written";

    s.say(10, 40, "X");
    b_->present(s);
    const std::string one = drain();
    EXPECT_NE(one.find('X'), std::string::npos);
    EXPECT_LT(one.size(), 64u) << one;   // a cursor move, colours and one character
}

TEST_F(Terminal, DecodesTheKeysATerminalSends) {
    struct Case { std::string bytes; const char* key; };
    const Case cases[] = {
        {"\033OP", "F1"},       {"\033[12~", "F2"},    {"\033[24~", "F12"},     {"\033[1;2P", "Shift-F1"},
        {"\033e", "Alt-E"},     {"\033x", "Alt-X"},    {"\033OA", "Up"},        {"\033[6~", "PgDn"},
        {"\033[5;5~", "Ctrl-PgUp"}, {"a", "a"},        {"\r", "Enter"},         {"\x7f", "Backspace"},
        {"\x03", "Ctrl-C"},     {"\t", "Tab"},         {"\033", "Esc"},         {"\xc3\xa9", "\x82"},
    };
    for (const Case& c : cases) {
        send(c.bytes);
        rt::KeyEvent k;
        ASSERT_TRUE(b_->next_key(k, 2000)) << c.key;
        // The expected event comes from the key table by name. The last row sends the two UTF-8
        // bytes of an accented e and expects the single code page 437 character 0x82.
        const rt::KeyEvent want = rt::key_named(c.key);
        EXPECT_EQ(k.code, want.code) << c.key;
        EXPECT_EQ(k.bios, want.bios) << c.key;
    }
    // Esc typed just before a cursor key arrives in one burst: both keys, in order.
    send("\033\033OB");
    for (const char* key : {"Esc", "Down"}) {
        rt::KeyEvent k;
        ASSERT_TRUE(b_->next_key(k, 2000)) << key;
        EXPECT_EQ(k.bios, rt::key_named(key).bios) << key;
    }
    rt::KeyEvent k;
    EXPECT_FALSE(b_->next_key(k, 0)) << "a poll with nothing typed";
    EXPECT_FALSE(b_->next_key(k, 30)) << "a timed wait with nothing typed";
}

// A terminal smaller than 80 x 24: the notice, and keys typed while it is
// up are dropped; once resized to 80 x 24 the screen is back and keys act.
class SmallTerminal : public Terminal {
protected:
    // One column short with just enough rows, so the width alone brings up the notice.
    winsize initial_size() const override { return winsize{24, 79, 0, 0}; }
};

TEST_F(SmallTerminal, ShowsTheNoticeDropsKeysAndComesBackWhenResized) {
    rt::Screen s;
    s.say(5, 20, "MAIN MENU");
    b_->present(s);
    const std::string notice = drain();
    EXPECT_NE(notice.find("PLAVIK needs a terminal of at least 80 x 24."), std::string::npos) << notice;
    EXPECT_NE(notice.find("This one is 79 x 24: please enlarge it."), std::string::npos) << notice;
    EXPECT_EQ(notice.find("MAIN MENU"), std::string::npos);

    // Plain letters, Enter and a cursor sequence are all sent, since each must be swallowed, the
    // sequence as a whole.
    send("nq\r\033[B");
    rt::KeyEvent k;
    EXPECT_FALSE(b_->next_key(k, 300)) << "a key while the notice is up: code " << k.code;
    EXPECT_FALSE(b_->next_key(k, 0));

    winsize ws{24, 80, 0, 0};
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
    // The pseudo-terminal is not this process's controlling terminal, so changing its size does
    // not deliver the signal by itself.
    raise(SIGWINCH);
    send("x");   // typed at once: before curses has taken the resize
    ASSERT_TRUE(b_->next_key(k, 2000)) << "keys act again";
    EXPECT_EQ(k.code, 'x');
    // The test makes no second present() call, so the backend must repaint from the screen it was
    // given while the notice was up.
    EXPECT_NE(drain().find("MAIN MENU"), std::string::npos) << "the screen painted again after the resize";
}

}  // namespace
