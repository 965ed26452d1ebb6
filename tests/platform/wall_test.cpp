// The wall around the run time: nothing under src/platform reaches into the
// program, and nothing outside it reaches the operating system, the terminal
// library or the telnet library except through the run time. And the
// program's layers: the base and the data files below every subsystem, the
// subsystems above them, no include cycle between the program's parts, and
// the start-up, main menu and command line on top, included by nothing
// below them. And the run time's floors: each folder of it includes only
// from the floors it stands on, as CMakeLists.txt links them. Every folder
// under src/ has its layer in one table (tree_rules), which names nothing
// the tree does not have. And the seam: outside src/platform/os no source
// closes a descriptor by hand, makes a process or reads a clock itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// --- the seam to the operating system ----------------------------------------

// Outside src/platform/os no source closes a descriptor by hand, makes a
// process, or reads or rests on a clock of the system's: UniqueFd, spawn()
// and the run's clock do it there. Comments and string literals are not
// calls, nor are a member's (`line.close()`, `Areas::close()`) or the run
// time's own clocks (`rt::system_clock()`, `clock().wait`).
struct SystemCall {
    bool takes_argument;   // no call without one: `close()` is a member's
    const char* name;
};
const SystemCall system_calls[] = {
    {true, "close"},         {true, "closedir"},     {false, "fork"},        {false, "vfork"},
    {true, "popen"},         {true, "pclose"},       {true, "system"},       {true, "posix_spawn"},
    {true, "posix_spawnp"},  {true, "clock_gettime"}, {true, "gettimeofday"}, {true, "time"},
    {true, "nanosleep"},     {true, "usleep"},       {true, "sleep"},        {true, "sleep_for"},
    {true, "sleep_until"},
};
// The standard library's clocks, named anywhere (system_clock as chrono's).
const char* const library_clocks[] = {"steady_clock", "high_resolution_clock", "chrono::system_clock"};

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with its comments and the insides of its string and character
// literals made blanks, lines kept where they were.
std::string code_only(const std::string& text) {
    std::string out = text;
    enum { Code, LineComment, BlockComment, String, Char } at = Code;
    const auto blank = [&](size_t i) {
        if (out[i] != '\n') out[i] = ' ';
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i], next = i + 1 < text.size() ? text[i + 1] : 0;
        switch (at) {
        case Code:
            if (c == '/' && next == '/') {
                at = LineComment;
                blank(i);
            } else if (c == '/' && next == '*') {
                at = BlockComment;
                blank(i);
                blank(++i);
            } else if (c == 'R' && next == '"' && (i == 0 || !is_word(text[i - 1]))) {
                const size_t open = text.find('(', i + 2);
                const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
                const size_t end = open == std::string::npos ? text.size() : text.find(close, open);
                const size_t last = end == std::string::npos ? text.size() : end + close.size();
                for (size_t k = i + 2; k + 1 < last; ++k) blank(k);
                i = last - 1;
            } else if (c == '"') {
                at = String;
            } else if (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])))) {
                at = Char;   // not a digit separator
            }
            break;
        case LineComment:
            if (c == '\n') at = Code;
            blank(i);
            break;
        case BlockComment:
            if (c == '*' && next == '/') {
                at = Code;
                blank(i++);
            }
            blank(i);
            break;
        case String:
        case Char:
            if (c == (at == String ? '"' : '\'')) {
                at = Code;
            } else {
                if (c == '\\' && next) blank(i++);
                blank(i);
            }
            break;
        }
    }
    return out;
}

// Whether `name` at `i` in the code is a call of the system's function: not
// a member's (`a.close(`, `p->close(`, `Table::close(`), not a longer name;
// `::close(` and `std::system(` are the system's.
bool system_call_at(const std::string& code, size_t i, const SystemCall& call) {
    const size_t len = std::strlen(call.name);
    if (code.compare(i, len, call.name) != 0) return false;
    size_t j = i + len;
    while (j < code.size() && code[j] == ' ') ++j;
    if (j >= code.size() || code[j] != '(') return false;
    const size_t arg = code.find_first_not_of(" \t\n", j + 1);
    if (call.takes_argument && (arg == std::string::npos || code[arg] == ')')) return false;
    if (i == 0) return true;
    if (i >= 2 && code.compare(i - 2, 2, "::") == 0) {
        size_t q = i - 2;
        while (q > 0 && is_word(code[q - 1])) --q;
        const std::string qualifier = code.substr(q, i - 2 - q);
        return qualifier.empty() || qualifier == "std" || qualifier == "this_thread";
    }
    const char before = code[i - 1];
    return !is_word(before) && before != '.' && !(before == '>' && i >= 2 && code[i - 2] == '-');
}

struct SystemUse {
    std::string file;   // under src/
    int line;
    std::string call;   // "close", "steady_clock", ...
    std::string text;   // the line, its blanks trimmed
};

