// The main procedure: start-up, then the main menu until Quit.
#include "app/startup.h"

#include <cctype>
#include <cstdlib>

#include "base/globals.h"
#include "help/help.h"
#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "base/retry.h"
#include "data/jobs_table.h"
#include "data/settings_table.h"
#include "data/table_check.h"
#include "data/tables.h"
#include "import/newjob.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/io/leftovers.h"
#include "platform/table/workareas.h"
#include "platform/ui/memo.h"
#include "platform/term/keys.h"
#include "subset/subset_files.h"

namespace plavik {

namespace {

// The introduction shown under the banner; every "@" becomes the registry
// file's name (so the address for reports is written out without one).
const char* const INTRO_1 =
    "PLAVIK loads the federal job opportunity registry from its ASCII text file "
    "into a database, and lets you produce subsets of the jobs by criteria of "
    "your own choosing.  The latest registry file can be downloaded each Friday "
    "from the job opportunity bulletin board at (555) 555-0142.  To load a "
    "registry file, type PLAVIK followed by the name of the text file and press "
    "Enter, for example:  PLAVIK @";
const char* const INTRO_2 =
    "This is a test copy.  Please report any problems, and send your "
    "suggestions, to the PLAVIK developers: write to plavik at plavik.org.  "
    "PLAVIK is free software under the MIT licence.";

std::string intro_text() {
    const Globals& g = globals();
    std::string src = std::string(INTRO_1) + CR + LF + CR + LF + INTRO_2;
    std::string out;
    for (char c : src) {
        if (c == '@') out += g.FNAME;
        else out += c;
    }
    return out;
}

// The decimal number at the front of a variable's value (blanks skipped),
// 0 when there is none; "0x10" is 0 and "inf" is no number.
double env_number(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return 0;
    std::string s(v);
    size_t i = s.find_first_not_of(" \t");
    if (i == std::string::npos) return 0;
    const size_t start = i;
    if (s[i] == '+' || s[i] == '-') ++i;
    const auto digits = [&] {
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    };
    digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits();
    }
    s = s.substr(start, i - start);
    if (s.find_first_of("0123456789") == std::string::npos) return 0;
    return std::strtod(s.c_str(), nullptr);
}

const TableKind& JOBS_KIND = jobs_kind();
const TableKind& HELP_KIND = help_kind();
const TableKind& SETTINGS_KIND = settings_kind();

// Opens a table in the current work area; "" or, when it is damaged, the
// reason (the area then stays empty). Damage is also a name that is not a
// regular file, and a table whose fields are not those of its kind: no
// retry can mend them. A failure to open asks to retry.
std::string open_unless_damaged(const TableKind& kind, rt::Table::Hold hold = rt::Table::Hold::Exclusive) {
    std::string damage = names_not_files({kind.file, kind.memo});
    if (!damage.empty()) return damage;
    rt::WorkAreas& a = rt::runtime().areas;
    with_retry([&] {
        try {
            a.use(kind.file, kind.alias, hold);
        } catch (const rt::TableError& e) {
            if (e.open_failure()) throw;
            damage = e.what();
        }
    });
    if (!damage.empty()) return damage;
    damage = wrong_fields(*a.current(), field_list(kind.names, kind.types, kind.widths));
    if (damage.empty()) return "";
    a.close();
    return std::string(kind.file) + ": " + damage;
}

// The one message that tells what opening the jobs table repaired; "" when
// there was nothing to repair. It leaves room for "Hit any key to continue...".
std::string repaired_text(const rt::TableRepairs& done) {
    std::string what;
    const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
    if (done.stated_count >= 0) add("job count");
    if (done.memo_next) add("remarks file");
    if (done.lost_memos > 0)
        add(N2C(rt::Value(double(done.lost_memos))) + (done.lost_memos == 1 ? " remark lost" : " remarks lost"));
    if (what.empty()) return "";
    // The row's 80 columns less ".  Hit any key to continue...".
    constexpr size_t ROOM = 80 - 28;
    const std::string text = "Jobs table repaired: " + what;
    return text.size() <= ROOM ? text : "Repaired: " + what;
}

// The jobs table open and current at start-up, on its first record. What
// the engine repaired on opening is told in one message. A table it cannot
// read is kept aside, both its files under one new number, and an empty
// one made in its place: the program then starts as on a first run, and
// the registry can be imported again.
void open_jobs_at_startup() {
    rt::Runtime& r = rt::runtime();
    r.areas.select(JOBS_AREA);
    if (!open_unless_damaged(JOBS_KIND).empty()) {
        std::string kept;
        with_retry([&] { kept = keep_aside(std::vector<std::string>{"PLAVIK.DBF", "PLAVIK.DBT"}); });
        with_retry([] { create_jobs(); });
        open_jobs();
        const std::string memo = kept.substr(0, kept.size() - 4) + ".DBT";
        MSG("Jobs table damaged: kept as " + kept + (rt::file_exists(memo) ? "/.DBT" : ""));
    } else if (const std::string what = repaired_text(r.areas.current()->repairs()); !what.empty()) {
        MSG(what);
    }
    rt::Table& t = *r.areas.current();
    if (!globals().M_FILT.empty()) t.set_filter(globals().M_FILT);
    t.go_top();
}

// The date stamps of the two files. The jobs table has just been opened
// and nothing written to it, so its files keep the stamps they have.
void read_dates() {
    Globals& g = globals();
    g.M_RDATE = FDATE("plavik.dbt");
    g.M_CDATE = FDATE("plavik.dbf");
}

// True when two files hold the same bytes (both small enough to compare).
bool same_bytes(const std::string& a, const std::string& b) {
    constexpr size_t MAX = 16 * 1024 * 1024;
    std::string x, y;
    return rt::file_read_whole(a, x, MAX + 1) && rt::file_read_whole(b, y, MAX + 1) && x.size() <= MAX && x == y;
}

// A data directory without a help table gets a copy of the installed one:
// from the share directory beside the program's own (../share/plavik/),
// else from the build tree's help/. The copy is made whole or not at all;
// F1 edits land in it, never in the installed table. Without either the
// program runs without help.
void copy_installed_help() {
    if (rt::file_exists("plvhlp.dbf")) return;
    const std::string bin = rt::program_directory();
    if (bin.empty()) return;
    for (const std::string& dir : {bin + "/../share/plavik/", bin + "/help/"}) {
        if (!rt::is_regular_file(dir + "PLVHLP.DBF") || !rt::is_regular_file(dir + "PLVHLP.DBT")) continue;
        try {
            // A memo file left without its table is kept, never replaced;
            // unless it is the installed one, the first half of a copy
            // that a kill cut short: the copy then lands whole over it.
            if (rt::file_exists("plvhlp.dbt") && !same_bytes("plvhlp.dbt", dir + "PLVHLP.DBT"))
                keep_aside("PLVHLP.DBT");
        } catch (const rt::TableError&) {
            return;
        }
        rt::copy_files({{dir + "PLVHLP.DBT", "PLVHLP.DBT"}, {dir + "PLVHLP.DBF", "PLVHLP.DBF"}});
        return;
    }
}

// The program's own temporaries, which a run that was killed can leave:
// files written whole beside their names (subset files, their text dump, a
// table made, the help copy, the import's mark), the settings table made
// under a name of its own, and the structure table that tables were once
// made through.
const std::vector<std::string> TEMPORARIES = {
    "*.SUB.$$$",      "PLAVIK.TXT.$$$", "PLAVIK.DBF.$$$", "PLAVIK.DBT.$$$", "PLAVIK.IN$", "PLAVIK.IN$.$$$",
    "NEW_STRU.DBF",   "NEW_STRU.DBF.$$$", "PLVHLP.DBF.$$$", "PLVHLP.DBT.$$$", "PLAVIK.IMP.$$$",
};

}  // namespace

