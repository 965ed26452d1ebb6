// The run time's keyboard, hot keys, clock and error line, on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/overlay/error_line.h"
#include "platform/core/text.h"
#include "platform/term/keys.h"
#include "platform/runtime/runtime.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

using Runtime = Headless;

TEST_F(Runtime, CgetPeeksAtTheWaitingKeyWithoutTakingIt) {
    struct Case { const char* key; int bios; int code; };
    // The bios value holds the scan code in the high byte and the character in the low one: Enter
    // is 7181 = 0x1C0D, scan 0x1C and character 13. F1 has no character, so 15104 = 0x3B00. The
    // value is a signed 16-bit number: Ctrl-PgUp is 0x8400 = 33792, which reads as 33792 - 65536 =
    // -31744.
    const Case cases[] = {{"{F1}", 15104, 28}, {"{Esc}", 283, 27}, {"{Enter}", 7181, 13},
                          {"a", 0x1E61, 'a'}, {"{Ctrl-PgUp}", -31744, 31}};
    for (const Case& c : cases) {
        keys().script(c.key);
        EXPECT_EQ(rt::cget(), c.bios) << c.key;
        // The second peek must give the same key; the 0 after inkey() shows that the read is what
        // takes it.
        EXPECT_EQ(rt::cget(), c.bios) << c.key;
        EXPECT_EQ(rt::inkey(), c.code) << c.key;
        EXPECT_EQ(rt::last_event().bios, c.bios) << c.key;
        EXPECT_EQ(rt::cget(), 0) << c.key;
    }
}

TEST_F(Runtime, CgetKeepsTheKeyForAWaitingRead) {
    keys().script("{Alt-X}q");
    EXPECT_EQ(rt::cget(), 0x2D00);
    // Here 0 means to wait without a limit, not to return at once. The key that cget() moved into
    // the buffer has to be found before the script is read further.
    EXPECT_EQ(rt::inkey_wait(0), 301);
    EXPECT_EQ(rt::wait_key(), 'q');
    EXPECT_EQ(keys().keys_left(), 0u);
}

TEST_F(Runtime, TypeaheadZeroEmptiesTheBuffers) {
    keys().script("xy");
    rt::keyboard("ab");
    // The peek passes over the stuffed "ab" and reports the typed key, so both buffers now hold
    // something for the next call to empty.
    ASSERT_EQ(rt::cget(), 0x2D78);   // 'x' is now in the keyboard buffer
    rt::set_typeahead(0);
    EXPECT_EQ(rt::runtime().set.typeahead, 0);
    EXPECT_TRUE(rt::runtime().queue.empty());
    EXPECT_TRUE(rt::runtime().stuffed.empty());
    EXPECT_EQ(rt::inkey(), 'y');   // keys not yet typed are still to come
    rt::set_typeahead(200);
    EXPECT_EQ(rt::runtime().set.typeahead, 200);
}

TEST_F(Runtime, KeysQueuedByKeyboardComeBeforeTypedOnes) {
    keys().script("t");
    rt::keyboard("ab");
    rt::keyboard(rt::key_named("F2"));
    EXPECT_EQ(rt::wait_key(), 'a');
    EXPECT_EQ(rt::inkey(), 'b');
    // F2 has a negative key code, -1, and it passes through the keyboard() string like the letters
    // do.
    EXPECT_EQ(rt::inkey_wait(0), -1);
    EXPECT_EQ(rt::wait_key(), 't');
}

TEST_F(Runtime, HotKeyRunsInsideTheWaitAndTheWaitGoesOn) {
    std::vector<int> seen;
    rt::set_key(rt::K::F1, [&] {
        // Inside the procedure lastkey() is already the hot key itself, 28. The wait does not
        // return for it: two presses of F1 run the procedure twice, and x ends the wait.
        seen.push_back(rt::lastkey());
        rt::runtime().screen.say(5, 0, "help shown");
    });
    keys().script("{F1*2}x");
    EXPECT_EQ(rt::wait_key(), 'x');
    EXPECT_EQ(seen, (std::vector<int>{28, 28}));
    EXPECT_EQ(at(5, 0, 10), "help shown");
    EXPECT_EQ(rt::lastkey(), 'x');
    rt::clear_key(rt::K::F1);
    EXPECT_FALSE(rt::get_key(rt::K::F1));
    keys().script("{F1}");
    // With its procedure cleared, F1 is an ordinary key again and ends the wait.
    EXPECT_EQ(rt::wait_key(), 28);
}

