// Applying a criterion: a list of 50 items built through the criterion's own
// operations, applied to a jobs table of 100,000 records (filter, numbering
// in ORDER, count), against SQLite doing the same selection and numbering as
// one UPDATE over the same records in a file database. Each apply ends with
// its data on disk on both sides (our sync, SQLite's synchronous=FULL).
// Memory: what the applies add to the resident set.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "report.h"
#include "sqlite_peer.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "support/headless_backend.h"
#include "subset/criterion.h"

namespace {

using bench::apply_sqlite;
using bench::exec;

using plavik::CritItem;
using plavik::globals;
namespace kind = plavik::kind;
using Clock = std::chrono::steady_clock;

// Times one 50-item selection on two engines holding the same generated jobs: the program's own
// table and an SQLite database. make_job derives a job from its number, so the two loaders write
// equal records without sharing data. build_criterion fills the global item list, and sql_of_list
// reads that list back as a WHERE text, so it has to run afterwards. main installs the run time
// and changes into a temporary directory before loading, then times the applies in alternating
// pairs. At the end it walks both tables in step and fails the run if the match counts or the
// ORDER numbers disagree.
const rt::Date TODAY = rt::Date::from_ymd(2026, 12, 23);

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The resident set now, in kB.
long rss_kb() {
    // The first two numbers of statm are the total and the resident size, both in pages. If the
    // file can't be opened or parsed, the result is 0.
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // With 4096-byte pages the factor is 4, so 2500 resident pages come out as 10000 kB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// --- the jobs, the same on both sides ------------------------------------

struct Field {
    const char* name;
    char type;
    // 0 marks the memo, which make_job leaves at its own length; other texts are padded or cut to
    // this width.
    int width;
};
// The text fields a job fills, with their widths in the jobs table.
const Field TEXTS[] = {{"TITLE", 'C', 38}, {"AREA", 'C', 17},   {"ANNOUNCENO", 'C', 20}, {"ADDR1", 'C', 28},
                       {"ADDR2", 'C', 28}, {"ADDR3", 'C', 28},  {"ADDR4", 'C', 28},      {"ADDR5", 'C', 28},
                       {"PHONE", 'C', 15}, {"CONTACT", 'C', 80}, {"REMARKS", 'M', 0}};
// Sizes Job::text and the run of SQLite parameters as well. make_job takes the last entry for the
// memo, so REMARKS has to stay at the end of TEXTS.
constexpr int NTEXT = sizeof TEXTS / sizeof TEXTS[0];

// The words the criterion searches for come from here, so its tests find matches. O'BRIEN carries
// an apostrophe, which makes the quoting in sql_of_list matter.
const char* const WORDS[] = {"ENGINEER", "CLERK",    "NURSE",      "PILOT",  "DENVER", "SEATTLE", "NAVY",
                             "ARMY",     "ENERGY",   "PERSONNEL",  "TRAVEL", "TEMP",   "O'BRIEN", "(202)",
                             "SMITH",    "NORFOLK",  "RELOCATION", "DE-93-", "SHIFT",  "SENIOR",  "CHEMIST"};
constexpr unsigned NWORDS = sizeof WORDS / sizeof WORDS[0];

struct Job {
    bool marked, mgmt;
    int grade1, grade2, no_jobs;
    rt::Date date1, date2;
    std::string text[NTEXT];
};

// Depends on i alone, because both loaders call it separately and must get the same job. Each draw
// moves the state on, so adding or reordering a draw changes the fields after it.
Job make_job(long i) {
    unsigned long x = static_cast<unsigned long>(i) * 6364136223846793005ul + 1442695040888963407ul;
    auto next = [&x](unsigned n) {
        x ^= x >> 29;
        x *= 0xbf58476d1ce4e5b9ul;
        x ^= x >> 32;
        return unsigned(x % n);
    };
    Job j;
    j.marked = next(5) == 0;
    j.mgmt = next(7) == 0;
    j.grade1 = 1 + int(next(14));
    // Runs from grade1 to 15: for grade1 = 14 the draw is 0 or 1, giving 14 or 15.
    j.grade2 = j.grade1 + int(next(unsigned(16 - j.grade1)));
    j.no_jobs = 1 + int(next(12));
    // About one job in 40 has a blank date1; the others lie 0 to 299 days before TODAY.
    j.date1 = next(40) == 0 ? rt::Date() : TODAY - int(next(300));
    // The fixed date is the one the criterion's last condition looks for. The other dates run from
    // 40 days before TODAY to 109 days after it.
    j.date2 = next(8) == 0 ? rt::Date::from_ymd(1999, 6, 30) : TODAY + int(next(150)) - 40;
    for (int k = 0; k < NTEXT; ++k) {
        std::string& t = j.text[k];
        // The memo gets 0 to 11 words and may stay empty; the other texts get one to three.
        const unsigned n = k == NTEXT - 1 ? next(12) : 1 + next(3);
        for (unsigned w = 0; w < n; ++w) t += std::string(w ? " " : "") + WORDS[next(NWORDS)];
        // Cuts as well as pads, so SQLite holds exactly what fits the table's field. "RELOCATION
        // PERSONNEL" in AREA becomes "RELOCATION PERSON" at 17 characters, and a search for
        // PERSONNEL then fails on both sides.
        if (TEXTS[k].width > 0) t.resize(size_t(TEXTS[k].width), ' ');
    }
    return j;
}

void build_table(const std::string& path, long n) {
    plavik::create_jobs();
    // The new table appears under a fixed name in the current directory, so main must have changed
    // into its temporary directory by now. Table and memo are renamed together to keep the same
    // base name.
    std::filesystem::rename("PLAVIK.DBF", path + ".DBF");
    std::filesystem::rename("PLAVIK.DBT", path + ".DBT");
    auto t = rt::Table::open(path + ".DBF");
    for (long i = 0; i < n; ++i) {
        const Job j = make_job(i);
        t->append_blank();
        t->set("MARKED", j.marked);
        t->set("MGMT", j.mgmt);
        t->set("GRADE1", j.grade1);
        t->set("GRADE2", j.grade2);
        t->set("NO_JOBS", j.no_jobs);
        t->set("DATE1", j.date1);
        t->set("DATE2", j.date2);
        // Only the memo can be empty here, since the other texts are padded; it is then left as
        // append_blank made it.
        for (int k = 0; k < NTEXT; ++k)
            if (!j.text[k].empty()) t->set(TEXTS[k].name, j.text[k]);
        t->set("ORDER", 0);
    }
    t->flush();
}

// --- the criterion: built through the item operations, and its SQL -------

std::string word17(const std::string& w) { return (w + std::string(17, ' ')).substr(0, 17); }

// The WHERE text of the list, item by item, as SQLite says the same thing.
std::string sql_of_list() {
    // Indexed by WORD4. The positions match the AND, OR, ANDN and ORN numbers in build_criterion,
    // with 0 for an item that has no connector.
    static const char* const conn[] = {"", " AND ", " OR ", " AND NOT ", " OR NOT "};
    static const char* const cmp[] = {"", ">", "<", "="};
    // Dates number their operators differently from numbers: 1 is "<" here but ">" in cmp, and 3
    // is ">" here but "=" there.
    static const char* const dcmp[] = {"", "<", "=", ">"};
    // Indexed by the item's kind. The branches below also rely on the order of the kinds: flags,
    // then numbers, then dates, then texts.
    static const char* const fields[] = {"", "marked", "mgmt", "grade1", "grade2", "no_jobs", "date1", "date2",
                                         "title", "area", "addr1||addr2||addr3||addr4||addr5", "announceno",
                                         "contact", "phone", "remarks"};
    const plavik::Globals& g = globals();
    std::string sql;
    for (int i = 1; i <= g.M_HIGHEST; ++i) {
        const int k = g.WORD1(i), op = g.WORD2(i);
        sql += conn[g.WORD4(i)];
        if (k == kind::LPAREN) sql += "(";
        else if (k == kind::RPAREN) sql += ")";
        else if (k <= kind::MGMT) sql += std::string(op == 2 ? "NOT " : "") + fields[k];
        else if (k <= kind::NO_JOBS) sql += std::string(fields[k]) + cmp[op] + std::to_string(int(g.WORD3(i).number()));
        else if (k <= kind::DATE2) {
            const rt::Date d = g.WORD3(i).date();
            // A relative date keeps its distance in days as a year counted from 1940. Year 1901
            // means -39, which from 2026-12-23 gives 2026-11-14.
            const rt::Date at = plavik::crit_date_relative(d) ? TODAY + (d.year() - 1940) : d;
            sql += std::string(fields[k]) + dcmp[op] + "'" + at.dtos() + "'";
        } else {
            // The list holds words padded to 17 characters; the padding has to go, or a word would
            // match only where enough blanks follow it.
            std::string v = rt::rtrim(g.WORD3(i).text()), q;
            for (char c : v) q += c == '\'' ? std::string("''") : std::string(1, c);
            // SQLite's instr finds an empty string at position 1, so the length test is what makes
            // an empty word contained in nothing. Operator 2 negates the whole parenthesis, length
            // test included.
            sql += std::string(op == 2 ? "NOT " : "") + "(length('" + q + "') > 0 AND instr(" + fields[k] + ", '" +
                   q + "') > 0)";
        }
    }
    return sql;
}

void build_criterion() {
    plavik::crit_clear();
    auto add = [](int k, int op, rt::Value v, int c) {
        // A refused item ends the run with status 2, since a shorter list would measure another
        // criterion.
        if (!plavik::crit_append(CritItem{k, op, std::move(v), c})) std::exit(2);
    };
    auto word = [&](int k, int op, const char* w, int c) { add(k, op, rt::Value(word17(w)), c); };
    auto open = [&](int c) { add(kind::LPAREN, 0, rt::Value(0), c); };
    auto close = [&] { add(kind::RPAREN, 0, rt::Value(0), 0); };
    // 0 is passed for the first item, for the first one inside a parenthesis and for closing
    // parentheses.
    const int AND = 1, OR = 2, ANDN = 3, ORN = 4;
    open(0);
    word(kind::TITLE, 1, "ENGINEER", 0);
    word(kind::TITLE, 1, "CHEMIST", OR);
    word(kind::AREA, 1, "DENVER", OR);
    close();
    add(kind::GRADE1, 1, rt::Value(4), AND);
    add(kind::GRADE2, 2, rt::Value(15), AND);
    add(kind::NO_JOBS, 2, rt::Value(12), AND);
    // A flag carries an empty value. The "not" comes from the connector here, while the REMARKS
    // item with TEMP below gets it from operator 2.
    add(kind::MARKED, 1, rt::Value(""), ANDN);
    open(AND);
    word(kind::AGENCY, 1, "NAVY", 0);
    word(kind::AGENCY, 1, "ENERGY", OR);
    word(kind::REMARKS, 1, "TRAVEL", OR);
    close();
    add(kind::DATE1, 3, rt::Value(plavik::crit_relative_date(-39)), AND);
    add(kind::DATE2, 3, rt::Value(plavik::crit_relative_date(-10)), AND);
    word(kind::REMARKS, 2, "TEMP", AND);
    open(OR);
    add(kind::MGMT, 1, rt::Value(""), 0);
    add(kind::GRADE1, 1, rt::Value(10), AND);
    word(kind::CONTACT, 1, "O'BRIEN", AND);
    add(kind::DATE2, 3, rt::Value(rt::Date::from_ymd(2026, 12, 1)), AND);
    // make_job's filled date1 values are all later than this, so the condition only turns away
    // blank dates.
    add(kind::DATE1, 3, rt::Value(rt::Date::from_ymd(1999, 1, 1)), AND);
    add(kind::NO_JOBS, 1, rt::Value(1), AND);
    close();
    open(OR);
    add(kind::NO_JOBS, 3, rt::Value(12), 0);
    word(kind::ANNOUNCE, 1, "DE-93-", AND);
    word(kind::PHONE, 1, "(202)", AND);
    // AND binds tighter than OR, so this test and the empty word after it form one alternative,
    // which can't hold. If an empty word counted as contained, nearly all jobs would match through
    // it.
    add(kind::DATE1, 2, rt::Value(plavik::crit_relative_date(-3)), ORN);
    word(kind::TITLE, 1, "", AND);   // an empty word: contained in nothing
    close();
    open(OR);
    add(kind::MARKED, 1, rt::Value(""), 0);
    open(AND);
    word(kind::TITLE, 1, "NURSE", 0);
    word(kind::TITLE, 1, "PILOT", OR);
    open(OR);
    word(kind::AREA, 1, "SEATTLE", 0);
    // Connector and operator both negate, so the two cancel: the area must contain SEATTLE and
    // NORFOLK, as "SEATTLE NORFOLK" does within its 17 characters.
    word(kind::AREA, 2, "NORFOLK", ANDN);
    add(kind::DATE2, 1, rt::Value(plavik::crit_relative_date(30)), AND);
    close();
    close();
    add(kind::GRADE2, 3, rt::Value(13), AND);
    word(kind::CONTACT, 2, "SMITH", AND);
    word(kind::REMARKS, 1, "RELOCATION", OR);
    word(kind::AGENCY, 1, "ARMY", AND);
    add(kind::MGMT, 2, rt::Value(""), AND);
    // Stands alone after an OR in a group that is itself joined by OR, so this date is enough to
    // select a job. make_job gives it to about one in eight.
    add(kind::DATE2, 2, rt::Value(rt::Date::from_ymd(1999, 6, 30)), OR);
    close();
    // Parentheses count as items: 36 conditions and 14 parentheses make the 50.
    if (globals().M_HIGHEST != 50 || !plavik::criterion_valid()) {
        std::fprintf(stderr, "criterion: %d items, valid %d\n%s\n", globals().M_HIGHEST, plavik::criterion_valid(),
                     globals().M_FILT.c_str());
        std::exit(2);
    }
}

// --- SQLite's side ---------------------------------------------------------

sqlite3* build_sqlite(const std::string& path, long n) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(1);
    exec(db, "PRAGMA synchronous=OFF");
    std::string create = "CREATE TABLE jobs (marked INTEGER, mgmt INTEGER, grade1 INTEGER, grade2 INTEGER, "
                         "no_jobs INTEGER, date1 TEXT, date2 TEXT";
    std::string insert = "INSERT INTO jobs VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7";
    // The texts follow the seven fixed columns, so they take parameters ?8 to ?18 in the order of
    // TEXTS.
    for (int k = 0; k < NTEXT; ++k) {
        create += std::string(", ") + TEXTS[k].name + " TEXT";
        insert += ", ?" + std::to_string(8 + k);
    }
    // ORDER is an SQL keyword and has to be quoted as a column name.
    exec(db, create + ", \"ORDER\" INTEGER)");
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (insert + ", 0)").c_str(), -1, &st, nullptr);
    for (long i = 0; i < n; ++i) {
        const Job j = make_job(i);
        const int ints[] = {j.marked, j.mgmt, j.grade1, j.grade2, j.no_jobs};
        for (int k = 0; k < 5; ++k) sqlite3_bind_int(st, k + 1, ints[k]);
        // A blank date becomes '', which is neither later than nor equal to a dtos text, so the
        // date1 tests used here reject it.
        const std::string d1 = j.date1.blank() ? "" : j.date1.dtos(), d2 = j.date2.dtos();
        sqlite3_bind_text(st, 6, d1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, d2.c_str(), -1, SQLITE_TRANSIENT);
        for (int k = 0; k < NTEXT; ++k) sqlite3_bind_text(st, 8 + k, j.text[k].c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    // Built without syncs; the applies timed then sync, as the program's apply does.
    exec(db, "PRAGMA synchronous=FULL");
    return db;
}


}  // namespace

int main(int argc, char** argv) {
    const std::string cores = bench::pin_cpus();
    const long n = argc > 1 ? std::atol(argv[1]) : 100000;
    const int RUNS = bench::pair_count();
    char tmpl[] = "/tmp/plavik_apply_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    // build_table and the opening of JOBS.DBF use relative names, so this comes before both.
    std::filesystem::current_path(dir);
    auto hb = std::make_unique<rt::HeadlessBackend>();
    // Kept because install takes over the backend, while the loop still has to feed it keys.
    rt::HeadlessBackend* keys = hb.get();
    hb->set_today(TODAY);
    rt::runtime().install(std::move(hb));
    plavik::reset_globals();

    build_table("JOBS", n);
    sqlite3* db = build_sqlite(dir + "/jobs.sqlite", n);
    rt::runtime().areas.select(1);
    rt::runtime().areas.use("JOBS.DBF");
    build_criterion();
    const std::string where = sql_of_list();
    std::printf("criterion: %d items, expression %zu characters\n", globals().M_HIGHEST, globals().M_FILT.size());
    std::printf("peers: plavik table engine; sqlite %s, file database, journal_mode=delete, synchronous=full "
                "(both sides sync each apply); %ld jobs, %d runs\n",
                sqlite3_libversion(), n, RUNS);
    std::printf("%s; pairs interleaved: plavik, sqlite, plavik, ...\n", cores.c_str());

    bench::Pairs pairs("apply", "ms", "sqlite", false);
    long grown_kb = 0;   // what plavik's applies added to the resident set
    long matched = 0, sq_matched = 0;
    for (int run = 0; run < RUNS; ++run) {
        keys->type("x");   // the key that ends the count message
        const long before = rss_kb();
        auto t0 = Clock::now();
        plavik::apply_criterion();
        const double ours = ms_since(t0);
        // Both readings lie outside the timed spans and enclose only plavik's apply, so SQLite's
        // memory use during its own apply isn't counted.
        grown_kb += rss_kb() - before;
        // A missing count becomes -1, which the final check rejects.
        matched = globals().M_SELECTED.value_or(-1);
        t0 = Clock::now();
        sq_matched = apply_sqlite(db, where);
        pairs.add(ours, ms_since(t0));
    }
    const long rss_end = rss_kb();

    // Both numbered the same jobs the same way.
    rt::Table& t = *rt::runtime().areas.area(1);
    // Drops the apply's filter so that the walk below meets the unmatched records too.
    t.set_filter("");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"ORDER\" FROM jobs ORDER BY rowid", -1, &st, nullptr);
    long differ = 0, rec = 0;
    const int order = t.field_index("ORDER");
    // Stops at the shorter side. rec counts the compared pairs, so a missing row shows up as rec
    // != n.
    for (t.go_top(); !t.eof() && sqlite3_step(st) == SQLITE_ROW; t.skip(), ++rec)
        differ += long(t.get(order).number()) != sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    rt::runtime().areas.close_all();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    std::printf("matched: plavik %ld, sqlite %ld of %ld; ORDER differs in %ld records\n", matched, sq_matched, n,
                differ);
    // Zero matches fail as well, since two empty results would agree without showing anything.
    if (matched != sq_matched || differ != 0 || rec != n || matched <= 0) {
        std::printf("MISMATCH\n");
        return 1;
    }
    std::printf("memory: plavik's %d applies grew the resident set by %ld kB in all (%ld kB resident at the end)\n",
                RUNS, grown_kb, rss_end);
    pairs.report();
    return 0;
}
