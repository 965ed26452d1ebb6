// Applying a 50-condition selection to a jobs table of 100,000 records:
// set the filter, then number the matching jobs in ORDER (as the selection
// does), against sqlite3 running the equivalent UPDATE over the same data.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/tables.h"
#include "platform/table.h"

#ifdef __has_include
#if __has_include(<sqlite3.h>)
#include <sqlite3.h>
// Set only when the header is found; without it the sqlite half is compiled out and main still
// times the table, printing n/a for the peer.
#define HAVE_SQLITE 1
#endif
#endif

namespace {

constexpr long RECORDS = 100000;

// A fixed seed makes each run draw the same sequence. The 64-bit state wraps on overflow, and the
// shift by 33 keeps its top 31 bits, so a draw fits a non-negative int.
struct Rng {
    uint64_t s = 12345;
    uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s >> 33);
    }
    // Gives 0 to n-1; n must be positive, since zero would divide by zero.
    int below(int n) { return int(next() % uint32_t(n)); }
};

const char* const WORDS[] = {"ENGINEER", "CLERK", "NURSE", "TECHNICIAN", "ANALYST", "MECHANIC",
                             "SUPERVISOR", "ASSISTANT", "OFFICER", "SPECIALIST", "PILOT", "COOK"};
const char* const AREAS[] = {"WASHINGTON DC", "ATLANTA GA", "DENVER CO", "SEATTLE WA", "BOSTON MA"};

struct Job {
    bool marked, mgmt;
    std::string title, area, announceno, addr[5], phone, contact, remarks;
    int grade1, grade2, no_jobs;
    rt::Date date1, date2;
};

// All fields share one generator, so adding or moving a draw changes every later job and with it
// the number selected.
Job make_job(Rng& r) {
    Job j;
    j.marked = r.below(4) == 0;
    j.mgmt = r.below(5) == 0;
    j.title = std::string(WORDS[r.below(12)]) + " " + WORDS[r.below(12)];
    j.area = AREAS[r.below(5)];
    j.announceno = "ANN-" + std::to_string(r.below(90000) + 10000);
    for (int k = 0; k < 5; ++k) j.addr[k] = "LINE " + std::to_string(k) + " " + AREAS[r.below(5)];
    j.phone = "(202) 555-" + std::to_string(1000 + r.below(9000));
    j.contact = "CONTACT " + std::string(WORDS[r.below(12)]);
    j.remarks = r.below(3) == 0 ? std::string("REMARK ") + WORDS[r.below(12)] : "";
    j.grade1 = 1 + r.below(15);
    // grade1 is 1 to 15, so grade2 reaches 18 at most. The filter's false conditions depend on
    // such limits: none of grade1>15 to grade1>19 can match.
    j.grade2 = j.grade1 + r.below(4);
    j.no_jobs = 1 + r.below(99);
    // Offsets 0 to 364 keep date1 within 1993, and date2 falls 14 to 73 days later, so no job
    // comes before the 1990 dates in the filter.
    j.date1 = rt::Date::from_ymd(1993, 1, 1) + r.below(365);
    j.date2 = j.date1 + 14 + r.below(60);
    return j;
}

// Cuts or fills with blanks to exactly w characters: "COOK" at width 6 gets two blanks.
std::string pad(const std::string& s, size_t w) { return s.size() >= w ? s.substr(0, w) : s + std::string(w - s.size(), ' '); }

// One condition in both languages.
struct Cond { std::string xbase, sql; };

