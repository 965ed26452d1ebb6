// The wall around the run time: nothing under src/platform reaches into the
// program, and nothing outside it reaches the operating system, the terminal
// library or the telnet library except through the run time. And the
// program's layers: the base and the data files below every subsystem, the
// subsystems above them, none two including each other, and the start-up,
// the main menu and the command-line forms on top, included by nothing
// below them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
// directory: POSIX, ncurses and libtelnet headers all have one or the other),
// and the JSON library, which reaches nothing of the system.
bool allowed_outside(const Include& inc) {
    if (!inc.angle) return true;
    if (inc.name == "nlohmann/json.hpp") return true;
    return inc.name.find('/') == std::string::npos &&
           !(inc.name.size() > 2 && inc.name.compare(inc.name.size() - 2, 2, ".h") == 0);
}

struct Breach {
    std::string file;
    int line;
    std::string text;
};

// Calls f(file, line number, line, include) for every #include of the
// sources under src (file relative to src).
template <class F>
void each_include(const fs::path& src, F&& f) {
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string rel = fs::relative(e.path(), src).string();
        std::ifstream in(e.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            const Include inc = parse_include(line);
            if (!inc.name.empty()) f(rel, n, line, inc);
        }
    }
}

std::vector<Breach> breaches(const fs::path& src) {
    std::vector<Breach> out;
    each_include(src, [&](const std::string& rel, int n, const std::string& line, const Include& inc) {
        const bool inside = rel.rfind("platform/", 0) == 0;
        if (inside ? !allowed_inside(inc) : !allowed_outside(inc)) out.push_back({rel, n, line});
    });
    return out;
}

// --- the program's layers ---------------------------------------------------

enum class Level { Outside, Base, Subsystem, Top };

struct Layer {
    Level level = Level::Outside;
    std::string name;   // the subsystem's name
};

// The layer of a program file, by its path under src/.
Layer layer_of(const std::string& rel) {
    const size_t slash = rel.find('/');
    if (slash == std::string::npos) return {};
    const std::string folder = rel.substr(0, slash);
    const std::string stem = fs::path(rel).stem().string();
    if (folder == "data") return {Level::Base, folder};
    if (folder == "cli") return {Level::Top, folder};
    if (folder == "app") {
        static const std::set<std::string> base = {"globals", "constants", "message_line", "shared", "retry",
                                                   "keyhelpers"};
        static const std::set<std::string> top = {"startup", "mainmenu", "main"};
        if (base.count(stem)) return {Level::Base, "app"};
        if (top.count(stem)) return {Level::Top, "app"};
        return {Level::Subsystem, stem};   // the help viewer
    }
    static const std::set<std::string> subsystems = {"import", "browse", "subset", "print", "comm"};
    if (subsystems.count(folder)) return {Level::Subsystem, folder};
    return {};
}

// What is wrong with `from` including `to` ("" when nothing is); an include
// between two subsystems is fine here and checked for its way back below.
std::string layer_breach(const Layer& from, const Layer& to) {
    if (from.level == Level::Outside || to.level == Level::Outside) return "";
    if (to.level == Level::Top && from.level != Level::Top) return "includes the start-up or the main menu";
    if (from.level == Level::Base && to.level == Level::Subsystem) return "the base includes a subsystem";
    return "";
}

// Pairs of subsystems each of which includes the other: "a <-> b".
std::vector<std::string> mutual(const std::map<std::string, std::set<std::string>>& uses) {
    std::vector<std::string> out;
    for (const auto& [a, targets] : uses)
        for (const std::string& b : targets) {
            const auto back = uses.find(b);
            if (a < b && back != uses.end() && back->second.count(a)) out.push_back(a + " <-> " + b);
        }
    return out;
}

struct LayerReport {
    std::vector<Breach> breaches;
    std::map<std::string, std::set<std::string>> uses;   // subsystem -> the subsystems it includes
};

