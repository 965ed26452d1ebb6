// The wall around the run time: nothing under src/platform reaches into the
// program, and nothing outside it reaches the operating system, the terminal
// library or the telnet library except through the run time. And the
// program's layers: the base and the data files below every subsystem, the
// subsystems above them, no include cycle between the program's parts, and
// the start-up, main menu and command line on top, included by nothing
// below them. And the run time's floors: each folder of it includes only
// from the floors it stands on, as CMakeLists.txt links them. Every folder
// under src/ has its layer in one table (tree_rules), which names nothing
// the tree does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using plavik::test::TempDirTest;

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
    if (inc.name == "nlohmann/json.hpp") return true;   // the JSON library, which reaches nothing of the system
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

enum class Level { Unknown, RunTime, Base, Subsystem, Top };

// Every folder under src/ and its layer, one line a folder: a new folder
// gets its line here, and a folder or file that has none fails the test.
// Each folder of the program is one part of it under the folder's name, as
// the cycles are told. Each folder of the run time is a floor: it names the
// floors it stands on, and includes only from them and from what they stand
// on (CMakeLists.txt links its library to the same floors).
struct FolderRule {
    std::string folder;   // its path under src/
    Level level;
    std::vector<std::string> on = {};   // a floor of the run time: the floors right under it
};

struct Rules {
    std::vector<FolderRule> folders;
};

const Rules& tree_rules() {
    static const Rules rules = {
        {
            // The run time, from its top: platform.h, the program's way in,
            // and install(), which knows every service.
            {"platform", Level::RunTime, {"platform/table", "platform/serial", "platform/ui"}},
            {"platform/table", Level::RunTime, {"platform/expr"}},
            {"platform/serial", Level::RunTime, {"platform/io"}},
            {"platform/ui", Level::RunTime, {"platform/overlay"}},
            {"platform/expr", Level::RunTime, {"platform/io"}},
            // Files, the console device and output, printer, shell, commands.
            {"platform/io", Level::RunTime, {"platform/overlay"}},
            // What draws over the screen and puts it back.
            {"platform/overlay", Level::RunTime, {"platform/runtime"}},
            // The hub: the screen, the backend, the keyboard, the services' state.
            {"platform/runtime", Level::RunTime, {"platform/term"}},
            {"platform/term", Level::RunTime, {"platform/screen", "platform/os"}},
            {"platform/screen", Level::RunTime, {"platform/core"}},   // the virtual screen
            {"platform/core", Level::RunTime},   // dates, texts, values, ending the program
            // The seam to the operating system: descriptors, processes, the clock.
            {"platform/os", Level::RunTime},
            {"base", Level::Base},   // globals, constants, message line, key helpers, retry
            {"data", Level::Base},
            {"import", Level::Subsystem},
            {"browse", Level::Subsystem},
            {"subset", Level::Subsystem},
            {"print", Level::Subsystem},
            {"comm", Level::Subsystem},
            {"help", Level::Subsystem},   // the help viewer
            {"app", Level::Top},   // main, the start-up, the main menu
            {"cli", Level::Top},   // the command line's forms, beside the start-up
        },
    };
    return rules;
}

struct Layer {
    Level level = Level::Unknown;
    std::string name;   // the unit: the folder's name ("base", "data", "browse", "app", "platform/io")
};

// The layer of a file, by its path under src/: Unknown for a folder that
// the rules do not name.
Layer layer_of(const std::string& rel, const Rules& rules = tree_rules()) {
    const std::string folder = fs::path(rel).parent_path().string();
    for (const FolderRule& f : rules.folders)
        if (f.folder == folder) return {f.level, f.folder};
    return {};
}

// The floors a floor of the run time stands on, right under it or further
// down; a floor that the table names twice on the way is taken once.
std::set<std::string> under(const std::string& floor, const Rules& rules) {
    std::set<std::string> out;
    std::vector<std::string> todo = {floor};
    while (!todo.empty()) {
        const std::string f = todo.back();
        todo.pop_back();
        for (const FolderRule& r : rules.folders)
            if (r.folder == f)
                for (const std::string& below : r.on)
                    if (out.insert(below).second) todo.push_back(below);
    }
    return out;
}

bool in_program(Level l) { return l == Level::Base || l == Level::Subsystem || l == Level::Top; }

// What is wrong with `from` including `to` ("" when nothing is); an include
// between two subsystems is fine here and checked for its way back below.
std::string layer_breach(const Layer& from, const Layer& to, const Rules& rules = tree_rules()) {
    if (from.level == Level::RunTime && to.level == Level::RunTime && from.name != to.name &&
        !under(from.name, rules).count(to.name))
        return "the run time's " + from.name + " does not stand on " + to.name;
    if (!in_program(from.level) || !in_program(to.level)) return "";
    if (to.level == Level::Top && from.level != Level::Top) return "includes the start-up or the main menu";
    if (from.level == Level::Base && to.level == Level::Subsystem) return "the base includes a subsystem";
    return "";
}