std::vector<std::vector<Cond>> groups() {
    // Five groups of ten conditions joined by OR, the groups joined by AND:
    // most conditions are false, so nearly every one is evaluated per job.
    auto word = [](const std::string& w, const std::string& field, const std::string& sqlfield) {
        // instr gives a position counted from 1, or 0 when absent, hence the >0. The word goes
        // between single quotes unescaped, so it must not contain one.
        return Cond{"'" + w + "'$" + field, "instr(" + sqlfield + ",'" + w + "')>0"};
    };
    std::vector<std::vector<Cond>> g(5);
    for (int i = 0; i < 5; ++i) {
        auto& c = g[size_t(i)];
        c.push_back(word("ZQX" + std::to_string(i), "title", "title"));
        c.push_back(word("NOWHERE" + std::to_string(i), "area", "area"));
        // In SQL the five columns were padded to 28 characters each, so this searches a string of
        // 140 for a word that no address holds.
        c.push_back(word("QQ" + std::to_string(i), "addr1+addr2+addr3+addr4+addr5",
                         "(addr1||addr2||addr3||addr4||addr5)"));
        c.push_back(word("XX-" + std::to_string(i), "announceno", "announceno"));
        c.push_back(word("NOBODY", "contact", "contact"));
        c.push_back(word("999-", "phone", "phone"));
        c.push_back({"grade1>" + std::to_string(15 + i), "grade1>" + std::to_string(15 + i)});
        c.push_back({"no_jobs=" + std::to_string(100 + i), "no_jobs=" + std::to_string(100 + i)});
        // The SQL dates are text in year, month, day order, so comparing strings compares dates.
        // For i=2 the pair is 01/03/90 and 19900103.
        c.push_back({"date2<ctod(\"01/0" + std::to_string(1 + i) + "/90\")", "date2<'1990010" + std::to_string(1 + i) + "'"});
        // The one that lets some jobs through.
        switch (i) {
            // The deciding condition is pushed last, so even an evaluation that stops at the first
            // true one goes through nine false ones before it.
            case 0: c.push_back({".not.marked", "NOT marked"}); break;
            case 1: c.push_back({"grade2>3", "grade2>3"}); break;
            case 2: c.push_back({"date1>ctod(\"02/01/93\")", "date1>'19930201'"}); break;
            case 3: c.push_back({"no_jobs<90", "no_jobs<90"}); break;
            default: c.push_back({".not.mgmt.or.'ENGINEER'$title", "NOT mgmt OR instr(title,'ENGINEER')>0"}); break;
        }
    }
    return g;
}

// The brackets around each group are needed because AND binds tighter than OR; without them the
// groups would run into each other.
std::string join(bool sql) {
    std::string out;
    for (const auto& g : groups()) {
        if (!out.empty()) out += sql ? " AND " : ".AND.";
        out += "(";
        for (size_t k = 0; k < g.size(); ++k) {
            if (k) out += sql ? " OR " : ".OR.";
            out += sql ? "(" + g[k].sql + ")" : g[k].xbase;
        }
        out += ")";
    }
    return out;
}

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// This is the highest resident size so far, in KB on Linux, and it never falls. A difference of
// two readings shows only growth beyond the earlier peak.
long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

#ifdef HAVE_SQLITE
long g_counter = 0;
// Counts up before returning, so the first matching row gets 1 and the counter ends as the number
// of rows numbered.
void next_number(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, ++g_counter); }

