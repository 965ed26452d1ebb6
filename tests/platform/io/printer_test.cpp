// Printer output into a file or a command the program names:
// positioning bytes, form feed, appending, and a printer not ready.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/core/text.h"
#include "platform/core/errors.h"
#include "platform/ui/picture.h"
#include "platform/io/printer.h"
#include "platform/runtime/runtime.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

class Printer : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        rt::printer_close();
        use(dir() + "/printer.out");
    }
    void TearDown() override {
        rt::printer_close();
        rt::set_printer("");
        Headless::TearDown();
    }
    static void use(const std::string& device) { rt::set_printer(device); }
    // What reaches the process's standard output and error (the terminal,
    // under the program) while `work` runs.
    std::string terminal_output(const std::function<void()>& work) {
        const std::string path = dir() + "/terminal.out";
        const int to = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int out = ::dup(1), err = ::dup(2);
        ::dup2(to, 1);
        ::dup2(to, 2);
        ::close(to);
        try {
            work();
        } catch (...) {
            ::dup2(out, 1);
            ::dup2(err, 2);
            throw;
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::close(out);
        ::close(err);
        return read_file("terminal.out");
    }
    std::string printed() {
        rt::printer_close();
        return read_file("printer.out");
    }
};

TEST_F(Printer, PositionsWithLineEndsAndBlanks) {
    struct Step { int row, col; std::string text; std::string bytes; int prow, pcol; };
    const std::vector<Step> steps = {
        {2, 5, "abc", "\r\n\r\n     abc", 2, 8},
        {2, 10, "d", "  d", 2, 11},              // on along the same row
        {2, 3, "e", "\r   e", 2, 4},             // back along the row: CR first
        {3, 0, "f", "\r\nf", 3, 1},
        {1, 2, "g", "\f\r\n  g", 1, 3},          // a row above: a new page first
        {1, 3, "\xc4\xb3", "\xc4\xb3", 1, 5},    // code page 437 bytes as they are
        {1, 8, "", "   ", 1, 8},                // an empty value: the head moves all the same
    };
    std::string want;
    for (const Step& s : steps) {
        rt::print_at(s.row, s.col, s.text);
        want += s.bytes;
        EXPECT_EQ(rt::prow(), s.prow) << s.text;
        EXPECT_EQ(rt::pcol(), s.pcol) << s.text;
    }
    rt::print_flush();
    EXPECT_EQ(read_file("printer.out"), want) << "every write reaches the stream by the flush";
    EXPECT_EQ(rt::prow(), 1) << "a flush keeps the position";
    EXPECT_EQ(rt::pcol(), 8);
}

TEST_F(Printer, TextBytesAreColumnsWhateverTheyAre) {
    // Line ends, a form feed and high bytes inside a text are sent as they
    // are and never move the rows the layout counts.
    const std::string odd = "a\r\nb\fc\x01\xff";
    rt::print_at(1, 2, odd);
    EXPECT_EQ(rt::prow(), 1);
    EXPECT_EQ(rt::pcol(), 2 + int(odd.size()));
    rt::print_at(2, 0, "next");
    EXPECT_EQ(printed(), "\r\n  " + odd + "\r\nnext");
}

TEST_F(Printer, ManyJobsArriveWholeAndInOrder) {
    // More than the buffer holds, over many small writes.
    std::string want;
    for (int i = 0; i < 20000; ++i) {
        const std::string line = "line " + std::to_string(i);
        rt::print_at(rt::prow() + 1, 3, line);
        want += "\r\n   " + line;
    }
    EXPECT_EQ(printed(), want);
}

TEST_F(Printer, FormFeedEndsTheJob) {
    rt::print_at(1, 0, "page");
    rt::print_eject();
    EXPECT_EQ(read_file("printer.out"), "\r\npage\f") << "no flush needed after a form feed";
}

TEST_F(Printer, FormFeedResetsTheRow) {
    rt::print_at(5, 0, "x");
    rt::print_eject();
    EXPECT_EQ(rt::prow(), 0);
    EXPECT_EQ(rt::pcol(), 0);
    rt::print_at(2, 0, "y");
    EXPECT_EQ(printed(), "\r\n\r\n\r\n\r\n\r\nx\f\r\n\r\ny");
}

TEST_F(Printer, JobsFollowOnFromThePrinterRow) {
    // The way the reports place a job: two rows below the last one printed.
    rt::print_at(rt::prow() + 2, 0, "job 1");
    rt::print_at(rt::prow() + 1, 4, "more");
    rt::print_at(rt::prow() + 2, 0, "job 2");
    EXPECT_EQ(printed(), "\r\n\r\njob 1\r\n    more\r\n\r\njob 2");
}

