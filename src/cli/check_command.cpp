// plavik check: every table of the data directory (jobs, settings, help) and
// every subset file read, and one line each telling what a start of the
// program would do about it: nothing (sound), repair it, keep it aside and
// make it anew, or refuse it; and any record a reader could not read. The
// engine's inspection decides, by the steps its open takes, so that the
// check and a start never disagree; it never writes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "data/table_check.h"
#include "data/tables.h"
#include "platform/runtime/runtime.h"
#include "platform/core/text.h"
#include "platform/io/files.h"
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
    // Held by another program: nothing can be said of it now.
    void in_use(const std::string& file, const std::string& text) {
        line(file, text);
        in_use_ = true;
    }
    int status() const { return in_use_ ? EXIT_IN_USE : damaged_ ? EXIT_FAILED : EXIT_OK; }

private:
    void line(const std::string& file, const std::string& text) { lines_.push_back(file + ": " + text); }
    std::vector<std::string>& lines_;
    int damaged_ = 0;
    bool in_use_ = false;
};

// A table as a start's open finds it, by the engine's own inspection
// (without writing, under a shared lock), and open for reading when it can
// be, for its records.
struct Opened {
    rt::TableInspection seen;
    std::unique_ptr<rt::Table> table;
};

Opened inspect(const std::string& dbf) {
    Opened o;
    o.seen = rt::Table::inspect(dbf);
    using Outcome = rt::TableInspection::Outcome;
    if (o.seen.outcome == Outcome::Sound || o.seen.outcome == Outcome::Repaired) {
        try {
            o.table = rt::Table::open(dbf, rt::Table::Hold::SharedUntilWritten);
        } catch (const rt::TableError& e) {
            // Changed between the two looks: what the open says stands.
            o.seen.outcome = e.open_failure() ? Outcome::CannotOpen : Outcome::Damaged;
            o.seen.in_use = e.in_use();
            o.seen.findings = {e.what()};
        }
    }
    return o;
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

// One of the program's tables, and what a start does with it when it is damaged.
struct Checked {
    const TableKind& kind;
    const char* kept;
};
const Checked JOBS{jobs_kind(), "a start keeps it aside with PLAVIK.DBT and makes a new jobs table"};
const Checked SETTINGS{settings_kind(), "a start keeps it aside and sets the defaults"};
const Checked HELP{help_kind(), "a start runs without help"};

// Why a start would take a table the engine opens for damage: its fields
// (the same test as a start's); "" when it would not.
std::string program_damage(const Checked& k, const Opened& o) {
    if (!o.table) return "";
    const std::string wrong = wrong_fields(*o.table, field_list(k.kind.names, k.kind.types, k.kind.widths));
    return wrong.empty() ? "" : "its fields are not the program's: " + wrong;
}

// What a start's open finds in a table, a line each; then its records.
// `contents`: a few words for what it holds.
void report_table(Report& report, const Checked& k, const Opened& o, const std::string& contents) {
    using Outcome = rt::TableInspection::Outcome;
    const std::vector<std::string>& f = o.seen.findings;
    // Why the open refuses the table, as its error says it.
    std::string why = f.empty() ? "cannot be opened" : f[0];
    if (const std::string tail = " Opening refuses it."; why.size() > tail.size() && why.ends_with(tail))
        why.resize(why.size() - tail.size());
    if (o.seen.outcome == Outcome::CannotOpen && o.seen.in_use) return report.in_use(k.kind.file, why);
    if (!why.empty() && why.back() == '.') why.pop_back();   // what a start does follows
    if (o.seen.outcome == Outcome::CannotOpen) return report.damage(k.kind.file, why + "; a start asks \"Retry? (Y/N)\"");
    if (o.seen.outcome == Outcome::Damaged) return report.damage(k.kind.file, why + "; " + k.kept);
    if (const std::string wrong = program_damage(k, o); !wrong.empty()) return report.damage(k.kind.file, wrong + "; " + k.kept);
    if (o.seen.outcome == Outcome::Repaired) report.damage(k.kind.file, "a start opens it repaired in memory, " + contents + ":");
    else if (f.size() <= 1) report.sound(k.kind.file, "sound, " + contents);
    else report.damage(k.kind.file, "opens as it is, " + contents + ", but:");
    // The findings after the first, which the line above says in short.
    for (size_t i = 1; i < f.size(); ++i) report.damage(k.kind.file, f[i]);
    if (o.table) check_records(report, k.kind.file, *o.table);
}

std::string count_text(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The table inspected, unless a name of it is no regular file (told then).
std::optional<Opened> inspect_kind(Report& report, const Checked& k) {
    if (const std::string not_file = names_not_files({k.kind.file, k.kind.memo}); !not_file.empty()) {
        report.damage(k.kind.file, not_file + "; " + k.kept);
        return std::nullopt;
    }
    return inspect(k.kind.file);
}

// The jobs table stays open for the subset files' check.
std::unique_ptr<rt::Table> check_jobs(Report& report) {
    if (!rt::file_exists(JOBS.kind.file)) {
        if (rt::file_exists(JOBS.kind.memo))
            report.damage(JOBS.kind.memo, "found without PLAVIK.DBF; a start keeps it aside and makes a new jobs table");
        else
            report.sound(JOBS.kind.file, "missing; a start makes an empty jobs table");
        return nullptr;
    }
    std::optional<Opened> o = inspect_kind(report, JOBS);
    if (!o) return nullptr;
    std::string contents = count_text(o->seen.records, "job", "jobs");
    if (o->table && program_damage(JOBS, *o).empty())
        contents += ", " + std::to_string(o->table->count_true(o->table->field_index("MARKED"))) + " marked";
    report_table(report, JOBS, *o, contents);
    return program_damage(JOBS, *o).empty() ? std::move(o->table) : nullptr;
}

void check_settings(Report& report) {
    if (!rt::file_exists(SETTINGS.kind.file)) return report.sound(SETTINGS.kind.file, "missing; a start makes it with the defaults");
    const std::optional<Opened> o = inspect_kind(report, SETTINGS);
    if (!o) return;
    if (o->seen.outcome == rt::TableInspection::Outcome::Repaired && o->seen.records == 0)
        return report.damage(SETTINGS.kind.file, "its one record is lost; a start keeps it aside and sets the defaults");
    report_table(report, SETTINGS, *o, "settings");
}

void check_help(Report& report) {
    if (!rt::file_exists(HELP.kind.file)) {
        if (rt::file_exists(HELP.kind.memo))
            return report.damage(HELP.kind.memo, "found without PLVHLP.DBF; a start keeps it aside and copies the installed help table");
        return report.sound(HELP.kind.file, "missing; a start copies the installed help table");
    }
    const std::optional<Opened> o = inspect_kind(report, HELP);
    if (o) report_table(report, HELP, *o, count_text(o->seen.records, "help topic", "help topics"));
}

// Each subset file as a load finds it; its criterion proved against the
// jobs table when that could be opened.
void check_subsets(Report& report, const rt::Table* jobs) {
    // Every name, whatever kind of file holds it: a FIFO or a directory
    // named like a subset file is refused by a load too.
    std::vector<std::string> names;
    for (const std::string& n : rt::entry_names(""))
        if (rt::wildcard_match("*.SUB", n)) names.push_back(n);
    std::sort(names.begin(), names.end());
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
        if (jobs) {
            if (const std::string why = take_criterion(*r.file, *jobs); !why.empty()) {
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
    const std::unique_ptr<rt::Table> jobs = check_jobs(report);
    check_settings(report);
    check_help(report);
    check_subsets(report, jobs.get());
    return report.status();
}

int run_check(const Command&) {
    std::vector<std::string> lines;
    const int code = check_data_directory(lines);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    return code;
}

}  // namespace plavik::cli
