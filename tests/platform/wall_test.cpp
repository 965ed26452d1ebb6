// The wall around the run time: nothing under src/platform reaches into the
// program, and nothing outside it reaches the operating system, the terminal
// library or the telnet library except through the run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one #include line names: its text between the quotes or the angle
// brackets, and which of the two it used. Empty for other lines.
struct Include {
    std::string name;
    bool angle = false;
};

Include parse_include(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos) return {};
    const char open = line[i];
    const char close = open == '<' ? '>' : open == '"' ? '"' : 0;
    if (!close) return {};
    const size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return {};
    return {line.substr(i + 1, end - i - 1), open == '<'};
}

// Inside the run time: its own headers and system headers only.
bool allowed_inside(const Include& inc) { return inc.angle || inc.name.rfind("platform/", 0) == 0; }

// Outside it: the C++ standard library by angle brackets (no ".h", no
// directory: POSIX, ncurses and libtelnet headers all have one or the other).
bool allowed_outside(const Include& inc) {
    if (!inc.angle) return true;
    return inc.name.find('/') == std::string::npos &&
           !(inc.name.size() > 2 && inc.name.compare(inc.name.size() - 2, 2, ".h") == 0);
}

struct Breach {
    std::string file;
    int line;
    std::string text;
};

std::vector<Breach> breaches(const fs::path& src) {
    std::vector<Breach> out;
    const fs::path platform = src / "platform";
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string rel = fs::relative(e.path(), src).string();
        const bool inside = rel.rfind("platform/", 0) == 0;
        std::ifstream in(e.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            const Include inc = parse_include(line);
            if (inc.name.empty()) continue;
            if (inside ? !allowed_inside(inc) : !allowed_outside(inc)) out.push_back({rel, n, line});
        }
    }
    return out;
}

TEST(Wall, TheRulesTellTheHeadersApart) {
    struct Case {
        const char* line;
        bool inside_ok, outside_ok;
    };
    const Case cases[] = {
        {"#include \"platform/core/runtime.h\"", true, true},
        {"#include \"app/globals.h\"", false, true},
        {"#include \"import/registry.h\"", false, true},
        {"#include <string>", true, true},
        {"#include <unistd.h>", true, false},
        {"#include <sys/stat.h>", true, false},
        {"#include <ncursesw/curses.h>", true, false},
        {"#include <curses.h>", true, false},
        {"#include <libtelnet.h>", true, false},
        {"  #  include <termios.h>", true, false},
    };
    for (const Case& c : cases) {
        const Include inc = parse_include(c.line);
        ASSERT_FALSE(inc.name.empty()) << c.line;
        EXPECT_EQ(allowed_inside(inc), c.inside_ok) << c.line;
        EXPECT_EQ(allowed_outside(inc), c.outside_ok) << c.line;
    }
    EXPECT_TRUE(parse_include("// #include <unistd.h> in a comment").name.empty());
}

TEST(Wall, TheSourceTreeKeepsIt) {
    const fs::path src = fs::path(PLAVIK_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "platform"));
    std::string report;
    for (const Breach& b : breaches(src)) report += b.file + ":" + std::to_string(b.line) + ": " + b.text + "\n";
    EXPECT_EQ(report, "") << "headers across the run time's wall";
}

}  // namespace