LayerReport layers(const fs::path& src) {
    LayerReport out;
    each_include(src, [&](const std::string& rel, int n, const std::string& line, const Include& inc) {
        if (inc.angle) return;
        const Layer from = layer_of(rel), to = layer_of(inc.name);
        const std::string why = layer_breach(from, to);
        if (!why.empty()) out.breaches.push_back({rel, n, line + "  (" + why + ")"});
        if (from.level == Level::Subsystem && to.level == Level::Subsystem && from.name != to.name)
            out.uses[from.name].insert(to.name);
    });
    return out;
}

TEST(Layers, TheRulesTellTheLayersApart) {
    struct Case {
        const char* from;
        const char* to;
        bool ok;
    };
    const Case cases[] = {
        {"browse/view.cpp", "app/globals.h", true},
        {"browse/view.cpp", "data/jobs_table.h", true},
        {"browse/view.cpp", "print/print.h", true},
        {"comm/modem.cpp", "app/message_line.h", true},
        {"data/jobs_table.cpp", "app/retry.h", true},
        {"app/mainmenu.cpp", "subset/subset_menu.h", true},
        {"app/startup.cpp", "app/help.h", true},
        {"app/help.cpp", "data/tables.h", true},
        {"subset/editor.cpp", "platform/platform.h", true},
        {"browse/view.cpp", "app/startup.h", false},
        {"import/newjob.cpp", "app/startup.h", false},
        {"app/help.cpp", "app/startup.h", false},
        {"app/globals.h", "app/startup.h", false},
        {"data/tables.cpp", "subset/criterion.h", false},
        {"app/message_line.cpp", "browse/browse.h", false},
        {"app/keyhelpers.cpp", "app/help.h", false},
        {"cli/import_command.cpp", "import/newjob.h", true},
        {"cli/export_command.cpp", "subset/subset_files.h", true},
        {"app/main.cpp", "cli/commands.h", true},
        {"subset/subset_files.cpp", "cli/commands.h", false},
        {"data/tables.cpp", "cli/options.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer_breach(layer_of(c.from), layer_of(c.to)).empty(), c.ok) << c.from << " -> " << c.to;

    const std::map<std::string, std::set<std::string>> one_way = {{"browse", {"print"}}, {"import", {"subset"}}};
    EXPECT_TRUE(mutual(one_way).empty());
    const std::map<std::string, std::set<std::string>> both = {{"browse", {"print"}}, {"print", {"browse", "comm"}}};
    EXPECT_EQ(mutual(both), std::vector<std::string>{"browse <-> print"});
}

TEST(Layers, TheSourceTreeKeepsThem) {
    const fs::path src = fs::path(PLAVIK_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "app"));
    const LayerReport r = layers(src);
    std::string report;
    for (const Breach& b : r.breaches) report += b.file + ":" + std::to_string(b.line) + ": " + b.text + "\n";
    for (const std::string& m : mutual(r.uses)) report += "subsystems that include each other: " + m + "\n";
    EXPECT_EQ(report, "") << "includes across the program's layers";
    EXPECT_FALSE(r.uses.empty()) << "no include between subsystems found: the check reads nothing";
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
        {"#include <nlohmann/json.hpp>", true, true},
        {"#include <nlohmann/detail/meta.hpp>", true, false},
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

namespace {

// The run time names none of the program's files or settings: the program
// hands it the printer and the COM devices.
TEST(Wall, TheRunTimeNamesNoProgramFileOrVariable) {
    const fs::path platform = fs::path(PLAVIK_SOURCE_DIR) / "src" / "platform";
    const char* const names[] = {"PLAVIK_PRINTER", "PLAVIK.PRN", "PLAVIK_COM", "PLAVIK.DBF", "PLAVIK.INI", "PLVHLP"};
    std::string report;
    for (const auto& e : fs::recursive_directory_iterator(platform)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            for (const char* name : names)
                if (line.find(name) != std::string::npos)
                    report += fs::relative(e.path(), platform).string() + ":" + std::to_string(n) + ": " + line + "\n";
    }
    EXPECT_EQ(report, "");
}

}  // namespace
