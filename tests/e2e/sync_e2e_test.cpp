// The real binary in tmux under strace: each operation that changes a
// table (the import, leaving the browser after single marks, marking all,
// a criterion applied, a setting saved, a help text saved) has every file
// it changed synced to the disk before it tells of it on the screen or
// takes the next key.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "criterion_road.h"

namespace plavik::test {
namespace {

// One traced call: name, the path of its descriptor, the whole line, its result.
struct Call {
    std::string name, path, line;
    long result = -1;
    bool key() const { return name == "read" && path.rfind("/dev/pts", 0) == 0 && result > 0; }
    bool screen() const { return name == "write" && path.rfind("/dev/pts", 0) == 0; }
    bool sync_of(const std::string& file) const {
        return (name == "fdatasync" || name == "fsync") && result == 0 && path.size() > file.size() &&
               path.compare(path.size() - file.size() - 1, std::string::npos, "/" + file) == 0;
    }
};

class Trace {
public:
    explicit Trace(std::string file) : file_(std::move(file)) {}
    std::vector<Call> calls() const {
        static const std::regex call(R"(^(?:\d+\s+)?(\w+)\(\d+<([^>]*)>.*\)\s+=\s+(-?\d+))");
        std::ifstream in(file_);
        std::vector<Call> out;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, call)) out.push_back({m[1], m[2], line, std::stol(m[3])});
        }
        return out;
    }
    size_t mark() const { return calls().size(); }
    // From `from` on: a key read (the program took the key sent), a sync of `file`.
    bool key_read_since(size_t from) const {
        const std::vector<Call> c = calls();
        for (size_t i = from; i < c.size(); ++i)
            if (c[i].key()) return true;
        return false;
    }
    bool synced_since(size_t from, const std::string& file) const {
        const std::vector<Call> c = calls();
        for (size_t i = from; i < c.size(); ++i)
            if (c[i].sync_of(file)) return true;
        return false;
    }
    // Some screen write from `from` on holds `text`: a message shown too
    // briefly for a look at the screen to catch it is still in the trace.
    bool told_since(size_t from, const std::string& text) const {
        const std::vector<Call> c = calls();
        for (size_t i = from; i < c.size(); ++i)
            if (c[i].screen() && c[i].line.find(text) != std::string::npos) return true;
        return false;
    }

    // From `from` on: the key read that started the operation (none when
    // from is 0: the start), then every file synced after it and before
    // both the next key read and the first screen write holding `told`.
    // "" when so, else what is missing.
    std::string synced(size_t from, const std::vector<std::string>& files, const std::string& told) const {
        const std::vector<Call> c = calls();
        size_t start = from;
        if (from > 0) {
            while (start < c.size() && !c[start].key()) ++start;
            if (start == c.size()) return "no key read after the mark";
            // The bytes of one key may come in several reads.
            while (start + 1 < c.size() && c[start + 1].key()) ++start;
        }
        size_t end = start + 1;
        while (end < c.size() && !c[end].key()) ++end;
        if (!told.empty()) {
            size_t m = start;
            while (m < end && !(c[m].screen() && c[m].line.find(told) != std::string::npos)) ++m;
            if (m == end) return "the screen never told \"" + told + "\"";
            end = m;
        }
        std::string missing;
        for (const std::string& f : files) {
            bool found = false;
            for (size_t i = start; i < end && !found; ++i) found = c[i].sync_of(f);
            if (!found) missing += " " + f;
        }
        return missing.empty() ? "" : "not synced in time:" + missing;
    }

private:
    std::string file_;
};

// A function key sent until the screen shows `shown` (on a loaded machine
// the terminal's escape sequence may arrive split, and read as Esc and
// letters): the trace's mark taken just before the attempt that worked.
bool press_until(TmuxSession& s, const Trace& trace, const std::string& key, const std::string& shown, size_t& at) {
    for (int i = 0; i < 4; ++i) {
        at = trace.mark();
        s.send_script(key);
        const size_t from = at;
        if (s.wait_until("\"" + shown + "\" on the screen or in the trace",
                         [&](const TmuxSession& t) { return t.pane().find(shown) != std::string::npos || trace.told_since(from, shown); }, 5))
            return true;
    }
    return false;
}

// A key sent, and the wait until the program has read it.
::testing::AssertionResult send_taken(TmuxSession& s, const Trace& trace, const std::string& key) {
    const size_t from = trace.mark();
    s.send_script(key);
    return s.wait_until("the program to read " + key, [&](const TmuxSession&) { return trace.key_read_since(from); }, 5);
}