// The calls of the system's files, processes and clocks outside
// platform/os in the sources under src, in the order of their files' paths.
std::vector<SystemUse> system_uses(const fs::path& src) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<SystemUse> out;
    for (const fs::path& f : files) {
        const std::string rel = fs::relative(f, src).generic_string();
        if (rel.rfind("platform/os/", 0) == 0) continue;
        std::ifstream in(f, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string code = code_only(text);
        std::istringstream original(text), stripped(code);
        std::string line, code_line;
        for (int n = 1; std::getline(original, line) && std::getline(stripped, code_line); ++n) {
            const size_t from = line.find_first_not_of(" \t");
            const std::string trimmed = from == std::string::npos ? "" : line.substr(from);
            for (size_t i = 0; i < code_line.size(); ++i) {
                for (const SystemCall& c : system_calls)
                    if (system_call_at(code_line, i, c)) out.push_back({rel, n, c.name, trimmed});
                for (const char* clock : library_clocks) {
                    const size_t len = std::strlen(clock);
                    if (code_line.compare(i, len, clock) == 0 && (i == 0 || !is_word(code_line[i - 1])) &&
                        (i + len >= code_line.size() || !is_word(code_line[i + len])))
                        out.push_back({rel, n, clock, trimmed});
                }
            }
        }
    }
    return out;
}

std::string told(const std::vector<SystemUse>& uses) {
    std::string out;
    for (const SystemUse& u : uses)
        out += u.file + ":" + std::to_string(u.line) + ": " + u.text + "  (" + u.call + " outside platform/os)\n";
    return out;
}

class SeamTree : public TempDirTest {
protected:
    void write(const std::string& rel, const std::string& text) {
        const fs::path p = fs::path(dir_) / "src" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string problems() { return told(system_uses(fs::path(dir_) / "src")); }
};

TEST_F(SeamTree, TheSystemsCallsOutsideTheSeamAreFound) {
    struct Case {
        const char* file;
        const char* code;
        const char* want;   // "" : not a call of the system's
    };
    const Case cases[] = {
        {"platform/io/a.cpp", "void f(int fd) {\n    ::close(fd);\n}\n",
         "platform/io/a.cpp:2: ::close(fd);  (close outside platform/os)\n"},
        {"comm/b.cpp", "if (close (fd) != 0) return;", "comm/b.cpp:1: if (close (fd) != 0) return;  (close outside platform/os)\n"},
        {"platform/serial/c.cpp", "const pid_t pid = fork();",
         "platform/serial/c.cpp:1: const pid_t pid = fork();  (fork outside platform/os)\n"},
        {"platform/io/d.cpp", "FILE* p = popen(cmd, \"w\"); pclose(p);",
         "platform/io/d.cpp:1: FILE* p = popen(cmd, \"w\"); pclose(p);  (popen outside platform/os)\n"
         "platform/io/d.cpp:1: FILE* p = popen(cmd, \"w\"); pclose(p);  (pclose outside platform/os)\n"},
        {"platform/table/e.cpp", "const time_t now = time(nullptr);",
         "platform/table/e.cpp:1: const time_t now = time(nullptr);  (time outside platform/os)\n"},
        {"comm/f.cpp", "clock_gettime(CLOCK_MONOTONIC, &ts); ::usleep(10000);",
         "comm/f.cpp:1: clock_gettime(CLOCK_MONOTONIC, &ts); ::usleep(10000);  (clock_gettime outside platform/os)\n"
         "comm/f.cpp:1: clock_gettime(CLOCK_MONOTONIC, &ts); ::usleep(10000);  (usleep outside platform/os)\n"},
        {"platform/term/g.cpp", "auto t = std::chrono::steady_clock::now();",
         "platform/term/g.cpp:1: auto t = std::chrono::steady_clock::now();  (steady_clock outside platform/os)\n"},
        {"app/h.cpp", "std::this_thread::sleep_for(std::chrono::milliseconds(5));",
         "app/h.cpp:1: std::this_thread::sleep_for(std::chrono::milliseconds(5));  (sleep_for outside platform/os)\n"},
        {"base/i.h", "inline auto now() { return std::chrono::system_clock::now(); }",
         "base/i.h:1: inline auto now() { return std::chrono::system_clock::now(); }  (chrono::system_clock outside platform/os)\n"},
        {"platform/io/j.cpp", "nanosleep(&ts, nullptr); std::system(line.c_str());",
         "platform/io/j.cpp:1: nanosleep(&ts, nullptr); std::system(line.c_str());  (nanosleep outside platform/os)\n"
         "platform/io/j.cpp:1: nanosleep(&ts, nullptr); std::system(line.c_str());  (system outside platform/os)\n"},
        // Members, the run time's clocks, comments and texts are not the system's calls.
        {"platform/serial/k.cpp", "line.close(); line_->close(); close(); void WorkAreas::close() {}", ""},
        {"platform/io/l.cpp", "rt::system_clock().sleep_ms(10); clock().wait(nullptr, 0, 5); set_time(t);", ""},
        {"platform/io/m.cpp", "// ::close(fd) by hand\n/* fork();\n   sleep(1); */ int n = 1'000;\n", ""},
        {"platform/io/n.cpp", "say(\"::close(fd)\"); say(R\"(now: time(nullptr))\"); char q = '\\''; say(\"fork()\");", ""},
        {"platform/io/o.cpp", "std::string closed(); int reclose(int); my_time(0); x.popen(cmd);", ""},
        // The seam itself makes them.
        {"platform/os/spawn.cpp", "::close(fd); fork(); clock_gettime(CLOCK_MONOTONIC, &ts);", ""},
    };
    for (const Case& c : cases) {
        write(c.file, c.code);
        EXPECT_EQ(problems(), c.want) << c.file;
        fs::remove(fs::path(dir_) / "src" / c.file);
    }
}

TEST(Wall, NoSystemCallOutsideTheSeam) {
    const fs::path src = fs::path(PLAVIK_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "platform" / "os"));
    EXPECT_EQ(told(system_uses(src)), "") << "the system's descriptors, processes or clocks used outside platform/os";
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
