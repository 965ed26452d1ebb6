// Applying a selection: a 50-condition filter over a jobs table of 100,000
// records, numbering the matching jobs in ORDER; against SQLite running the
// same selection as one UPDATE over the same records in a file database.
// Also the peak memory of the run time's side for 10,000 and 100,000 records.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "report.h"
#include "sqlite_peer.h"
#include "pty_run.h"
#include "subset/criterion.h"
#include "support/headless_backend.h"
#include "platform/expr/expr.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table.h"
#include "platform/platform.h"

namespace {

using bench::apply_sqlite;
using bench::exec;

using Clock = std::chrono::steady_clock;

// Measures a 50-condition filter on the program's table engine against one SQLite UPDATE over
// identical generated jobs. The helpers num, date_abs, date_rel, has and flag write a condition in
// both languages at once, and Criterion joins them into two parallel expressions. run_size loads
// both stores, times interleaved pairs first without and then with syncing, and compares the
// numbering record by record. For peak memory the program starts itself again with --rss, and that
// child builds and filters a table of its own. The run time must be installed before a table is
// built or a filter applied.
double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Shared by three users that must agree: the backend's date, the dates make_job spreads around it,
// and the SQL text from date_rel. If one differed, relative conditions would select different jobs
// on the two sides.
const rt::Date kToday = rt::Date::from_ymd(1993, 6, 15);

// build_table addresses several fields by their position here, such as 3 for MGMT and 17 for
// REMARKS, so a field inserted in the middle shifts those numbers. It also sizes its index array
// for exactly 19 fields.
const std::vector<rt::FieldDef> kJobs = {
    {"MARKED", 'L', 1, 0},     {"TITLE", 'C', 38, 0},   {"AREA", 'C', 17, 0},
    {"MGMT", 'L', 1, 0},       {"GRADE1", 'N', 2, 0},   {"GRADE2", 'N', 2, 0},
    {"ANNOUNCENO", 'C', 20, 0}, {"NO_JOBS", 'N', 2, 0}, {"DATE1", 'D', 8, 0},
    {"DATE2", 'D', 8, 0},      {"ADDR1", 'C', 28, 0},   {"ADDR2", 'C', 28, 0},
    {"ADDR3", 'C', 28, 0},     {"ADDR4", 'C', 28, 0},   {"ADDR5", 'C', 28, 0},
    {"PHONE", 'C', 15, 0},     {"CONTACT", 'C', 80, 0}, {"REMARKS", 'M', 10, 0},
    {"ORDER", 'N', 4, 0},
};

// One job, made from its number alone so that nothing is kept in memory.
struct Job {
    bool marked, mgmt;
    int grade1, grade2, no_jobs;
    rt::Date date1, date2;
    std::string text[10];   // TITLE AREA ANNOUNCENO ADDR1..ADDR5 PHONE CONTACT
    // Kept apart from the text array because a memo has no fixed width: it isn't padded and may be
    // empty.
    std::string remarks;
};

// Same order as Job::text and kTextWidths; build_table pairs name and text by index.
const char* const kTextFields[10] = {"TITLE", "AREA", "ANNOUNCENO", "ADDR1", "ADDR2",
                                     "ADDR3", "ADDR4", "ADDR5",      "PHONE", "CONTACT"};
// Must equal the widths of these fields in kJobs, since make_job pads to them.
const int kTextWidths[10] = {38, 17, 20, 28, 28, 28, 28, 28, 15, 80};

// The list's length is deduced from the array itself, so lists can grow without a count to
// maintain. A call uses up one draw of the generator.
template <size_t N>
const char* pick(std::mt19937& r, const char* const (&xs)[N]) { return xs[r() % N]; }

Job make_job(long i) {
    static const char* const titles[] = {"ENGINEER", "CLERK", "NURSE", "ACCOUNTANT", "SECRETARY",
                                         "PHYSICIST", "MECHANIC", "CHEMIST", "ANALYST", "GUARD",
                                         "ELECTRICIAN", "LIBRARIAN", "PILOT", "TEACHER"};
    // Three of the seven entries are empty, so about three titles in seven have no rank.
    static const char* const rank[] = {"SENIOR ", "", "", "SUPERVISORY ", "LEAD ", "ASSISTANT ", ""};
    static const char* const areas[] = {"DENVER CO", "WASHINGTON DC", "SEATTLE WA", "BOSTON MA",
                                        "ATLANTA GA", "NATIONWIDE", "SAN DIEGO CA", "DALLAS TX"};
    static const char* const agencies[] = {"DEPT OF ENERGY", "DEPT OF THE NAVY", "VETERANS AFFAIRS",
                                           "DEPT OF AGRICULTURE", "NASA", "DEPT OF THE ARMY",
                                           "GENERAL SERVICES ADMIN", "DEPT OF COMMERCE"};
    static const char* const streets[] = {"1000 INDEPENDENCE AVE SW", "PO BOX 2510", "ROOM 4A",
                                          "BLDG 220", "401 M STREET", "CIVILIAN PERSONNEL"};
    static const char* const cities[] = {"DENVER CO 80225", "WASHINGTON DC 20585", "SEATTLE WA 98101",
                                         "NORFOLK VA 23511", "HOUSTON TX 77058"};
    static const char* const names[] = {"JOHN SMITH", "MARY JONES", "R. GARCIA", "PERSONNEL OFFICE",
                                        "L. CHEN", "T. O'BRIEN", "STAFFING SPECIALIST"};
    static const char* const words[] = {"Apply", "by", "mail", "only.", "Status", "candidates",
                                        "relocation", "paid.", "Travel", "required.", "Security",
                                        "clearance", "needed.", "Shift", "work.", "Part-time", "TEMP"};
    // Seeding from the job's number lets the table loader, the SQLite loader and the memory child
    // produce the same job independently.
    std::mt19937 r(static_cast<unsigned>(i * 2654435761u + 17));
    Job j;
    j.marked = r() % 5 == 0;
    j.text[0] = std::string(pick(r, rank)) + pick(r, titles);
    // The second draw happens only when the title isn't supervisory, so it also shifts the draws
    // that follow. That does no harm to the comparison, because the same number repeats the same
    // path.
    j.mgmt = j.text[0].find("SUPERVISORY") != std::string::npos || r() % 9 == 0;
    j.grade1 = 1 + int(r() % 14);
    // Lies between grade1 and 15. With grade1 = 10 the remainder is 0 to 5, giving 10 to 15.
    j.grade2 = j.grade1 + int(r() % (16 - j.grade1));
    // About a quarter of the jobs get 99, the value the third group of the criterion asks for.
    j.no_jobs = r() % 4 == 0 ? 99 : 1 + int(r() % 12);
    j.date1 = r() % 50 == 0 ? rt::Date() : kToday - int(r() % 400);
    // The fixed date is the one tested by the criterion's last condition. The others run from 30
    // days before kToday to 89 days after it.
    j.date2 = r() % 10 == 0 ? rt::Date::from_ymd(1999, 1, 1) : kToday + int(r() % 120) - 30;
    j.text[1] = pick(r, areas);
    char no[32];
    // Only the last four digits of the number are used, so job 12345 gets "DE-93-2345" or
    // "NV-93-2345", and announcement numbers can repeat in large tables.
    std::snprintf(no, sizeof no, "%s-93-%04ld", r() % 2 ? "DE" : "NV", i % 10000);
    j.text[2] = no;
    j.text[3] = pick(r, agencies);
    j.text[4] = pick(r, streets);
    // One to three street lines start at ADDR2 and the city follows them. With three, the streets
    // fill text[4] to text[6] and the city lands in text[7], which is ADDR5, the last address
    // line; with one, ADDR4 and ADDR5 stay blank.
    const int lines = 1 + int(r() % 3);
    for (int k = 1; k < lines; ++k) j.text[4 + k] = pick(r, streets);
    j.text[4 + lines] = pick(r, cities);
    std::snprintf(no, sizeof no, "(%03d) %03d-%04d", 200 + int(r() % 800), int(r() % 1000), int(r() % 10000));
    j.text[8] = no;
    // no holds the phone number by now, so the contact repeats the number stored in PHONE.
    j.text[9] = std::string(pick(r, names)) + ", " + no;
    const int nw = int(r() % 60);
    for (int k = 0; k < nw; ++k) j.remarks += std::string(k ? " " : "") + pick(r, words);
    // Pads with blanks to the field width, so that SQLite searches the same characters as the
    // table engine, also where the five address lines are joined.
    for (int k = 0; k < 10; ++k) j.text[k].resize(kTextWidths[k], ' ');
    return j;
}

// --- the criterion, written for both engines ------------------------------

struct Cond {
    // One condition in two spellings: x for the table engine's expression, sql for the WHERE text.
    // Both must select the same jobs.
    std::string x, sql;
};

std::string ymd(rt::Date d) { return d.dtos(); }

// num("grade1", '>', 4) gives "grade1>4" and "grade1 > 4".
Cond num(const char* f, char op, int n) {
    return {std::string(f) + op + std::to_string(n), std::string(f) + " " + op + " " + std::to_string(n)};
}
// A blank date is neither before, on nor after any date (while .not. of
// such a comparison holds for it), as the program compares them.
Cond dated(Cond c, const char* f) { return {c.x, "(" + std::string(f) + " <> '' AND " + c.sql + ")"}; }
Cond date_abs(const char* f, char op, int y, int m, int d) {
    // The SQL side compares year-month-day texts, whose alphabetical order is the order of the
    // dates: 1993-06-01 becomes '19930601'.
    const rt::Date at = rt::Date::from_ymd(y, m, d);
    return dated({std::string(f) + op + "ctod(\"" + at.mdy() + "\")",
                  std::string(f) + " " + op + " '" + ymd(at) + "'"},
                 f);
}
Cond date_rel(const char* f, char op, int k) {
    char piece[32], sql[96];
    // A negative k brings its own minus sign: -200 gives "date()-200", 30 gives "date()+30" and 0
    // plain "date()".
    std::snprintf(piece, sizeof piece, k > 0 ? "date()+%d" : k < 0 ? "date()%d" : "date()", k);
    // Counts from kToday and not from SQLite's own clock. For k = -200 the result is '19921127',
    // 200 days before 1993-06-15.
    std::snprintf(sql, sizeof sql, "%s %c strftime('%%Y%%m%%d', '%04d-%02d-%02d', '%d days')", f, op,
                  kToday.year(), kToday.month(), kToday.day(), k);
    return dated({std::string(f) + op + piece, sql}, f);
}
// A word in a text field, the memo, or the five address lines joined.
Cond has(const std::string& word, const char* f) {
    // "addr" is not a field but a name for the five address lines, joined with + in one language
    // and || in the other.
    const std::string field = f;
    const std::string x = field == "addr" ? "addr1+addr2+addr3+addr4+addr5" : field;
    const std::string s = field == "addr" ? "addr1||addr2||addr3||addr4||addr5" : field;
    // Doubles an apostrophe for SQL, so O'BRIEN is written O''BRIEN; the table engine's spelling
    // is quoted by quote_literal instead.
    std::string q;
    for (char ch : word) q += ch == '\'' ? std::string("''") : std::string(1, ch);
    return {rt::quote_literal(word) + "$" + x, "instr(" + s + ", '" + q + "') > 0"};
}
// The bare field name is a full condition in both languages: a logical field there, an integer
// that counts as true when it isn't 0 in SQL.
Cond flag(const char* f) { return {f, f}; }
Cond neg(Cond c) { return {".not." + c.x, "NOT (" + c.sql + ")"}; }

// Grows the two expressions in step. Parentheses are not checked, so the caller has to pair open
// with close.
struct Criterion {
    std::string x, sql;
    // Counts conditions only, without parentheses.
    int conditions = 0;
    void add(const char* conn, const Cond& c) {
        join(conn);
        x += c.x;
        // The parentheses make a NOT from the connector cover the whole condition.
        sql += "(" + c.sql + ")";
        ++conditions;
    }
    void open(const char* conn) {
        join(conn);
        x += "(";
        sql += "(";
    }
    void close() {
        x += ")";
        sql += ")";
    }
    void join(const char* conn) {
        static const char* const xs[] = {"", ".AND.", ".OR.", ".AND..NOT.", ".OR..NOT."};
        static const char* const ss[] = {"", " AND ", " OR ", " AND NOT ", " OR NOT "};
        // Finds the connector by its text and adds the SQL form at the same index. A text that
        // isn't in the list adds nothing to either side, so a misspelt connector would run two
        // conditions together.
        for (int i = 0; i < 5; ++i)
            if (std::strcmp(conn, xs[i]) == 0) {
                x += xs[i];
                sql += ss[i];
            }
    }
};

Criterion criterion() {
    Criterion c;
    const char *none = "", *AND = ".AND.", *OR = ".OR.", *ANDN = ".AND..NOT.", *ORN = ".OR..NOT.";
    // Engineers and physicists in the west, recent, not marked.
    c.open(none);
    c.add(none, has("ENGINEER", "title"));
    c.add(OR, has("PHYSICIST", "title"));
    c.close();
    // The conditions up to the first OR group stand without an outer parenthesis. AND binds
    // tighter than OR, so together with the title group they still form one alternative.
    c.add(AND, num("grade1", '>', 4));
    c.add(AND, num("grade2", '<', 15));
    c.add(ANDN, flag("marked"));
    c.open(AND);
    c.add(none, has("DENVER", "area"));
    c.add(OR, has("SEATTLE", "area"));
    c.add(OR, has("ENERGY", "addr"));
    c.close();
    c.add(AND, date_rel("date1", '>', -200));
    c.add(AND, date_rel("date2", '>', -10));
    c.add(ANDN, has("clearance", "remarks"));
    // Supervisory posts of the navy or the army, closing after an absolute date.
    c.open(OR);
    c.add(none, flag("mgmt"));
    c.add(AND, num("grade1", '>', 10));
    c.open(AND);
    c.add(none, has("NAVY", "addr"));
    c.add(OR, has("ARMY", "addr"));
    c.add(OR, has("NORFOLK", "addr"));
    c.close();
    c.add(AND, date_abs("date2", '>', 1993, 6, 1));
    c.add(AND, date_abs("date1", '<', 1993, 6, 14));
    c.add(ANDN, has("TEMP", "remarks"));
    c.add(AND, num("no_jobs", '>', 1));
    c.close();
    // Many openings, paid relocation, announced on a known series.
    c.open(OR);
    c.add(none, num("no_jobs", '=', 99));
    c.add(AND, has("relocation", "remarks"));
    c.add(AND, has("DE-93-", "announceno"));
    c.add(ANDN, has("TEMP", "remarks"));
    c.add(AND, date_rel("date1", '>', -30));
    // make_job's ordinary date2 values end at kToday + 89, so this turns away just the jobs with
    // the fixed 1999 date.
    c.add(AND, date_rel("date2", '<', 90));
    c.add(AND, date_rel("date1", '<', 0));
    c.close();
    // Contacts and phones of the capital.
    c.open(OR);
    c.open(none);
    c.add(none, has("(202)", "phone"));
    c.add(OR, has("WASHINGTON", "addr"));
    c.close();
    c.add(AND, has("PERSONNEL", "contact"));
    c.add(ANDN, flag("mgmt"));
    c.add(AND, date_abs("date2", '>', 1993, 6, 15));
    c.add(AND, num("grade1", '=', 7));
    // The last OR in its group, so a job whose grade2 is 1 or 2 satisfies the group, and with it
    // the whole criterion, whatever its phone or contact.
    c.add(ORN, num("grade2", '>', 2));
    c.close();
    // Nested groups of every other kind.
    c.open(OR);
    c.add(none, flag("marked"));
    c.open(AND);
    c.add(none, has("NURSE", "title"));
    c.add(OR, has("LIBRARIAN", "title"));
    c.open(OR);
    c.add(none, has("PILOT", "title"));
    c.add(ANDN, has("NATIONWIDE", "area"));
    c.add(AND, date_abs("date1", '>', 1992, 12, 31));
    c.close();
    c.close();
    c.add(AND, num("grade1", '<', 13));
    c.add(AND, neg(has("GARCIA", "contact")));
    c.add(AND, has("O'BRIEN", "contact"));
    // No generated address contains TEXAS (Houston is written with TX), so this holds for all jobs
    // and adds only the work of searching.
    c.add(AND, neg(has("TEXAS", "addr")));
    c.add(AND, date_rel("date2", '>', 0));
    // Starts a new alternative. The generated announcement numbers all contain a dash, so the
    // negated test fails and the four conditions joined to it by AND add no matches.
    c.add(ORN, has("-", "announceno"));
    c.add(AND, has("SMITH", "contact"));
    c.add(AND, has("Shift", "remarks"));
    c.add(AND, date_rel("date1", '=', -3));
    c.add(AND, date_abs("date2", '=', 1999, 1, 1));
    c.close();
    return c;
}

// --- the run time's side ----------------------------------------------------

void build_table(const std::string& path, long n) {
    rt::Table::create(path, kJobs);
    auto t = rt::Table::open(path);
    int f[19];
    // Looks the positions up once, so that the loop sets most of the non-text fields without a
    // search by name.
    for (int k = 0; k < 19; ++k) f[k] = t->field_index(kJobs[k].name);
    for (long i = 0; i < n; ++i) {
        const Job j = make_job(i);
        t->append_blank();
        t->set(f[0], j.marked);
        t->set(f[3], j.mgmt);
        t->set(f[4], j.grade1);
        t->set(f[5], j.grade2);
        t->set(f[7], j.no_jobs);
        t->set(f[8], j.date1);
        t->set(f[9], j.date2);
        for (int k = 0; k < 10; ++k) t->set(kTextFields[k], j.text[k]);
        if (!j.remarks.empty()) t->set(f[17], j.remarks);
        t->set(f[18], 0);
    }
    t->flush();
}

// The program's own step: sets the filter, numbers the matching jobs in
// ORDER (0 past its four digits) and counts them.
long apply_filter(const std::string& filter) {
    // The expression is stored directly, without an item list behind it. The callers have selected
    // the work area and opened the table beforehand.
    plavik::globals().M_FILT = filter;
    return plavik::apply_criterion_quiet();
}

// Every job's ORDER back to 0, untimed.
void clear_order(rt::Table& t) {
    // The last apply's filter is dropped first, so that the walk reaches the whole table.
    t.set_filter("");
    const int order = t.field_index("ORDER");
    for (t.go_top(); !t.eof(); t.skip()) t.set(order, 0);
    t.flush();
}

// The table's writes made durable, as SQLite's synchronous=FULL makes its own.
void sync_files(const std::string& dbf) {
    // The memo's name is the table's with its last letter changed, from .DBF to .DBT.
    for (const std::string& p : {dbf, dbf.substr(0, dbf.size() - 1) + "T"}) {
        // A descriptor opened only for reading is enough, because fsync writes out the file's
        // pending data whichever descriptor wrote it. A file that can't be opened is passed over.
        const int fd = open(p.c_str(), O_RDONLY);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
}

void setup_runtime() {
    auto hb = std::make_unique<rt::HeadlessBackend>();
    hb->set_today(kToday);
    rt::runtime().install(std::move(hb));
}

// Peak resident memory of a fresh process (this program, run again) that
// builds n records and applies the filter.
long peak_rss_kb(const std::string& dir, long n) {
    // Lines already printed leave the buffer before the child exists, so they come ahead of
    // anything it prints.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string count = std::to_string(n);
        // Replaces the forked copy with a fresh program, so the parent's tables and SQLite's cache
        // don't count towards the peak. The four arguments are the form main tests for.
        execl("/proc/self/exe", "bench_filter", "--rss", dir.c_str(), count.c_str(), (char*)nullptr);
        // Reached only when execl fails. The status is not 0, so the parent reports -1.
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 returns the usage of this one child, so the small and the large run don't mix. Linux
    // gives ru_maxrss in kB.
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ru.ru_maxrss;
}

int rss_child(const std::string& dir, long n) {
    setup_runtime();
    // The record count is part of the name, so the two sizes measured in one directory use
    // separate files.
    const std::string path = dir + "/RSS" + std::to_string(n) + ".DBF";
    build_table(path, n);
    rt::runtime().areas.select(1);
    rt::runtime().areas.use(path, "PLAVIK");
    // A run without matches counts as failed, and its peak is then reported as -1.
    return apply_filter(criterion().x) > 0 ? 0 : 1;
}

// --- SQLite's side ---------------------------------------------------------

void check(int rc, sqlite3* db, const char* what) {
    // SQLITE_ROW and SQLITE_DONE are the normal results of a step, so they pass along with
    // SQLITE_OK.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3* build_sqlite(const std::string& path, long n) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db, "open");
    exec(db,
         "CREATE TABLE jobs (marked INTEGER, title TEXT, area TEXT, mgmt INTEGER, grade1 INTEGER,"
         " grade2 INTEGER, announceno TEXT, no_jobs INTEGER, date1 TEXT, date2 TEXT, addr1 TEXT,"
         " addr2 TEXT, addr3 TEXT, addr4 TEXT, addr5 TEXT, phone TEXT, contact TEXT, remarks TEXT,"
         " \"ORDER\" INTEGER)");
    // One transaction for the whole load, sparing a commit for each insert.
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO jobs VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11,"
                             " ?12, ?13, ?14, ?15, ?16, ?17, ?18, 0)",
                             -1, &st, nullptr),
          db, "prepare insert");
    for (long i = 0; i < n; ++i) {
        const Job j = make_job(i);
        const std::string d1 = j.date1.blank() ? "" : j.date1.dtos();
        const std::string d2 = j.date2.blank() ? "" : j.date2.dtos();
        sqlite3_bind_int(st, 1, j.marked);
        sqlite3_bind_text(st, 2, j.text[0].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, j.text[1].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, j.mgmt);
        sqlite3_bind_int(st, 5, j.grade1);
        sqlite3_bind_int(st, 6, j.grade2);
        sqlite3_bind_text(st, 7, j.text[2].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 8, j.no_jobs);
        sqlite3_bind_text(st, 9, d1.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 10, d2.c_str(), -1, SQLITE_TRANSIENT);
        // Texts 3 to 9, ADDR1 to CONTACT, go to parameters ?11 to ?17; the first three are bound
        // singly because their columns lie apart.
        for (int k = 3; k < 10; ++k) sqlite3_bind_text(st, k + 8, j.text[k].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 18, j.remarks.c_str(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    return db;
}


// One size: both tables built, the filter applied in interleaved pairs in
// each durability, the numbering compared. The pairs with sync.
bench::Pairs run_size(const std::string& dir, long n, bool rss) {
    const Criterion c = criterion();
    auto t0 = Clock::now();
    const std::string dbf = dir + "/PLAVIK" + std::to_string(n) + ".DBF";
    build_table(dbf, n);
    std::printf("%ld jobs: plavik table written in %.0f ms", n, ms_since(t0));
    t0 = Clock::now();
    sqlite3* db = build_sqlite(dir + "/jobs" + std::to_string(n) + ".sqlite", n);
    std::printf(", sqlite's in %.0f ms\n", ms_since(t0));

    rt::runtime().areas.select(1);
    rt::runtime().areas.use(dbf, "PLAVIK");
    rt::Table& table = *rt::runtime().areas.current();
    bench::Pairs result("filter", "ms", "sqlite", false);
    long plavik_n = 0, sqlite_n = 0;
    // The unsynced pass runs first; the pairs kept for the result come from the second.
    for (const bool sync : {false, true}) {
        exec(db, sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
        std::printf("  %s:\n", sync ? "both sync (fsync of table and memo; synchronous=FULL)"
                                   : "neither syncs (no fsync; synchronous=OFF)");
        bench::Pairs pairs("filter", "ms", "sqlite", false);
        for (int run = 0; run < bench::pair_count(); ++run) {
            // Each run numbers jobs that hold 0: both sides write every
            // matching record, every time (neither writes a value held).
            clear_order(table);
            // Pushes the reset's writes to disk before the clock starts, so that the synced apply
            // doesn't pay for them.
            sync_files(dbf);
            exec(db, "UPDATE jobs SET \"ORDER\" = 0 WHERE \"ORDER\" <> 0");
            t0 = Clock::now();
            plavik_n = apply_filter(c.x);
            // Inside the timed span, since SQLite's commit syncs inside its own.
            if (sync) sync_files(dbf);
            const double ours = ms_since(t0);
            t0 = Clock::now();
            sqlite_n = apply_sqlite(db, c.sql);
            pairs.add(ours, ms_since(t0));
        }
        pairs.spread();
        if (sync) result = pairs;
    }
    std::printf("  %ld of %ld jobs match on both sides\n", plavik_n, n);

    // Both must have numbered the same records the same way.
    table.set_filter("");
    sqlite3_stmt* st = nullptr;
    // Rows were inserted in job order, so rowid order matches the record order of the table walk.
    check(sqlite3_prepare_v2(db, "SELECT \"ORDER\" FROM jobs ORDER BY rowid", -1, &st, nullptr), db, "select");
    long differ = 0, rec = 0;
    const int order = table.field_index("ORDER");
    // Ends with the shorter side; rec then differs from n and the check below reports a mismatch.
    for (table.go_top(); !table.eof() && sqlite3_step(st) == SQLITE_ROW; table.skip(), ++rec)
        differ += long(table.get(order).number()) != sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    rt::runtime().areas.close_all();
    if (plavik_n != sqlite_n || differ != 0 || rec != n) {
        std::printf("MISMATCH: %ld vs %ld matches, %ld records numbered differently\n", plavik_n, sqlite_n,
                    differ);
        std::exit(1);
    }
    if (rss) {
        // Measured after both stores are closed, in two children, one with a tenth of the records,
        // to show how the peak changes with size.
        const long rss_small = peak_rss_kb(dir, n / 10), rss_large = peak_rss_kb(dir, n);
        std::printf("  peak RSS: %ld kB for %ld records, %ld kB for %ld records\n", rss_small, n / 10, rss_large,
                    n);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come first: the child works in the directory its parent made and should neither create
    // one nor run the benchmark again.
    if (argc == 4 && std::strcmp(argv[1], "--rss") == 0) return rss_child(argv[2], std::atol(argv[3]));
    const std::string cores = bench::pin_cpus();
    char tmpl[] = "/tmp/plavik_filter_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    setup_runtime();
    plavik::reset_globals();
    const Criterion c = criterion();
    std::printf("criterion: %d conditions, %zu characters; the program's own apply step against one\n"
                "  SQLite %s UPDATE (journal_mode=DELETE, in-process), %d interleaved pairs (plavik, sqlite,\n"
                "  plavik, ...) in each durability, warm cache; before each pair, untimed, every ORDER back\n"
                "  to 0 on both sides; the last line is 100,000 jobs, both syncing\n%s\n",
                c.conditions, c.x.size(), sqlite3_libversion(), bench::pair_count(), cores.c_str());
    std::vector<long> sizes;
    // A size given as argument replaces both standard sizes.
    if (argc > 1) sizes.push_back(std::atol(argv[1]));
    else sizes = {100000, 1000000};
    bench::Pairs last("filter", "ms", "sqlite", false);
    for (long n : sizes) {
        // Memory is measured only at 100,000 records, so a run with another size prints no peak.
        const bench::Pairs r = run_size(dir, n, n == 100000);
        // Keeps the first size's synced pairs for the closing line, although larger sizes run
        // after it.
        if (n == sizes.front()) last = r;
    }
    std::filesystem::remove_all(dir);
    last.last_line();
    return 0;
}