TEST_F(Printer, PrintOutFollowsTheBytes) {
    rt::print_out("ab\r\ncd");
    EXPECT_EQ(rt::prow(), 1);
    EXPECT_EQ(rt::pcol(), 2);
    rt::print_at(1, 4, "e");
    EXPECT_EQ(printed(), "ab\r\ncd  e");
}

TEST_F(Printer, AppendsToAnExistingFile) {
    write_file("printer.out", "earlier output");
    rt::print_eject();
    EXPECT_EQ(printed(), "earlier output\f");
}

TEST_F(Printer, NoneNamedIsNotReady) {
    use("");
    keys().script("N");
    EXPECT_THROW(
        {
            rt::print_at(1, 0, "no printer");
            rt::print_flush();
        },
        rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    rt::printer_close();
}

TEST_F(Printer, PipeIntoACommand) {
    use("|cat > '" + dir() + "/piped.out'");
    rt::print_at(1, 2, "via cat");
    rt::print_eject();
    rt::printer_close();
    EXPECT_EQ(read_file("piped.out"), "\r\n  via cat\f");
}

// However the job ends, its command is gone once it has: not left behind
// as a process nobody waits for.
TEST_F(Printer, TheCommandIsWaitedForWhenItsJobEnds) {
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the job flushed", [] { rt::print_flush(); }},
        {"a fresh run time", [] { rt::runtime().printer.reset(); }},
    };
    for (const Case& c : cases) {
        std::remove((dir() + "/pid").c_str());
        use("|echo $$ > '" + dir() + "/pid'; cat > '" + dir() + "/piped.out'");
        rt::print_at(0, 0, "job");
        c.end();
        const pid_t pid = std::atoi(read_file("pid").c_str());
        ASSERT_GT(pid, 0) << c.what;
        errno = 0;
        EXPECT_EQ(::kill(pid, 0), -1) << c.what << ": the command's shell is still there";
        EXPECT_EQ(errno, ESRCH) << c.what;
    }
}

TEST_F(Printer, EachFlushIsOneRunOfTheCommand) {
    // The command runs once per job and appends; the row goes on across jobs.
    use("|cat >> '" + dir() + "/piped.out'; echo run >> '" + dir() + "/runs'");
    rt::print_at(2, 0, "one");
    rt::print_flush();
    EXPECT_EQ(read_file("runs"), "run\n");
    rt::print_at(rt::prow() + 2, 0, "two");
    rt::print_flush();
    EXPECT_EQ(read_file("runs"), "run\nrun\n");
    EXPECT_EQ(read_file("piped.out"), "\r\n\r\none\r\n\r\ntwo");
}

TEST_F(Printer, FailingCommandIsNotReadyAndRetryResendsTheJob) {
    // The command fails the first time; Y runs it again with the whole job.
    const std::string flag = dir() + "/failed-once";
    use("|if [ -e '" + flag + "' ]; then cat > '" + dir() + "/piped.out'; else cat > /dev/null; touch '" +
        flag + "'; exit 3; fi");
    keys().script("Y");
    rt::print_at(1, 0, "first");
    rt::print_at(2, 0, "second");
    rt::print_flush();
    EXPECT_EQ(keys().keys_left(), 0u) << "asked once";
    EXPECT_EQ(read_file("piped.out"), "\r\nfirst\r\nsecond");
    EXPECT_EQ(rt::rtrim(row(0)), "") << "row 0 put back";
}

TEST_F(Printer, CommandThatEndsAtOnceIsNotReady) {
    // However small the job, and whether or not the command had ended
    // before the job was written.
    for (const char* cmd : {"|true", "|exit 0", "|head -c 3 > /dev/null", "|no-such-printer-command"}) {
        use(cmd);
        keys().script("N");
        rt::print_at(1, 0, "a short job");
        EXPECT_THROW(rt::print_flush(), rt::ProgramEnd) << cmd;
        EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)") << cmd;
        EXPECT_EQ(keys().keys_left(), 0u) << cmd;
        rt::printer_close();
    }
}

TEST_F(Printer, TheCommandNeverWritesOnTheTerminal) {
    // Whatever the command or its shell says (lp's request id, a complaint,
    // the shell's "Killed") would land among the screen's cells.
    struct Case { const char* command; bool ready; };
    const Case cases[] = {
        {"|echo request id is lp-1; cat > /dev/null", true},
        {"|echo out of paper >&2; cat > /dev/null", true},
        {"|sh -c 'kill -9 $$'", false},
    };
    for (const Case& c : cases) {
        use(c.command);
        if (!c.ready) keys().script("N");
        const std::string said = terminal_output([&] {
            rt::print_at(1, 0, "a job");
            try {
                rt::print_flush();
            } catch (const rt::ProgramEnd&) {
                EXPECT_FALSE(c.ready) << c.command;
            }
            rt::printer_close();
        });
        EXPECT_EQ(said, "") << c.command;
        EXPECT_EQ(rt::rtrim(row(0)), c.ready ? "" : "Printer not ready Retry? (Y/N)") << c.command;
    }
}