using Graph = std::map<std::string, std::set<std::string>>;   // unit -> the units it includes

// Include cycles between units, of any length: at least one through every
// set of units that reach each other, each told once as "a -> b -> c -> a",
// begun at its least name.
std::vector<std::string> cycles(const Graph& uses) {
    std::set<std::vector<std::string>> found;
    std::map<std::string, int> state;   // 0 not seen, 1 on the path, 2 done
    std::vector<std::string> path;
    const auto visit = [&](const auto& self, const std::string& unit) -> void {
        state[unit] = 1;
        path.push_back(unit);
        const auto out = uses.find(unit);
        if (out != uses.end())
            for (const std::string& next : out->second) {
                if (state[next] == 1) {
                    std::vector<std::string> loop(std::find(path.begin(), path.end(), next), path.end());
                    std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()), loop.end());
                    found.insert(loop);
                } else if (state[next] == 0) {
                    self(self, next);
                }
            }
        path.pop_back();
        state[unit] = 2;
    };
    for (const auto& entry : uses)
        if (state[entry.first] == 0) visit(visit, entry.first);
    std::vector<std::string> out;
    for (const std::vector<std::string>& loop : found) {
        std::string text;
        for (const std::string& unit : loop) text += unit + " -> ";
        out.push_back(text + loop.front());
    }
    return out;
}

struct LayerReport {
    std::vector<Breach> breaches;
    std::vector<std::string> strangers;   // files in a folder the rules do not name
    std::vector<std::string> missing;     // what the rules name and the tree does not have
    Graph uses;
    int between_subsystems = 0;   // includes from one subsystem into another
    int between_floors = 0;       // includes from one floor of the run time into another
};

LayerReport layers(const fs::path& src, const Rules& rules = tree_rules()) {
    LayerReport out;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), src).string();
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h") out.strangers.push_back(rel + ": not a source file");
        else if (layer_of(rel, rules).level == Level::Unknown)
            out.strangers.push_back(rel + ": a folder or file the wall test's table does not name");
    }
    for (const FolderRule& f : rules.folders) {
        if (!fs::is_directory(src / f.folder)) out.missing.push_back(f.folder + "/: no such folder");
        for (const std::string& below : f.on)
            if (layer_of(below + "/x.h", rules).level != Level::RunTime)
                out.missing.push_back(f.folder + " stands on " + below + ", not a floor of the run time");
    }
    each_include(src, [&](const std::string& rel, int n, const std::string& line, const Include& inc) {
        if (inc.angle) return;
        const Layer from = layer_of(rel, rules), to = layer_of(inc.name, rules);
        const std::string why = layer_breach(from, to, rules);
        if (!why.empty()) out.breaches.push_back({rel, n, line + "  (" + why + ")"});
        const bool floors = from.level == Level::RunTime && to.level == Level::RunTime;
        if (!(floors || (in_program(from.level) && in_program(to.level))) || from.name == to.name) return;
        out.uses[from.name].insert(to.name);
        if (from.level == Level::Subsystem && to.level == Level::Subsystem) ++out.between_subsystems;
        if (floors) ++out.between_floors;
    });
    std::sort(out.strangers.begin(), out.strangers.end());
    return out;
}

// Everything wrong with the layers of the tree at src, a line each.
std::string layer_problems(const fs::path& src, const Rules& rules = tree_rules()) {
    const LayerReport r = layers(src, rules);
    std::string report;
    for (const Breach& b : r.breaches) report += b.file + ":" + std::to_string(b.line) + ": " + b.text + "\n";
    for (const std::string& c : cycles(r.uses)) report += "an include cycle: " + c + "\n";
    for (const std::string& s : r.strangers) report += s + "\n";
    for (const std::string& m : r.missing) report += "named in the wall test's table: " + m + "\n";
    return report;
}

