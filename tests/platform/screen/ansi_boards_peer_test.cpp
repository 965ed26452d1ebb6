// Board screens through the console device, compared cell by cell with pyte,
// an independent terminal emulator, fed the same bytes (pyte_screen.py).
// Each stream is also written in pieces of 1, 7 and 150 bytes, so that every
// sequence is split across writes somewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

const std::filesystem::path HERE = std::filesystem::path(PLAVIK_SOURCE_DIR) / "tests/platform/screen";

std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string pyte_dump(const std::filesystem::path& stream) {
    const std::string cmd = "/usr/bin/python3 '" + (HERE / "pyte_screen.py").string() + "' '" + stream.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Our screen in the reference's form; blink is left out, as pyte keeps none.
std::string our_dump() {
    const rt::Screen& s = rt::runtime().screen;
    std::string out;
    char cell[5];
    for (int r = 0; r < rt::ROWS; ++r) {
        for (int c = 0; c < rt::COLS; ++c) {
            std::snprintf(cell, sizeof cell, "%02X%02X", s.at(r, c).ch, s.at(r, c).attr & 0x7F);
            out += cell;
        }
        out += '\n';
    }
    out += std::to_string(s.row()) + " " + std::to_string(s.col()) + "\n";
    return out;
}

// The first cells that differ, as "row,col: ours/pyte".
std::string differences(const std::string& ours, const std::string& theirs) {
    std::istringstream a(ours), b(theirs);
    std::string la, lb, out;
    int shown = 0;
    for (int r = 0; std::getline(a, la) && std::getline(b, lb); ++r) {
        if (la == lb) continue;
        if (r == rt::ROWS) return out + "cursor " + la + " / " + lb + "\n";
        for (size_t c = 0; c + 4 <= la.size() && c + 4 <= lb.size() && shown < 8; c += 4) {
            if (la.compare(c, 4, lb, c, 4) == 0) continue;
            out += std::to_string(r) + "," + std::to_string(c / 4) + ": " + la.substr(c, 4) + "/" + lb.substr(c, 4) + "\n";
            ++shown;
        }
    }
    return out;
}

class AnsiBoards : public Headless {};

TEST_F(AnsiBoards, EveryScreenMatchesPyteCellByCell) {
    std::vector<std::filesystem::path> streams;
    for (const auto& e : std::filesystem::directory_iterator(HERE / "boards"))
        if (e.path().extension() == ".ans") streams.push_back(e.path());
    ASSERT_GE(streams.size(), 6u);
    for (const auto& path : streams) {
        const std::string bytes = slurp(path);
        const std::string want = pyte_dump(path);
        ASSERT_EQ(std::count(want.begin(), want.end(), '\n'), rt::ROWS + 1) << "pyte gave no screen for " << path;
        for (size_t piece : {size_t(1), size_t(7), size_t(150), bytes.size()}) {
            rt::runtime().screen.clear();
            const int h = rt::file_open("CON", rt::FO_WRITE);
            ASSERT_GT(h, 0);
            for (size_t at = 0; at < bytes.size(); at += piece) rt::file_write(h, bytes.substr(at, piece));
            rt::file_close(h);
            const std::string got = our_dump();
            EXPECT_TRUE(got == want) << path.filename() << " in pieces of " << piece << ":\n" << differences(got, want);
        }
    }
}

}  // namespace
}  // namespace plavik::test
