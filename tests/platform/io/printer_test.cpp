// Printer output into a file or a command named by PLAVIK_PRINTER:
// positioning bytes, form feed, appending, and a printer not ready.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/text.h"
#include "platform/core/errors.h"
#include "platform/ui/picture.h"
#include "platform/io/printer.h"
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
        unsetenv("PLAVIK_PRINTER");
        Headless::TearDown();
    }
    static void use(const std::string& device) { setenv("PLAVIK_PRINTER", device.c_str(), 1); }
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
    };
    std::string want;
    for (const Step& s : steps) {
        rt::print_at(s.row, s.col, s.text);
        want += s.bytes;
        EXPECT_EQ(rt::prow(), s.prow) << s.text;
        EXPECT_EQ(rt::pcol(), s.pcol) << s.text;
    }
    EXPECT_EQ(read_file("printer.out"), want) << "each write reaches the stream at once";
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

TEST_F(Printer, DefaultIsPlavikPrnInTheCurrentDirectory) {
    unsetenv("PLAVIK_PRINTER");
    rt::print_at(0, 1, "z");
    rt::printer_close();
    EXPECT_EQ(read_file("PLAVIK.PRN"), " z");
}

TEST_F(Printer, PipeIntoACommand) {
    use("|cat > '" + dir() + "/piped.out'");
    rt::print_at(1, 2, "via cat");
    rt::print_eject();
    rt::printer_close();
    EXPECT_EQ(read_file("piped.out"), "\r\n  via cat\f");
}

TEST_F(Printer, NotReadyAsksRetryAndNEndsTheProgram) {
    use(dir() + "/no/such/dir/printer.out");
    keys().type("x");   // not an answer: a beep
    keys().type("Y");   // tries again, still not ready
    keys().type("N");
    EXPECT_THROW(rt::print_at(0, 0, "lost"), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    EXPECT_EQ(keys().keys_left(), 0u);
    EXPECT_EQ(hb_->tones().size(), 1u);
}

TEST_F(Printer, CommandThatTakesNothingIsNotReady) {
    use("|exit 0");   // a command that reads nothing: the write fails
    keys().type("N");
    std::string big(1 << 20, 'x');   // more than a pipe holds
    EXPECT_THROW(rt::print_out(big), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
}

}  // namespace
}  // namespace plavik::test