TEST(Layers, TheRulesTellTheLayersApart) {
    struct Case {
        const char* from;
        const char* to;
        bool ok;
    };
    const Case cases[] = {
        {"browse/view.cpp", "base/globals.h", true},
        {"browse/view.cpp", "data/jobs_table.h", true},
        {"browse/view.cpp", "print/print.h", true},
        {"comm/modem.cpp", "base/message_line.h", true},
        {"data/jobs_table.cpp", "base/retry.h", true},
        {"app/mainmenu.cpp", "subset/subset_menu.h", true},
        {"app/startup.cpp", "help/help.h", true},
        {"help/help.cpp", "data/tables.h", true},
        {"subset/editor.cpp", "platform/platform.h", true},
        {"browse/view.cpp", "app/startup.h", false},
        {"import/newjob.cpp", "app/startup.h", false},
        {"help/help.cpp", "app/startup.h", false},
        {"base/globals.h", "app/startup.h", false},
        {"data/tables.cpp", "subset/criterion.h", false},
        {"base/message_line.cpp", "browse/browse.h", false},
        {"base/keyhelpers.cpp", "help/help.h", false},
        {"cli/import_command.cpp", "import/newjob.h", true},
        {"cli/export_command.cpp", "subset/subset_files.h", true},
        {"app/main.cpp", "cli/commands.h", true},
        {"subset/subset_files.cpp", "cli/commands.h", false},
        {"data/tables.cpp", "cli/options.h", false},
        // The run time's floors.
        {"platform/ui/menu.cpp", "platform/overlay/held_region.h", true},
        {"platform/ui/menu.cpp", "platform/runtime/runtime.h", true},
        {"platform/ui/menu.cpp", "platform/core/text.h", true},
        {"platform/table/table.cpp", "platform/io/files.h", true},
        {"platform/io/files.cpp", "platform/io/ansi.h", true},
        {"platform/platform.h", "platform/ui/menu.h", true},
        {"platform/install.cpp", "platform/table/workareas.h", true},
        {"platform/runtime/runtime.h", "platform/table/workareas.h", false},
        {"platform/core/errors.cpp", "platform/runtime/runtime.h", false},
        {"platform/screen/screen.cpp", "platform/term/keys.h", false},
        {"platform/io/files.cpp", "platform/expr/expr.h", false},
        {"platform/serial/port.cpp", "platform/table/table.h", false},
        {"platform/ui/menu.cpp", "platform/platform.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer_breach(layer_of(c.from), layer_of(c.to)).empty(), c.ok) << c.from << " -> " << c.to;

    const Graph one_way = {{"browse", {"print"}}, {"import", {"subset"}}};
    EXPECT_TRUE(cycles(one_way).empty());
    const Graph both = {{"browse", {"print"}}, {"print", {"browse", "comm"}}};
    EXPECT_EQ(cycles(both), std::vector<std::string>{"browse -> print -> browse"});
}

TEST(Layers, ACycleOfAnyLengthIsFound) {
    struct Case {
        const char* what;
        Graph uses;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"a diamond runs one way", {{"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}}}, {}},
        {"three", {{"import", {"subset"}}, {"subset", {"print"}}, {"print", {"import"}}},
         {"import -> subset -> print -> import"}},
        {"four, entered from outside it",
         {{"app top", {"comm"}}, {"comm", {"print"}}, {"print", {"subset"}}, {"subset", {"browse"}},
          {"browse", {"comm"}}},
         {"browse -> comm -> print -> subset -> browse"}},
        {"two apart", {{"a", {"b"}}, {"b", {"a"}}, {"c", {"d"}}, {"d", {"e"}}, {"e", {"c"}}},
         {"a -> b -> a", "c -> d -> e -> c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cycles(c.uses), c.want) << c.what;
}

// A tree of the empty folders that the rules name, made in a temporary
// directory; each test breaks it once.
class LayerTree : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        src_ = fs::path(dir_) / "src";
        for (const FolderRule& f : tree_rules().folders) fs::create_directories(src_ / f.folder);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((src_ / rel).parent_path());
        std::ofstream(src_ / rel) << text;
    }
    fs::path src_;
};

TEST_F(LayerTree, TheUnbrokenTreePasses) {
    write("import/a.cpp", "#include \"subset/b.h\"\n#include \"base/globals.h\"\n");
    write("app/startup.cpp", "#include \"import/a.h\"\n");
    write("platform/ui/menu.cpp", "#include \"platform/overlay/held_region.h\"\n#include \"platform/core/text.h\"\n");
    write("platform/install.cpp", "#include \"platform/table/workareas.h\"\n");
    EXPECT_EQ(layer_problems(src_), "");
}

// The hub that includes a service above it, and that service including the
// hub back: the floor it does not stand on, and the cycle.
TEST_F(LayerTree, AFloorIncludingWhatItDoesNotStandOnFails) {
    write("platform/runtime/runtime.h", "#include \"platform/table/workareas.h\"\n");
    EXPECT_EQ(layer_problems(src_),
              "platform/runtime/runtime.h:1: #include \"platform/table/workareas.h\"  "
              "(the run time's platform/runtime does not stand on platform/table)\n");
    write("platform/table/workareas.cpp", "#include \"platform/io/files.h\"\n");
    write("platform/io/files.cpp", "#include \"platform/runtime/runtime.h\"\n");
    EXPECT_EQ(layer_problems(src_),
              "platform/runtime/runtime.h:1: #include \"platform/table/workareas.h\"  "
              "(the run time's platform/runtime does not stand on platform/table)\n"
              "an include cycle: platform/io -> platform/runtime -> platform/table -> platform/io\n");
}

TEST_F(LayerTree, AnIncludeCycleThroughThreeSubsystemsFails) {
    write("import/a.cpp", "#include \"subset/b.h\"\n");
    write("subset/b.h", "#include \"print/c.h\"\n");
    write("print/c.h", "#include \"import/a.h\"\n");
    EXPECT_EQ(layer_problems(src_), "an include cycle: import -> subset -> print -> import\n");
}

TEST_F(LayerTree, AFolderOrFileTheTableDoesNotNameFails) {
    struct Case {
        const char* file;
        const char* includes;   // a folder under the top is not the top
    };
    const Case cases[] = {
        {"app/menus/reports.cpp", "#include \"browse/browse.h\"\n"},
        {"widgets/gauge.cpp", ""},
        {"comm/lines/line.h", ""},
        {"platform/dos/int21.cpp", ""},
        {"loose.cpp", ""},
        {"app/NOTES.txt", ""},
    };
    for (const Case& c : cases) {
        write(c.file, c.includes);
        const std::string why = fs::path(c.file).extension() == ".txt" ? "not a source file"
                                                                       : "a folder or file the wall test's table does not name";
        EXPECT_EQ(layer_problems(src_), std::string(c.file) + ": " + why + "\n") << c.file;
        fs::remove(src_ / c.file);
    }
}

TEST_F(LayerTree, ATableNamingWhatIsNotThereFails) {
    Rules rules = tree_rules();
    rules.folders.push_back({"report", Level::Subsystem});
    EXPECT_EQ(layer_problems(src_, rules),
              "named in the wall test's table: report/: no such folder\n");
    rules = tree_rules();
    for (FolderRule& f : rules.folders)
        if (f.folder == "platform/serial") f.on.push_back("platform/dos");
    EXPECT_EQ(layer_problems(src_, rules),
              "named in the wall test's table: platform/serial stands on platform/dos, not a floor of the run time\n");
    fs::remove(src_ / "help");
    EXPECT_EQ(layer_problems(src_), "named in the wall test's table: help/: no such folder\n");
}

TEST(Layers, TheSourceTreeKeepsThem) {
    const fs::path src = fs::path(PLAVIK_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "app"));
    EXPECT_EQ(layer_problems(src), "") << "includes across the program's layers";
    EXPECT_GT(layers(src).between_subsystems, 0) << "no include between subsystems found: the check reads nothing";
    EXPECT_GT(layers(src).between_floors, 0) << "no include between the run time's floors found: the check reads nothing";
}

// CMakeLists.txt links each floor's library (plavik_platform_NAME; the top,
// plavik_platform) to the libraries of the floors the table says it stands
// on, no more and no fewer.
std::map<std::string, std::set<std::string>> floor_links(const fs::path& cmake_lists) {
    const auto floor_of = [](const std::string& lib) {
        return lib == "plavik_platform" ? std::string("platform") : "platform/" + lib.substr(16);
    };
    std::map<std::string, std::set<std::string>> out;
    std::ifstream in(cmake_lists);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string head, word;
        words >> head;
        std::string floor;
        if (head.rfind("plavik_floor(", 0) == 0) {
            floor = "platform/" + head.substr(13);
            if (!floor.empty() && floor.back() == ')') floor.pop_back();
            out[floor];
        } else if (head == "target_link_libraries(plavik_platform") {
            floor = "platform";
        } else {
            continue;
        }
        while (words >> word) {
            if (!word.empty() && word.back() == ')') word.pop_back();
            if (word.rfind("plavik_platform", 0) == 0) out[floor].insert(floor_of(word));
        }
    }
    return out;
}

TEST(Layers, TheFloorsAreLinkedAsTheTableSays) {
    std::map<std::string, std::set<std::string>> want;
    for (const FolderRule& f : tree_rules().folders)
        if (f.level == Level::RunTime) want[f.folder] = std::set<std::string>(f.on.begin(), f.on.end());
    EXPECT_EQ(floor_links(fs::path(PLAVIK_SOURCE_DIR) / "CMakeLists.txt"), want);
}

TEST(Wall, TheRulesTellTheHeadersApart) {
    struct Case {
        const char* line;
        bool inside_ok, outside_ok;
    };
    const Case cases[] = {
        {"#include \"platform/runtime/runtime.h\"", true, true},
        {"#include \"base/globals.h\"", false, true},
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
