// Loading, saving and deleting subset files from the SUBSET MENU, and the
// load of the standing criterion.
#include "subset/subset_files.h"

#include <algorithm>
#include <vector>

#include "base/globals.h"
#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "subset/criterion.h"
#include "subset/subset_format.h"
#include "platform/core/text.h"
#include "platform/io/files.h"
#include "platform/ui/entry.h"
#include "platform/ui/memo.h"

namespace plavik {

namespace {

constexpr int SENTENCE_WIDTH = 78;
constexpr int MAX_SAVE_LINES = 17;          // the overwrite question stays above the message line
constexpr size_t MAX_FILE = 4 * 1024 * 1024;  // far beyond the largest criterion a file can hold

std::vector<std::string> display_lines() {
    return rt::wrap_text(display_sentence(), SENTENCE_WIDTH);
}

SubFile current_criterion() {
    const Globals& g = globals();
    SubFile f{g.M_FILT, {}};
    for (int i = 1; i <= g.M_HIGHEST; ++i) f.items.push_back(g.item(i));
    return f;
}

// The subset file, whole or not at all, and then its text dump, each in
// place of the file before it only once it is complete. False when the
// subset file could not be written: nothing is saved then. A dump that
// cannot be written is told of, and the save stands.
bool save_criterion(const std::string& file) {
    const SubFile f = current_criterion();
    LINE23("Saving...", M_FLASH2);
    if (!rt::file_write_whole(file, encode_subfile(f))) return false;
    std::string dump;
    for (const std::string& line : subfile_dump(f)) dump += "\r\n" + line;
    if (!rt::file_write_whole("PLAVIK.TXT", dump)) MSG("Cannot write PLAVIK.TXT - the subset file was saved");
    return true;
}

}  // namespace

std::optional<SubFile> read_subset(const std::string& name, std::string& why) {
    const std::string shown = rt::rtrim(name);
    std::string bytes;
    if (!rt::file_read_whole(name, bytes, MAX_FILE)) {
        why = "Cannot read " + shown + " - criterion not loaded";
        return std::nullopt;
    }
    SubRead r = decode_subfile(bytes);
    if (!r.file) why = shown + " damaged (" + r.error + ") - not loaded";
    return std::move(r.file);
}

namespace {

// The file's items in force, the criterion before them in the backup copy
// while they are proved; the entry screen makes its own copy whenever an
// edit starts.
void put_in_force(const SubFile& f) {
    crit_backup();
    crit_clear();
    for (const CritItem& it : f.items) crit_append(it);
}

// When the criterion in force is no filter of the jobs table (valid tells),
// the one before comes back, and the message says so.
std::string refuse_unless(bool valid) {
    if (globals().M_FILT.empty() || valid) return "";
    crit_restore();
    return "Illegal syntax - criterion not loaded";
}

}  // namespace

std::string take_criterion(const SubFile& f, const rt::Table& jobs) {
    put_in_force(f);
    return refuse_unless(globals().M_FILT.empty() || crit_valid(globals().M_FILT, jobs.scope()));
}

bool LOADSUB(const std::string& name) {
    rt::Screen& s = rt::runtime().screen;
    std::string why;
    const std::optional<SubFile> file = read_subset(name, why);
    if (!file) {
        MSG(why);
        return true;
    }
    LINE23("Loading " + rt::rtrim(name) + "...", M_FLASH2);
    put_in_force(*file);

    s.set_color(M_NORM);
    s.clear_region(14, 0, 23, rt::COLS - 1);
    s.set_color(M_INV);
    s.clear_region(14, 0, 14, rt::COLS - 1);
    s.say(14, 0, "You have loaded the following selection criterion:");
    s.set_color(M_NORM);
    const std::vector<std::string> lines = display_lines();
    for (size_t k = 0; k < lines.size() && 15 + int(k) < 23; ++k) s.say(15 + int(k), 0, lines[k]);
    LINE23("Choosing only the selected jobs from the database...", M_FLASH2);

    if (const std::string refused = refuse_unless(globals().M_FILT.empty() || criterion_valid()); !refused.empty()) {
        MSG(refused);
        return true;
    }
    apply_criterion();
    return true;
}

void subset_load_choice() {
    rt::runtime().screen.clear();
    const std::string name = GETDIR("*.SUB", "load");
    if (!name.empty()) LOADSUB(name);
}

void subset_save_choice() {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_NORM);
    s.clear();
    std::vector<std::string> lines = display_lines();
    // A sentence taller than the dialog leaves shows its last lines.
    if (lines.size() > size_t(MAX_SAVE_LINES)) lines.erase(lines.begin(), lines.end() - MAX_SAVE_LINES);
    const int j = int(lines.size());
    s.box(1, 0, j + 2, rt::COLS - 1, rt::Frame::Single);
    for (int k = 0; k < j; ++k) s.say(2 + k, 1, lines[size_t(k)]);

    bool answer = true;
    std::string name(8, ' ');
    for (;;) {
        s.say(j + 4, 0, "Save this condition (Y/N)?");
        rt::get(j + 4, 27, answer, "Y");
        MYREAD();
        if (!answer) return;
        if (!rt::file_exists("autoexec.sub")) s.say(j + 4, 50, "(Use AUTOEXEC to auto-load)");
        s.say(j + 4, 30, "Name?");
        rt::get(j + 4, 36, name, "@!");
        if (MYREAD() == rt::K::ESC) return;   // nothing is saved
        if (const std::string why = subset_name_error(name); !why.empty()) {
            MSG(why);
            continue;
        }
        const std::string file = rt::rtrim(name) + ".SUB";
        if (rt::file_exists(file)) {
            bool overwrite = false;
            s.say(j + 5, 0, "That subset file already exists -- shall we overwrite it (Y/N)?");
            rt::get(j + 5, 64, overwrite, "Y");
            MYREAD();
            s.clear_region(j + 5, 0, j + 5, rt::COLS - 1);
            if (!overwrite) continue;
        }
        if (!save_criterion(file)) MSG("Cannot write " + file + " - nothing saved");
        return;
    }
}

void subset_delete_choice() {
    const std::string name = GETDIR("*.SUB", "delete");
    if (name.empty() || !GETYN("Delete " + name)) return;
    if (rt::file_delete(name)) MSG(name + " deleted");
    else MSG(name + " could not be deleted");
}

}  // namespace plavik
