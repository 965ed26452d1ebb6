// The registry file prompt: a name or a wildcard pattern on rows 21-22, and
// for a pattern the list of the registry files that match it.
#include <cstdio>
#include <vector>

#include "base/globals.h"
#include "base/message_line.h"
#include "import/registry.h"
#include "platform/core/text.h"
#include "import/registry_text.h"
#include "platform/io/files.h"
#include "platform/term/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/platform.h"

namespace plavik {

namespace {

constexpr int LIST_ROWS = 11;

struct Candidate {
    std::string name;    // the real name on disk
    std::string line;    // as the list shows it
};

std::string list_line(const rt::DirEntry& e) {
    char size[32];
    std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(e.size));
    const std::string name = e.name.substr(0, 12);
    return name + std::string(12 - name.size(), ' ') + size + "  " + e.date.mdy() + " " +
           e.time.substr(0, 8) + "    ";
}

void show_count(size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4zu", n);
    rt::Screen& s = rt::runtime().screen;
    s.clear_region(21, 76, 21, 79);
    s.say(21, 76, std::string(buf).substr(0, 4));
}

// The files matching the pattern that carry the registry header. Reports
// and returns false when there are none.
bool registry_candidates(const std::string& pattern, std::vector<Candidate>& out) {
    rt::Screen& s = rt::runtime().screen;
    const std::vector<rt::DirEntry> found = rt::directory(pattern);
    if (found.empty()) {
        s.clear_region(22, 0, 22, 79);
        s.say(22, 0, pattern);
        MSG("That file does not exist");
        return false;
    }
    out.clear();
    for (const rt::DirEntry& e : found) out.push_back({e.name, list_line(e)});
    size_t count = out.size();
    show_count(count);

    const std::string dir = rt::dir_part(pattern);
    std::vector<Candidate> kept;
    for (Candidate& c : out) {
        if (REGISTRY(dir + c.name, false)) {
            c.line += line_reader().M_TEMPDAT;
            kept.push_back(std::move(c));
        } else {
            show_count(--count);
        }
    }
    out = std::move(kept);
    if (out.empty()) {
        MSG("No registry files with that pattern exist");
        return false;
    }
    return true;
}

// The pick list of candidates; the chosen one's index, or -1 on Esc.
int pick(const std::vector<Candidate>& list) {
    rt::Screen& s = rt::runtime().screen;
    const int m = int(list.size() < size_t(LIST_ROWS) ? list.size() : size_t(LIST_ROWS));
    s.clear();
    s.box(1, 10, m + 2, 70, rt::Frame::Single);
    if (list.size() > size_t(LIST_ROWS)) s.say(m + 2, 65, "More\x19");
    s.say(1, 11, "Pls select file to import");
    std::vector<std::string> lines;
    lines.reserve(list.size());
    for (const Candidate& c : list) lines.push_back(c.line);
    const int n = rt::achoice(2, 12, m + 1, 68, lines);
    return n - 1;
}

}  // namespace

bool DBNGET(const std::string& mask) {
    Globals& g = globals();
    rt::Screen& s = rt::runtime().screen;
    const rt::Region saved = s.save();
    const int old_help = g.M_HELP;
    g.M_HELP = 7;
    auto leave = [&](bool chosen) {
        s.restore(saved);
        g.M_HELP = old_help;
        return chosen;
    };

    s.clear_region(18, 0, 20, 79);
    std::string text = mask;
    for (;;) {
        text = PADR(text, 64);
        s.clear_region(21, 0, 23, 79);
        s.say(21, 0, "Enter source filename (wildcards, drive:\\subdirectory\\... ok), <ESC> to abort?");
        rt::get(22, 0, text, "@!");
        if (MYREAD() == rt::K::ESC) return leave(false);
        s.say(22, 0, text);
        text = std::string(rt::rtrim_view(text));

        if (!rt::has_wildcard(text)) {
            // A directory is no file: only files are listed, as for a pattern.
            if (!rt::directory(text).empty()) {
                g.FNAME = text;
                if (REGISTRY(g.FNAME, true)) return leave(true);
            } else {
                s.clear_region(21, 0, 21, 79);
                s.say(21, 0, text);
                MSG("That file does not exist");
            }
            continue;
        }

        std::vector<Candidate> list;
        if (!registry_candidates(text, list)) continue;
        const int chosen = pick(list);
        if (chosen < 0) continue;
        g.FNAME = rt::dir_part(text) + list[size_t(chosen)].name;
        return leave(true);
    }
}

}  // namespace plavik
