// plavik check: every table of the data directory (jobs, settings, help) and
// every subset file read, and one line each telling what a start of the
// program would do about it: nothing (sound), repair it, keep it aside and
// make it anew, or refuse it; and any record a reader could not read. It
// never writes: the tables are opened by the engine's own open, as a start
// opens them, on copies of their files in a private folder elsewhere.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/globals.h"
#include "cli/commands.h"
#include "data/tables.h"
#include "platform/core/runtime.h"
#include "platform/core/text.h"
#include "platform/io/files.h"
#include "platform/io/private_folder.h"
#include "platform/table/table.h"
#include "subset/subset_files.h"
#include "subset/subset_format.h"

namespace plavik::cli {

namespace {

constexpr size_t MAX_FILE = 4 * 1024 * 1024;   // as for a subset load
constexpr int RECORD_LINES = 10;               // unreadable records told one by one, then counted

class Report {
public:
    explicit Report(std::vector<std::string>& lines) : lines_(lines) {}
    void sound(const std::string& file, const std::string& text) { line(file, text); }
    void damage(const std::string& file, const std::string& text) {
        line(file, text);
        ++damaged_;
    }
    int status() const { return damaged_ ? EXIT_FAILED : EXIT_OK; }

private:
    void line(const std::string& file, const std::string& text) { lines_.push_back(file + ": " + text); }
    std::vector<std::string>& lines_;
    int damaged_ = 0;
};

// A table as a start's open finds it: open (on copies of its files), or
// the engine's reason why not.
struct Opened {
    std::unique_ptr<rt::PrivateFolder> folder;   // holds the copies while the table is open
    rt::Table* table = nullptr;
    std::string error;
    bool open_failure = false;                   // a start asks "Retry? (Y/N)"
};

// Opens the table in a work area, on copies of its data file and of its
// memo file (dbt, "" for a table without one).
Opened inspect(const std::string& dbf, const std::string& dbt, int area, const std::string& alias) {
    Opened o;
    if (!rt::is_regular_file(dbf)) {
        o.error = "Cannot open " + dbf + ": not a file";
        o.open_failure = true;
        return o;
    }
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    o.folder = std::make_unique<rt::PrivateFolder>(ec ? "/tmp" : tmp.string(), "plavik-check-");
    if (o.folder->path().empty()) throw CommandFailure{"cannot make a private folder in " + tmp.string()};
    std::vector<rt::FileCopy> copies = {{dbf, o.folder->path() + "/" + dbf}};
    if (!dbt.empty() && rt::file_exists(dbt)) copies.insert(copies.begin(), {dbt, o.folder->path() + "/" + dbt});
    if (!rt::copy_files(copies)) {
        o.error = "Cannot open " + dbf + ": " + std::strerror(rt::file_error());
        o.open_failure = true;
        return o;
    }
    rt::WorkAreas& a = rt::R().areas;
    a.select(area);
    try {
        a.use(o.folder->path() + "/" + dbf, alias);
        o.table = a.current();
    } catch (const rt::TableError& e) {
        o.error = e.what();
        o.open_failure = e.open_failure();
    }
    // The copies' folder is no name the user knows.
    for (size_t at; (at = o.error.find(o.folder->path() + "/")) != std::string::npos;)
        o.error.erase(at, o.folder->path().size() + 1);
    return o;
}

std::string repairs_text(const rt::TableRepairs& r, long reccount) {
    std::string what;
    const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
    if (r.stated_count >= 0)
        add("the record count (the header says " + std::to_string(r.stated_count) + ", the file holds " +
            std::to_string(reccount) + ")");
    if (r.memo_next) add("the memo file's next free block");
    if (r.lost_memos > 0) add(std::to_string(r.lost_memos) + (r.lost_memos == 1 ? " memo" : " memos") + " lost");
    return what;
}

// Why a reader could not read the field's bytes; "" when it can.
std::string unreadable(const rt::Table& t, int i) {
    const rt::FieldDef& f = t.fields()[size_t(i)];
    const std::string raw = t.raw(i);
    const std::string v = rt::trim(raw);
    const auto bad = [&](const char* what) { return f.name + " holds " + what + " (\"" + raw + "\")"; };
    switch (f.type) {
    case 'N': {
        if (v.empty()) return "";
        size_t k = v[0] == '-' || v[0] == '+' ? 1 : 0;
        bool digit = false, point = false;
        for (; k < v.size(); ++k) {
            if (v[k] >= '0' && v[k] <= '9') digit = true;
            else if (v[k] == '.' && !point) point = true;
            else return bad("no number");
        }
        return digit ? "" : bad("no number");
    }
    case 'D':
        if (v.empty()) return "";
        return raw.size() == 8 && std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                       !rt::Date::from_dtos(raw).blank()
                   ? ""
                   : bad("no date");
    case 'L': return raw.size() == 1 && std::string("TtFfYyNn? ").find(raw[0]) != std::string::npos ? "" : bad("no logical value");
    case 'M':
        return v.empty() || std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })
                   ? ""
                   : bad("no memo block number");
    default: return "";
    }
}