TEST_F(Runtime, KeyPollsAndReadsRunNoHotKeys) {
    int runs = 0;
    rt::set_key(rt::K::F1, [&] { ++runs; });
    keys().script("{F1*2}");
    // Unlike wait_key(), these two hand the hot key to the caller as a plain code.
    EXPECT_EQ(rt::inkey(), 28);
    EXPECT_EQ(rt::inkey_wait(0), 28);
    EXPECT_EQ(runs, 0);
}

TEST_F(Runtime, AHotKeyPressedInsideItsOwnProcedureIsAnOrdinaryKey) {
    std::vector<int> inner;
    // The outer wait takes the first F1 and starts this procedure. The inner wait gets the second
    // F1 as code 28 instead of starting the procedure again, which would recurse. The outer wait
    // then goes on to z.
    rt::set_key(rt::K::F1, [&] { inner.push_back(rt::wait_key()); });
    keys().script("{F1*2}z");
    EXPECT_EQ(rt::wait_key(), 'z');
    EXPECT_EQ(inner, (std::vector<int>{28}));
}

TEST_F(Runtime, AnEmptyScriptEndsTheWaitInsteadOfHanging) {
    EXPECT_THROW(rt::wait_key(), rt::ScriptExhausted);
    // A wait without a limit can't end once the script is empty, so it throws. The polls below
    // return 0 instead, and the timed waits return 0 after their time has gone by on the clock.
    EXPECT_THROW(rt::inkey_wait(0), rt::ScriptExhausted);
    EXPECT_EQ(rt::inkey(), 0);
    EXPECT_EQ(rt::cget(), 0);
    const double t0 = rt::seconds();
    EXPECT_EQ(rt::wait_key(2.5), 0);
    EXPECT_NEAR(rt::seconds() - t0, 2.5, 0.01);
    EXPECT_EQ(rt::inkey_wait(1), 0);
    // Still measured from t0: 2.5 seconds from the first wait and 1 from the second.
    EXPECT_NEAR(rt::seconds() - t0, 3.5, 0.01);
}

TEST_F(Runtime, TimedWaitReturnsAKeyThatCame) {
    keys().script("k");
    EXPECT_EQ(rt::wait_key(5), 'k');
}

TEST_F(Runtime, DelaysAndTones) {
    const double t0 = rt::seconds();
    rt::delay_ticks(0);
    // Exact equality holds only if a delay of zero leaves the clock untouched.
    EXPECT_EQ(rt::seconds(), t0);
    // There are about 18.2 timer ticks in a second, so this is a delay of one second.
    rt::delay_ticks(18.2);
    EXPECT_NEAR(rt::seconds() - t0, 1.0, 0.01);
    rt::tone(100, 1);
    ASSERT_EQ(keys().tones().size(), 1u);
    EXPECT_EQ(keys().tones()[0].hz, 100);
    EXPECT_EQ(keys().tones()[0].ticks, 1);
    EXPECT_EQ(rt::today(), rt::Date::from_ymd(2026, 12, 23));
    keys().set_clock("09:15:00");
    EXPECT_EQ(rt::clock_time(), "09:15:00");
}

TEST_F(Runtime, InstallResetsTheRunTime) {
    rt::runtime().screen.say(3, 3, "old");
    rt::runtime().screen.set_color("N/W");
    rt::set_key(rt::K::F9, [] {});
    rt::keyboard("abc");
    rt::set_typeahead(7);
    // Taking one key sets lastkey() and leaves "bc" stuffed, so install() has both to reset. It
    // also shows that a typeahead size other than zero keeps the stuffed keys.
    EXPECT_EQ(rt::inkey(), 'a');
    auto b = std::make_unique<rt::HeadlessBackend>();
    // The plain pointer is taken before the move, since b gives up the backend to the run time.
    hb_ = b.get();
    rt::runtime().install(std::move(b));
    EXPECT_EQ(row(3), std::string(80, ' '));
    EXPECT_EQ(attr(3, 3), 0x07);
    EXPECT_TRUE(rt::runtime().hot_keys.empty());
    EXPECT_TRUE(rt::runtime().stuffed.empty());
    EXPECT_EQ(rt::runtime().set.typeahead, 50);
    EXPECT_EQ(rt::lastkey(), 0);
    EXPECT_EQ(&rt::runtime().backend(), hb_);
}

TEST_F(Runtime, WaitsPaintTheScreenFirst) {
    const int before = keys().presents();
    keys().script("a");
    rt::wait_key();
    EXPECT_GT(keys().presents(), before);
}