double run_sqlite(const std::vector<Job>& jobs, long& matched) {
    sqlite3* db = nullptr;
    // The relative name puts the database in the temporary directory main has changed to, which is
    // removed at the end.
    sqlite3_open("jobs.sqlite", &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE jobs(marked INT, title TEXT, area TEXT, mgmt INT, grade1 INT, grade2 INT,"
                 " announceno TEXT, no_jobs INT, date1 TEXT, date2 TEXT, addr1 TEXT, addr2 TEXT, addr3 TEXT,"
                 " addr4 TEXT, addr5 TEXT, phone TEXT, contact TEXT, remarks TEXT, ord INT)",
                 nullptr, nullptr, nullptr);
    // One transaction around all the inserts; otherwise each would commit by itself.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO jobs VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)", -1, &ins, nullptr);
    for (const auto& j : jobs) {
        int k = 1;
        // k moves on with each bind, so the calls below must follow the column order.
        // SQLITE_TRANSIENT makes sqlite copy the text, which is needed because pad's result is
        // gone before the step.
        auto text = [&](const std::string& s) { sqlite3_bind_text(ins, k++, s.c_str(), -1, SQLITE_TRANSIENT); };
        sqlite3_bind_int(ins, k++, j.marked);
        text(pad(j.title, 38));
        text(pad(j.area, 17));
        sqlite3_bind_int(ins, k++, j.mgmt);
        sqlite3_bind_int(ins, k++, j.grade1);
        sqlite3_bind_int(ins, k++, j.grade2);
        text(pad(j.announceno, 20));
        sqlite3_bind_int(ins, k++, j.no_jobs);
        text(j.date1.dtos());
        text(j.date2.dtos());
        for (const auto& a : j.addr) text(pad(a, 28));
        text(pad(j.phone, 15));
        text(pad(j.contact, 80));
        text(j.remarks);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Registered without the deterministic flag, so sqlite may not reuse one result for several
    // rows.
    sqlite3_create_function(db, "nextn", 0, SQLITE_UTF8, nullptr, next_number, nullptr, nullptr);

    const std::string update = "UPDATE jobs SET ord = nextn() WHERE " + join(true);
    double t0 = now_ms();
    g_counter = 0;
    char* err = nullptr;
    if (sqlite3_exec(db, update.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        sqlite3_free(err);
    }
    double t = now_ms() - t0;
    matched = g_counter;
    sqlite3_close(db);
    return t;
}
#endif

}  // namespace

int main() {
    namespace fs = std::filesystem;
    // mkdtemp writes the real name over the X's in this string, so the later remove_all finds the
    // directory.
    std::string dir = (fs::temp_directory_path() / "plavik-bench-filter-XXXXXX").string();
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) return 1;

    Rng r;
    std::vector<Job> jobs;
    jobs.reserve(RECORDS);
    for (long i = 0; i < RECORDS; ++i) jobs.push_back(make_job(r));

    plavik::create_jobs();
    {
        auto t = rt::Table::open("PLAVIK.DBF");
        for (const auto& j : jobs) {
            t->append_blank();
            // Fields are set by position, in the same order as the sqlite columns; 10 to 14 are
            // the address lines.
            t->set(0, rt::Value(j.marked));
            t->set(1, rt::Value(j.title));
            t->set(2, rt::Value(j.area));
            t->set(3, rt::Value(j.mgmt));
            t->set(4, rt::Value(j.grade1));
            t->set(5, rt::Value(j.grade2));
            t->set(6, rt::Value(j.announceno));
            t->set(7, rt::Value(j.no_jobs));
            t->set(8, rt::Value(j.date1));
            t->set(9, rt::Value(j.date2));
            for (int k = 0; k < 5; ++k) t->set(10 + k, rt::Value(j.addr[k]));
            t->set(15, rt::Value(j.phone));
            t->set(16, rt::Value(j.contact));
            if (!j.remarks.empty()) t->set(17, rt::Value(j.remarks));
        }
    }
    // Read after loading, so the peak reached while building the jobs is not counted as the
    // filter's.
    const long rss_before = peak_rss_kb();

    // The selection as the program applies it.
    auto t = rt::Table::open("PLAVIK.DBF");
    const std::string filt = join(false);
    double t0 = now_ms();
    t->set_filter(filt);
    long selected = 0;
    const int order = t->field_index("ORDER");
    // The filter does not mention ORDER, so writing it during the walk cannot change which records
    // match.
    for (t->go_top(); !t->eof(); t->skip()) t->set(order, rt::Value(++selected));
    t->go_top();
    // Flushed before the clock is read, so the time includes writing out the numbers.
    t->flush();
    double plavik_ms = now_ms() - t0;
    const long rss_growth = peak_rss_kb() - rss_before;
    t.reset();

    std::printf("records %ld, conditions 50, selected %ld, memory growth while filtering %ld KB\n", RECORDS,
                selected, rss_growth);
#ifdef HAVE_SQLITE
    long matched = 0;
    double sqlite_ms = run_sqlite(jobs, matched);
    // Different counts mean the two filters are not equivalent and the ratio compares unlike work;
    // the run only warns and goes on.
    if (matched != selected) std::printf("warning: sqlite matched %ld\n", matched);
    std::printf("table_filter: plavik %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", plavik_ms, sqlite_ms,
                plavik_ms / sqlite_ms);
#else
    std::printf("table_filter: plavik %.1f ms, sqlite3 n/a ms, ratio n/a\n", plavik_ms);
#endif
    fs::remove_all(dir);
    return 0;
}