// Each record a reader could not read, one line each up to RECORD_LINES.
void check_records(Report& report, const std::string& file, rt::Table& t) {
    long bad = 0;
    for (long r = 1; r <= t.reccount(); ++r) {
        t.go(r);
        std::string why;
        for (int i = 0; i < int(t.fields().size()); ++i)
            if (const std::string w = unreadable(t, i); !w.empty()) why += (why.empty() ? "" : "; ") + w;
        if (why.empty()) continue;
        if (++bad <= RECORD_LINES) report.damage(file, "record " + std::to_string(r) + ": " + why);
    }
    if (bad > RECORD_LINES) report.damage(file, std::to_string(bad - RECORD_LINES) + " more records a reader could not read");
}

// What a table's open found, in one line; then its records. `kept`: what a
// start does with a table it cannot open for damage; `what`: a few words for
// its content when it is sound.
void report_table(Report& report, const std::string& file, Opened& o, const std::string& kept,
                  const std::string& contents) {
    if (!o.table && o.open_failure)
        return report.damage(file, o.error + "; a start asks \"Retry? (Y/N)\"");
    if (!o.table) return report.damage(file, o.error + "; " + kept);
    if (const std::string what = repairs_text(o.table->repairs(), o.table->reccount()); !what.empty())
        report.damage(file, "a start repairs " + what);
    else
        report.sound(file, "sound, " + contents);
    check_records(report, file, *o.table);
}

std::string count_text(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The jobs table stays open (on its copies) for the subset files' check.
Opened check_jobs(Report& report) {
    if (!rt::file_exists("PLAVIK.DBF")) {
        if (rt::file_exists("PLAVIK.DBT"))
            report.damage("PLAVIK.DBT", "found without PLAVIK.DBF; a start keeps it aside and makes a new jobs table");
        else
            report.sound("PLAVIK.DBF", "missing; a start makes an empty jobs table");
        return {};
    }
    Opened o = inspect("PLAVIK.DBF", "PLAVIK.DBT", JOBS_AREA, "PLAVIK");
    std::string contents;
    if (o.table) {
        const int marked = o.table->field_index("MARKED");
        contents = count_text(o.table->reccount(), "job", "jobs");
        if (marked >= 0) contents += ", " + std::to_string(o.table->count_true(marked)) + " marked";
    }
    report_table(report, "PLAVIK.DBF", o, "a start keeps it aside with PLAVIK.DBT and makes a new jobs table", contents);
    return o;
}

void check_settings(Report& report) {
    if (!rt::file_exists("PLAVIK.INI")) return report.sound("PLAVIK.INI", "missing; a start makes it with the defaults");
    Opened o = inspect("PLAVIK.INI", "", SETTINGS_AREA, "SETTINGS");
    if (o.table && o.table->repairs().any() && o.table->reccount() == 0)
        return report.damage("PLAVIK.INI", "its one record is lost; a start keeps it aside and sets the defaults");
    report_table(report, "PLAVIK.INI", o, "a start keeps it aside and sets the defaults", "settings");
    rt::R().areas.select(SETTINGS_AREA);
    rt::R().areas.close();
}

void check_help(Report& report) {
    if (!rt::file_exists("PLVHLP.DBF")) {
        if (rt::file_exists("PLVHLP.DBT"))
            return report.damage("PLVHLP.DBT", "found without PLVHLP.DBF; a start keeps it aside and copies the installed help table");
        return report.sound("PLVHLP.DBF", "missing; a start copies the installed help table");
    }
    Opened o = inspect("PLVHLP.DBF", "PLVHLP.DBT", HELP_AREA, "PLVHLP");
    report_table(report, "PLVHLP.DBF", o, "a start runs without help",
                 o.table ? count_text(o.table->reccount(), "help topic", "help topics") : "");
    rt::R().areas.select(HELP_AREA);
    rt::R().areas.close();
}

void check_subsets(Report& report) {
    // Every name, whatever kind of file holds it: a FIFO or a directory
    // named like a subset file is refused by a load too.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec))
        if (const std::string n = e.path().filename().string(); rt::wildcard_match("*.SUB", n)) names.push_back(n);
    std::sort(names.begin(), names.end());
    const bool jobs_open = rt::R().areas.area(JOBS_AREA) != nullptr;
    for (const std::string& name : names) {
        std::string bytes;
        if (!rt::is_regular_file(name)) {
            report.damage(name, "not a regular file; a load refuses it");
            continue;
        }
        if (!rt::file_read_whole(name, bytes, MAX_FILE)) {
            report.damage(name, std::string("cannot be read: ") + std::strerror(rt::file_error()));
            continue;
        }
        const SubRead r = decode_subfile(bytes);
        if (!r.file) {
            report.damage(name, "damaged (" + r.error + "); a load refuses it");
            continue;
        }
        if (jobs_open) {
            if (const std::string why = take_criterion(*r.file, *rt::R().areas.area(JOBS_AREA)); !why.empty()) {
                report.damage(name, "its criterion is no filter of the jobs table; a load refuses it");
                continue;
            }
        }
        report.sound(name, "sound, " + count_text(long(r.file->items.size()), "condition", "conditions"));
    }
}

}  // namespace

int check_data_directory(std::vector<std::string>& lines) {
    Report report(lines);
    const Opened jobs = check_jobs(report);
    check_settings(report);
    check_help(report);
    check_subsets(report);
    rt::R().areas.close_all();   // before the copies' folder goes
    return report.status();
}

int run_check(const Command&) {
    std::vector<std::string> lines;
    const int code = check_data_directory(lines);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    return code;
}

}  // namespace plavik::cli