TEST_F(Printer, ACommandTheShellCannotReadIsNotReadyAndSaysNothing) {
    // "|" with nothing after it, or a command that is not sh: row 0 says
    // it, nothing reaches the terminal; quotes in a good command still work.
    struct Case { std::string command, row0; };
    const std::vector<Case> cases = {
        {"|", "Printer not ready: no command after \"|\" Retry? (Y/N)"},
        {"|   ", "Printer not ready: no command after \"|\" Retry? (Y/N)"},
        {"|(", "Printer not ready Retry? (Y/N)"},
        {"|cat > '" + dir() + "/a b' ) ;", "Printer not ready Retry? (Y/N)"},
        {"|fi", "Printer not ready Retry? (Y/N)"},
        {"|echo \"it's\" > '" + dir() + "/quoted'; cat > /dev/null # a comment", ""},
    };
    for (const Case& c : cases) {
        use(c.command);
        if (!c.row0.empty()) keys().script("N");
        const std::string said = terminal_output([&] {
            try {
                rt::print_at(1, 0, "a job");
                rt::print_flush();
            } catch (const rt::ProgramEnd&) {
                EXPECT_NE(c.row0, "") << c.command;
            }
            rt::printer_close();
        });
        EXPECT_EQ(said, "") << c.command;
        EXPECT_EQ(rt::rtrim(row(0)), c.row0) << c.command;
        EXPECT_EQ(keys().keys_left(), 0u) << c.command;
        rt::runtime().screen.clear();
    }
    EXPECT_EQ(read_file("quoted"), "it's\n");
}

TEST_F(Printer, CommandThatReadsEverythingPrints) {
    use("|wc -c > '" + dir() + "/count'");
    const std::string big(300000, 'x');
    rt::print_out(big);
    rt::print_flush();
    EXPECT_EQ(std::stol(read_file("count")), 300000);
}

TEST_F(Printer, FullDiskIsNotReady) {
    use("/dev/full");
    keys().script("N");
    rt::print_at(1, 0, "nowhere to go");
    EXPECT_THROW(rt::print_flush(), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    rt::printer_close();   // nothing left to send: no second question
}

TEST_F(Printer, DirectoryIsNotReady) {
    use(dir());
    keys().script("N");
    EXPECT_THROW(rt::print_at(0, 0, "x"), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
}

TEST_F(Printer, AFifoNothingReadsIsNotReadyAndOneReadPrints) {
    const std::string fifo = dir() + "/printer.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    use(fifo);
    keys().script("N");
    alarm(10);   // a wait in open() ends the test program instead of hanging it
    EXPECT_THROW(rt::print_at(0, 0, "x"), rt::ProgramEnd);
    alarm(0);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    rt::printer_close();
    // With a reader the bytes go through, every one of them, more than
    // the FIFO holds at once.
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(in, 0);
    ::fcntl(in, F_SETFL, 0);
    const int held = ::open(fifo.c_str(), O_WRONLY);   // no end of file before the printer's bytes
    ASSERT_GE(held, 0);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(in, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    });
    const std::string big(200000, 'y');
    rt::print_out(big);
    rt::printer_close();
    ::close(held);
    reader.join();
    ::close(in);
    EXPECT_EQ(got, big);
}

TEST_F(Printer, NotReadyAsksRetryAndNEndsTheProgram) {
    use(dir() + "/no/such/dir/printer.out");
    // x is not an answer: a beep; Y tries again, still not ready; N ends.
    keys().script("xYN");
    EXPECT_THROW(rt::print_at(0, 0, "lost"), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    EXPECT_EQ(keys().keys_left(), 0u);
    EXPECT_EQ(hb_->tones().size(), 1u);
}

// Each Y starts the command again: it leaves a line each time it starts
// and reads nothing, so it is never ready, and N after two retries ends.
TEST_F(Printer, EachRetryStartsTheCommandAgain) {
    use("|echo started >> '" + dir() + "/starts'");
    keys().script("YYN");
    rt::print_at(0, 0, "lost");
    EXPECT_THROW(rt::print_flush(), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    EXPECT_EQ(keys().keys_left(), 0u);
    EXPECT_EQ(read_file("starts"), "started\nstarted\nstarted\n");
}

TEST_F(Printer, CommandThatTakesNothingIsNotReady) {
    use("|exit 0");   // a command that reads nothing: the write fails
    keys().script("N");
    std::string big(1 << 20, 'x');   // more than a pipe holds
    EXPECT_THROW(rt::print_out(big), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
}

}  // namespace
}  // namespace plavik::test