TEST_F(Runtime, ErrorRetryYesRestoresRowZero) {
    rt::runtime().screen.say(0, 0, "banner line");
    rt::runtime().screen.set_cursor(7, 9);
    // The q is no answer: it sounds one tone and the question stays. The y then accepts, and a
    // capital Y does as well.
    keys().script("qy");
    EXPECT_TRUE(rt::error_retry("Printer not ready"));
    EXPECT_EQ(at(0, 0, 11), "banner line");
    EXPECT_EQ(rt::runtime().screen.row(), 7);
    EXPECT_EQ(rt::runtime().screen.col(), 9);
    ASSERT_EQ(keys().tones().size(), 1u);   // the q
    keys().script("Y");
    EXPECT_TRUE(rt::error_retry("Printer not ready"));
}

TEST_F(Runtime, ErrorRetryNoEndsTheProgram) {
    keys().script("n");
    try {
        rt::error_retry("Cannot open PLAVIK.DBF");
        FAIL() << "N must end the program";
    } catch (const rt::ProgramEnd& e) {
        EXPECT_EQ(e.code, 1);
    }
    // On N the row is not put back, so the message still stands after the program has ended.
    EXPECT_EQ(row(0).substr(0, 35), "Cannot open PLAVIK.DBF Retry? (Y/N)");
}

// The row holds 80 columns: a message too long loses its paths'
// directories first, then its end; " Retry? (Y/N)" is always whole.
TEST_F(Runtime, TheRetryRowIsCutTo80ColumnsKeepingTheQuestion) {
    // The question takes 13 columns, which leaves 67 for the message. A run of 100 x is cut to 64
    // and "...", 67 in all. With two paths the first loses its whole directory before the second
    // is touched, and the second keeps as much of its tail as fits.
    const std::string dir = "/home/someone/with/a/rather/long/data/directory/name/that/goes/on/and/on";
    const struct {
        std::string message, row;
    } cases[] = {
        {"PLAVIK.DBF is in use by another program.", "PLAVIK.DBF is in use by another program. Retry? (Y/N)"},
        {"Cannot open " + dir + "/PLAVIK.DBF: Too many levels of symbolic links",
         "Cannot open ...and/on/PLAVIK.DBF: Too many levels of symbolic links Retry? (Y/N)"},
        {"Cannot open " + dir + "/PLAVIK.DBF: Permission denied",
         "Cannot open ...me/that/goes/on/and/on/PLAVIK.DBF: Permission denied Retry? (Y/N)"},
        {dir + "/PLAVIK.DBT of " + dir + "/PLAVIK.DBF is in use",
         ".../PLAVIK.DBT of .../name/that/goes/on/and/on/PLAVIK.DBF is in use Retry? (Y/N)"},
        {std::string(100, 'x'), std::string(64, 'x') + "... Retry? (Y/N)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::retry_row(c.message), c.row) << c.message;
        EXPECT_LE(rt::retry_row(c.message).size(), 80u) << c.message;
    }
    keys().script("y");
    EXPECT_TRUE(rt::error_retry(cases[1].message));
    keys().script("n");
    EXPECT_THROW(rt::error_retry(cases[1].message), rt::ProgramEnd);
    // The row drawn on the screen must be the one retry_row() gives, here exactly 80 columns.
    EXPECT_EQ(rt::rtrim(row(0)), cases[1].row);
}

TEST_F(Runtime, HotKeysDoNotRunInsideTheErrorLine) {
    int runs = 0;
    rt::set_key(rt::K::F10, [&] { ++runs; });
    // F10 is neither an answer nor a hot key here, so the line goes on waiting for the y.
    keys().script("{F10}y");
    EXPECT_TRUE(rt::error_retry("Printer not ready"));
    EXPECT_EQ(runs, 0);
}

TEST_F(Runtime, FatalErrorShowsTheMessageWaitsAndEnds) {
    keys().script(" ");
    EXPECT_THROW(rt::fatal_error("Table damaged"), rt::ProgramEnd);
    EXPECT_EQ(at(0, 0, 13), "Table damaged");
    // The space was taken from the script, so the message did wait for a key before ending.
    EXPECT_EQ(keys().keys_left(), 0u);
}

TEST_F(Runtime, ProtectedBlockEndsAtBreak) {
    int steps = 0;
    EXPECT_FALSE(rt::protected_block([&] {
        ++steps;
        throw rt::Break{};
    }));
    // The result tells whether the block ran to its end: false after a Break, true here. The Break
    // itself does not reach the caller.
    EXPECT_TRUE(rt::protected_block([&] { ++steps; }));
    EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace plavik::test