// The wait until `file` has been synced since `from`.
::testing::AssertionResult wait_synced(const TmuxSession& s, const Trace& trace, size_t from, const std::string& file) {
    return s.wait_until(file + " synced", [&](const TmuxSession&) { return trace.synced_since(from, file); }, 5);
}

std::string binary() {
    const char* b = std::getenv("PLAVIK_BIN");
    return b && *b ? b : std::string(PLAVIK_BINARY_DIR) + "/plavik";
}

TEST(SyncE2E, EveryChangingOperationSyncsItsFilesBeforeItTellsOrTakesAKey) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    ASSERT_EQ(std::system("command -v strace >/dev/null 2>&1"), 0) << "strace is missing: tools/deps.sh installs it";
    const std::string dir = dir_with_sample("e2e-sync");
    const std::string wrapper = dir + "/traced", trace_file = dir + "/trace.txt";
    {
        std::ofstream w(wrapper);
        w << "#!/bin/sh\nexec strace -qq -y -s 4096 -e trace=read,write,fdatasync,fsync -o '" << trace_file << "' '"
          << binary() << "' \"$@\"\n";
    }
    ASSERT_EQ(chmod(wrapper.c_str(), 0755), 0);
    const std::string was = binary();
    setenv("PLAVIK_BIN", wrapper.c_str(), 1);
    TmuxSession s(dir, "wao.txt");
    setenv("PLAVIK_BIN", was.c_str(), 1);
    const Trace trace(trace_file);

    // The import named on the command line, told by the main menu's count.
    ASSERT_TRUE(s.wait_for("View Database", 120)) << dump(s);
    EXPECT_EQ(trace.synced(0, {"PLAVIK.DBF", "PLAVIK.DBT"}, "Job count:"), "");

    // One job marked in the browser; leaving it.
    s.send_script("v");
    ASSERT_TRUE(s.wait_for("OPTIONS")) << dump(s);
    s.send_script("m");
    ASSERT_TRUE(s.wait_for("MARKED: Y")) << dump(s);
    size_t at = trace.mark();
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("Marked jobs:   1")) << dump(s);
    EXPECT_EQ(trace.synced(at, {"PLAVIK.DBF"}, "Marked jobs:"), "");

    // Every job marked with F3; then the next key.
    s.send_script("v");
    ASSERT_TRUE(s.wait_for("OPTIONS")) << dump(s);
    ASSERT_TRUE(press_until(s, trace, "{F3}", "Marking ", at)) << dump(s);
    EXPECT_TRUE(wait_synced(s, trace, at, "PLAVIK.DBF"));
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("View Database")) << dump(s);
    EXPECT_EQ(trace.synced(at, {"PLAVIK.DBF"}, ""), "");

    // A criterion applied: its count told.
    ASSERT_NO_FATAL_FAILURE(apply_grade_above_9(s, [&] { at = trace.mark(); }));
    EXPECT_EQ(trace.synced(at, {"PLAVIK.DBF"}, "jobs match the selected criterion"), "");
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("SUBSET MENU")) << dump(s);
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("View Database")) << dump(s);

    // A setting saved: ANSI set to Y.
    s.send_script("e");
    ASSERT_TRUE(s.wait_for("QUIT TO MAIN MENU")) << dump(s);
    ASSERT_TRUE(send_taken(s, trace, "a"));
    ASSERT_TRUE(send_taken(s, trace, "y"));
    at = trace.mark();
    s.send_script("{Enter}");
    EXPECT_TRUE(wait_synced(s, trace, at, "PLAVIK.INI"));
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("View Database")) << dump(s);
    EXPECT_EQ(trace.synced(at, {"PLAVIK.INI"}, ""), "");

    // A help text saved with Ctrl-W.
    size_t unused = 0;
    ASSERT_TRUE(press_until(s, trace, "{F1}", "<ctl-w> to save", unused)) << dump(s);
    ASSERT_TRUE(send_taken(s, trace, "x"));
    at = trace.mark();
    s.send_script("{Ctrl-W}");
    EXPECT_TRUE(wait_synced(s, trace, at, "PLVHLP.DBT"));
    EXPECT_TRUE(s.wait_until("the help editor closed",
                             [](const TmuxSession& t) { return t.pane().find("<ctl-w> to save") == std::string::npos; }, 5))
        << dump(s);
    quit_program(s);
    EXPECT_EQ(trace.synced(at, {"PLVHLP.DBF", "PLVHLP.DBT"}, ""), "");
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