void PLAVIK(const std::vector<std::string>& args) {
    rt::Runtime& r = rt::runtime();
    const bool parm = !args.empty();
    const std::string fname = parm ? args[0] : "wao.txt";

    reset_globals();
    Globals& g = globals();

    rt::set_key(rt::K::F10, FF);
    rt::set_key(rt::K::F9, TESTKEY);
    rt::set_key(rt::K::F1, HELP);

    g.M_DEBUG = env_number("DEBUG");
    g.M_SENTENCE = "";
    g.M_CURRENT = 0;
    g.M_HIGHEST = 0;
    g.M_PARM = parm;
    g.FNAME = fname;

    r.set.confirm = true;
    r.set.wrap = true;
    r.screen.show_cursor(false);

    rt::sweep_leftovers(TEMPORARIES);   // before this run makes any of its own

    // A damaged help table leaves the program without help (the viewer
    // says why), never without its jobs.
    copy_installed_help();
    if (rt::file_exists("plvhlp.dbf")) {
        r.areas.select(HELP_AREA);
        help_damage() = names_not_files({HELP_KIND.file, HELP_KIND.memo});
        if (help_damage().empty() && !open_unless_damaged(HELP_KIND, HELP_HOLD).empty()) help_damage() = "PLVHLP.DBF is damaged";
        r.areas.select(JOBS_AREA);
    }

    g.M_FILT = "";
    r.screen.set_color(M_NORM);
    r.screen.clear();
    COPYRIGHT();
    g.M_HELP = 1;

    rt::memoedit(intro_text(), 3, 0, 19, 79, rt::MemoMode::Display);
    rt::refresh();   // the first screen shows before the tables are read

    if (!rt::file_exists(SETTINGS_FILE)) with_retry([] { create_settings(); });
    r.areas.select(SETTINGS_AREA);
    std::string settings_damage = open_unless_damaged(SETTINGS_KIND, SETTINGS_HOLD);
    if (settings_damage.empty() && r.areas.current()->repairs().any() && r.areas.current()->reccount() == 0) {
        r.areas.close();   // its one record lost to the damage
        settings_damage = "no record";
    }
    if (!settings_damage.empty()) {
        // A damaged settings table is kept aside and made anew with the defaults.
        std::string kept;
        with_retry([&] { kept = keep_aside(SETTINGS_FILE); });
        open_settings_table();   // made anew, as the file is gone
        MSG("PLAVIK.INI was damaged: kept as " + kept + ", defaults set");
    }
    r.areas.select(JOBS_AREA);

    if (!rt::file_exists("plavik.dbf")) {
        std::string kept;
        with_retry([&] { kept = create_jobs(); });
        if (!kept.empty()) MSG("PLAVIK.DBT had no PLAVIK.DBF: kept as " + kept);
    }
    open_jobs_at_startup();
    rt::Table& jobs = *r.areas.current();
    g.M_MAXREC = jobs.reccount();
    g.M_MARKED = count_marked(jobs);
    jobs.go_top();
    tell_unfinished_import();

    r.set.message_row = MSG_ROW;

    if (g.M_MAXREC == 0) {
        r.set.scoreboard = false;
        const bool yes = g.M_PARM || GETYN("Would you like to create the jobs database");
        r.set.scoreboard = true;
        if (yes) {
            NEWJOB();
            if (g.M_MAXREC > 0) {
                read_dates();
            } else {
                g.M_RDATE = rt::Date();
                g.M_CDATE = rt::Date();
            }
        }
    } else {
        read_dates();
        // The standing criterion; without one the introduction stays until a key.
        if (rt::file_exists("autoexec.sub")) LOADSUB("autoexec.sub");
        else MSG("");
    }

    MAINMENU();
}

}  // namespace plavik
