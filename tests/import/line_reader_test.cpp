// The registry line reader: line ends, block boundaries, the end of the
// file, and keys pressed while it reads.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/io/files.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

constexpr size_t BLOCK = 32256;

class LineReader : public Headless {
protected:
    // Every line up to the end of the file (the end itself not included).
    std::vector<std::string> lines_of(const std::string& bytes) {
        write_file("r.txt", bytes);
        const int h = rt::file_open("r.txt");
        EXPECT_GE(h, 0);
        reset_line_reader();
        std::vector<std::string> out;
        for (int guard = 0; guard < 100000; ++guard) {
            std::string l = FREADCR(h);
            if (line_reader().M_EOF) {
                EXPECT_EQ(l, "");
                break;
            }
            out.push_back(l);
        }
        rt::file_close(h);
        return out;
    }
};

TEST_F(LineReader, LineEnds) {
    struct Case { const char* what; std::string bytes; std::vector<std::string> lines; };
    const std::vector<Case> cases = {
        {"CR LF", "ONE\r\nTWO\r\n", {"ONE", "TWO"}},
        {"CR", "ONE\rTWO\r", {"ONE", "TWO"}},
        {"mixed, empty lines", "ONE\r\r\nTWO\r\n\r\n", {"ONE", "", "TWO", ""}},
        {"no end on the last line", "ONE\r\nTWO", {"ONE", "TWO"}},
        {"LF alone is a byte", "ONE\nTWO\r\nTHREE\n", {"ONE\nTWO", "THREE\n"}},
        {"LF after CR LF stays", "ONE\r\n\nTWO\r\n", {"ONE", "\nTWO"}},
        {"LF starting the file stays", "\nONE\r\n", {"\nONE"}},
        {"empty file", "", {}},
        {"binary", std::string("A\0B\r\xff\x1a", 6), {std::string("A\0B", 3), "\xff\x1a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.what;
}

TEST_F(LineReader, CrLfSplitAcrossTwoBlocks) {
    // The CR is the block's last byte, its LF the first byte of the next.
    const std::string first(BLOCK - 1, 'a');
    EXPECT_EQ(lines_of(first + "\r\nNEXT\r\n"), (std::vector<std::string>{first, "NEXT"}));
    // A LF after a CR LF at the boundary is an ordinary byte.
    const std::string shorter(BLOCK - 2, 'b');
    EXPECT_EQ(lines_of(shorter + "\r\n\nNEXT\r\n"), (std::vector<std::string>{shorter, "\nNEXT"}));
    // The CR ends the file's first block and the LF is all of the second.
    EXPECT_EQ(lines_of(first + "\r\n"), (std::vector<std::string>{first}));
    // Lines that straddle the boundary come out whole.
    std::string many;
    std::vector<std::string> expect;
    for (int i = 0; many.size() < 3 * BLOCK; ++i) {
        std::string l(size_t(37 + i % 50), char('A' + i % 26));
        expect.push_back(l);
        many += l + "\r\n";
    }
    EXPECT_EQ(lines_of(many), expect);
}

// Line ends packed tight and spread out, over several blocks: empty lines
// one after another (many line ends in a few bytes), lines of every short
// length, CR alone and CR LF, a LF inside a line, and a last line without
// its end. The lines come out as the file holds them, through FREADCR and
// through the parser's reader alike.
TEST_F(LineReader, EveryLineEndIsFoundInBlocksOfShortLines) {
    std::string bytes;
    std::vector<std::string> expect;
    unsigned seed = 12345;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    while (bytes.size() < 3 * BLOCK + 777) {
        const unsigned kind = next(8);
        std::string line;
        if (kind >= 2) {
            const size_t length = next(kind == 7 ? 90 : 12);
            // Never a LF first: after a CR it would belong to the line end.
            for (size_t i = 0; i < length; ++i) line += "AB \n"[next(i == 0 ? 3 : 4)];
        }
        expect.push_back(line);
        bytes += line + (next(2) ? "\r\n" : "\r");
    }
    expect.push_back("LAST WITHOUT AN END");
    bytes += expect.back();

    EXPECT_EQ(lines_of(bytes), expect);

    const int h = rt::file_open("r.txt");
    reset_line_reader();
    RegistryLines lines(h);
    std::vector<std::string> got;
    for (std::string_view l = lines.next(); !lines.eof(); l = lines.next()) got.emplace_back(l);
    rt::file_close(h);
    EXPECT_EQ(got, expect);
    EXPECT_EQ(line_reader().M_LINE, long(expect.size()) + 1);
}

TEST_F(LineReader, LongLinesEndTheReading) {
    // LF-only line ends: one long line, the whole file when it fits.
    const std::string unix_text = "ONE\nTWO\nTHREE\n";
    EXPECT_EQ(lines_of(unix_text), (std::vector<std::string>{unix_text}));
    // More than a block without a CR: the first block is the line, then the end.
    const std::string huge(BLOCK + 500, 'x');
    const auto got = lines_of(huge + "\r\nAFTER\r\n");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::string(BLOCK, 'x'));
    EXPECT_EQ(line_reader().long_line, 1);
    // A CR LF split at the boundary: the next block is that LF and then a
    // line with no CR in the rest of it. The line fills the block as much
    // as one that starts it, and is told as too long in the same way.
    const std::string first(BLOCK - 1, 'a'), rest(BLOCK - 1, 'y');
    const auto split = lines_of(first + "\r\n" + rest + "MORE\r\nAFTER\r\n");
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[1], rest);
    EXPECT_EQ(line_reader().long_line, 2);
}

TEST_F(LineReader, EndOfFileRepeats) {
    write_file("r.txt", "ONE\r\n");
    const int h = rt::file_open("r.txt");
    reset_line_reader();
    EXPECT_EQ(FREADCR(h), "ONE");
    EXPECT_FALSE(line_reader().M_EOF);
    EXPECT_EQ(line_reader().M_LINE, 1);
    for (long n = 2; n <= 5; ++n) {
        EXPECT_EQ(FREADCR(h), "");
        EXPECT_TRUE(line_reader().M_EOF);
        EXPECT_EQ(line_reader().M_LINE, n);
    }
    rt::file_close(h);
}

// The reader's state belongs to one run: a new run finds no file read,
// the block at its standard size and no header text.
TEST_F(LineReader, ANewRunStartsTheReaderAfresh) {
    write_file("r.txt", "ONE\r\n");
    const int h = rt::file_open("r.txt");
    reset_line_reader();
    line_reader().M_BUFSIZE = 8;
    line_reader().M_TEMPDAT = "01/09/26";
    FREADCR(h);
    FREADCR(h);
    rt::file_close(h);
    ASSERT_TRUE(line_reader().M_EOF);
    reset_globals();
    EXPECT_FALSE(line_reader().M_EOF);
    EXPECT_EQ(line_reader().M_LINE, 0);
    EXPECT_EQ(line_reader().M_BUFSIZE, 32256);
    EXPECT_EQ(line_reader().M_TEMPDAT, "");
    EXPECT_EQ(line_reader().M_BUF1POS, 0u);
}

TEST_F(LineReader, HeldTextNeverPassesTheBlock) {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "LINE " + std::to_string(i) + "\r\n";
    write_file("r.txt", text);
    const int h = rt::file_open("r.txt");
    reset_line_reader();
    while (FREADCR(h), !line_reader().M_EOF) {
        ASSERT_LE(line_reader().M_BUF1.size() - line_reader().M_BUF1POS, BLOCK);
        ASSERT_LE(line_reader().M_BUF0.size(), BLOCK);
    }
    EXPECT_EQ(line_reader().M_LINE, 4001);
    rt::file_close(h);
}

TEST_F(LineReader, FunctionKeysAreSwallowedOtherKeysEndTheProgram) {
    write_file("r.txt", "ONE\r\nTWO\r\nTHREE\r\n");
    const int h = rt::file_open("r.txt");
    reset_line_reader();
    keys().script("{F2}{F10}");
    EXPECT_EQ(FREADCR(h), "ONE");
    EXPECT_EQ(FREADCR(h), "TWO");
    EXPECT_EQ(keys().keys_left(), 0u);
    for (const char* key : {"{F1}", "{Esc}", "a", "{Enter}", "{Up}"}) {
        keys().script(key);
        EXPECT_THROW(FREADCR(h), rt::ProgramEnd) << key;
        EXPECT_TRUE(rt::runtime().screen.cursor_shown()) << key;
        rt::runtime().screen.show_cursor(false);
    }
    rt::file_close(h);
}

}  // namespace
}  // namespace plavik::test
