// Registry import of 100,000 announcements as a user meets it: the real
// binary started on a pseudo-terminal with the registry's name, timed from
// its start to the main menu on the screen. Against it: SQLite storing the
// same announcements, read by the same line reader and parser, with one
// prepared INSERT per announcement in one transaction; and the floor,
// reading the registry and writing as many bytes as the import writes.
// Both sides make their work durable once it is done: the program syncs its
// table and memo file at the end of the import, SQLite syncs at the commit
// (synchronous=FULL, its default). Peak memory of the program after 10,000 and after
// 100,000 announcements shows whether it grows with the file.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "import/announcement.h"
#include "import/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "import_run.h"
#include "pty_run.h"
#include "support/headless_backend.h"

namespace fs = std::filesystem;

namespace {

// No keys: every poll finds none.
class NoKeys : public rt::HeadlessBackend {
public:
    // A poll with a zero timeout returns at once with k untouched; a call that may wait goes on to
    // the base class.
    bool next_key(rt::KeyEvent& k, int timeout_ms) override {
        return timeout_ms == 0 ? false : HeadlessBackend::next_key(k, timeout_ms);
    }
};

// --- SQLite's side: same reader, same parser ------------------------------------

using plavik::RegistryLines;

// Takes three codes as success because one helper serves both kinds of call: open and prepare
// return SQLITE_OK, while a finished INSERT returns SQLITE_DONE from sqlite3_step. Anything else
// ends the benchmark, so a failed store can't show up as a fast time.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n%s\n", err ? err : "?", sql);
        std::exit(1);
    }
}

// Stores one row per announcement: begin counts it, end binds the parsed fields and runs the
// INSERT. The sink owns its statement but not the connection, so it has to be destroyed before the
// database is closed.
class SqliteSink : public plavik::AnnouncementSink {
public:
    SqliteSink(sqlite3* db) : db_(db) {
        // The INSERT names no columns, so its values must stay in the order of the CREATE TABLE in
        // sqlite_import: 19 columns, the first and last a literal 0, the 17 between them bound by
        // number.
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO jobs VALUES (0, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10,"
                                 " ?11, ?12, ?13, ?14, ?15, ?16, ?17, 0)",
                                 -1, &st_, nullptr),
              db, "prepare");
    }
    ~SqliteSink() override { sqlite3_finalize(st_); }
    void begin(const plavik::Announcement&) override { ++jobs; }
    void console(const std::string&) override {}
    void end(const plavik::Announcement& a) override {
        auto text = [&](int i, const std::string& s) {
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. That holds
            // because the strings belong to the announcement, which outlives the sqlite3_step at
            // the end of this call.
            sqlite3_bind_text(st_, i, s.data(), int(s.size()), SQLITE_STATIC);
        };
        // A date becomes one integer that sorts by time: 15 March 1996 gives 1996 * 10000 + 3 *
        // 100 + 15 = 19960315. A blank date is stored as NULL.
        auto date = [&](int i, const rt::Date& d) {
            if (d.blank()) sqlite3_bind_null(st_, i);
            else sqlite3_bind_int(st_, i, d.year() * 10000 + d.month() * 100 + d.day());
        };
        text(1, a.title);
        text(2, a.area);
        sqlite3_bind_int(st_, 3, a.mgmt);
        sqlite3_bind_int(st_, 4, a.grade1);
        sqlite3_bind_int(st_, 5, a.grade2);
        text(6, a.announceno);
        sqlite3_bind_int(st_, 7, a.no_jobs);
        date(8, a.date1);
        date(9, a.date2);
        // The five address lines take parameters 10 to 14, so the phone follows at 15.
        for (int k = 0; k < 5; ++k) text(10 + k, a.addr[size_t(k)]);
        text(15, a.phone);
        text(16, a.contact);
        text(17, a.remarks);
        check(sqlite3_step(st_), db_, "insert");
        // A statement that has been stepped must be reset before it can be bound again. The reset
        // keeps the old bindings, which does no harm as the next call binds all 17 anew before it
        // steps.
        sqlite3_reset(st_);
    }
    long jobs = 0;

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Where the shared work ends: the same reader and parser, nothing stored.
class NoSink : public plavik::AnnouncementSink {
public:
    void begin(const plavik::Announcement&) override {}
    void console(const std::string&) override {}
    void end(const plavik::Announcement&) override {}
};

// Goes through the same reader setup, header skip and parse as sqlite_import, so the gap between
// the two times is roughly what SQLite's own work costs.
double parse_only_ms(const fs::path& registry) {
    const double t0 = bench::now_ms();
    plavik::line_reader().M_BUFSIZE = 32256;
    plavik::reset_line_reader();
    const int h = rt::file_open(registry.string(), rt::FO_READ);
    if (h < 0) std::exit(1);
    RegistryLines lines(h);
    // Steps over the registry's three header lines, so the parser starts at the first
    // announcement. tenfold counts on the same three.
    for (int i = 0; i < 3; ++i) lines.next();
    NoSink sink;
    plavik::parse_announcements(lines, sink, plavik::globals().SOFTCR);
    rt::file_close(h);
    return bench::now_ms() - t0;
}

// Returns the time from opening the database to closing it, and the number of announcements
// through jobs. Removing the last run's files happens before the clock starts.
double sqlite_import(const fs::path& db_path, const fs::path& registry, long& jobs) {
    // Each run needs a new database, or CREATE TABLE would fail on the existing table. A missing
    // file is no error here, which covers the first run.
    fs::remove(db_path);
    // A rollback journal left beside a new database of the same name could be taken for its own
    // and played back.
    fs::remove(db_path.string() + "-journal");
    const double t0 = bench::now_ms();
    sqlite3* db = nullptr;
    check(sqlite3_open(db_path.c_str(), &db), db, "open");
    exec(db, "PRAGMA synchronous=FULL");
    exec(db,
         "CREATE TABLE jobs (marked INTEGER, title TEXT, area TEXT, mgmt INTEGER, grade1 INTEGER,"
         " grade2 INTEGER, announceno TEXT, no_jobs INTEGER, date1 INTEGER, date2 INTEGER, addr1 TEXT,"
         " addr2 TEXT, addr3 TEXT, addr4 TEXT, addr5 TEXT, phone TEXT, contact TEXT, remarks TEXT,"
         " \"ORDER\" INTEGER)");
    // Without an open transaction each INSERT would commit, and sync, by itself.
    exec(db, "BEGIN");
    {
        plavik::line_reader().M_BUFSIZE = 32256;
        plavik::reset_line_reader();
        const int h = rt::file_open(registry.string(), rt::FO_READ);
        if (h < 0) std::exit(1);
        RegistryLines lines(h);
        for (int i = 0; i < 3; ++i) lines.next();   // the three header lines
        // The sink lives in this inner block so that its statement is finalized before the commit
        // and the close; sqlite3_close refuses a connection that still has statements.
        SqliteSink sink(db);
        plavik::parse_announcements(lines, sink, plavik::globals().SOFTCR);
        rt::file_close(h);
        jobs = sink.jobs;
    }
    // With synchronous=FULL the rows are made durable here, inside the timed span.
    exec(db, "COMMIT");
    sqlite3_close(db);
    return bench::now_ms() - t0;
}

// The floor: the registry read in the import's blocks, and as many bytes
// written as the import wrote, in blocks of the same size.
double floor_ms(const fs::path& registry, const fs::path& out, size_t bytes) {
    const double t0 = bench::now_ms();
    const int in = open(registry.c_str(), O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buf(32256);
    size_t left = bytes;
    for (;;) {
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n <= 0) break;
        // Writing keeps pace with reading until the byte count is used up. For 80,000 bytes and a
        // registry of two full blocks, the loop writes 2 * 32,256 and leaves 15,488 for the loop
        // below. With fewer bytes than the registry holds, w falls to 0 and the rest is just read.
        const size_t w = std::min(left, size_t(n));
        if (w && write(o, buf.data(), w) != ssize_t(w)) std::exit(1);
        left -= w;
    }
    // What is written here is whatever the buffer last held: the amount matters, not the content.
    while (left > 0) {
        const size_t w = std::min(left, buf.size());
        if (write(o, buf.data(), w) != ssize_t(w)) std::exit(1);
        left -= w;
    }
    close(in);
    close(o);
    return bench::now_ms() - t0;
}

// A registry of ten times the announcements: the header of `from` and its
// announcements ten times over.
void tenfold(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t body = 0;
    // Each pass moves body just past the next newline, so after three it is the offset of the
    // first announcement. For "a\nb\nc\n" it goes 2, 4, 6.
    for (int i = 0; i < 3; ++i) body = s.find('\n', body) + 1;
    std::ofstream out(to, std::ios::binary);
    out.write(s.data(), std::streamsize(body));
    // The copies are joined with nothing between them, so the registry has to end with a newline
    // for its last line to stay apart from the next copy's first.
    for (int i = 0; i < 10; ++i) out.write(s.data() + body, std::streamsize(s.size() - body));
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const fs::path dir = fs::temp_directory_path() / ("plavik-bench-import-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("generating registries of 10,000 and 100,000 announcements...\n");
    bench::make_registry(10000, dir / "r10k.txt");
    bench::make_registry(100000, dir / "r100k.txt");
    const fs::path reg = dir / "r100k.txt";
    std::printf("  100k registry: %.1f MB\n", double(fs::file_size(reg)) / 1e6);
    std::printf("plavik: the real binary on a pseudo-terminal (80 x 25, xterm-256color), from its start\n"
                "  with the registry's name to the main menu on the screen; its files synced at the end;\n"
                "  a thread per file grows and maps the file's next window while the import fills one\n");
    std::printf("sqlite %s: same line reader and parser, one prepared INSERT per announcement,\n"
                "  one transaction, synchronous=FULL (synced at the commit), journal_mode=DELETE, in-process\n",
                sqlite3_libversion());
    std::printf("floor: read the registry in 32,256-byte blocks, write the same bytes the import writes, no\n"
                "  syncs (bench/run import-floor times the floor with the syncs, interleaved)\n");
    std::printf("%d interleaved pairs (plavik, sqlite, plavik, ...); %s\n", RUNS, cores.c_str());

    // The parser runs inside this process for the SQLite and parser-alone timings, so the backend
    // and the globals are set up before the first of them. The real program runs as a process of
    // its own.
    rt::runtime().install(std::make_unique<NoKeys>());
    plavik::reset_globals();
    // This run is made for its peak memory alone, the small end of the comparison printed last.
    const bench::Import small = bench::plavik_import(dir / "w10k", dir / "r10k.txt");
    std::vector<double> ours, ours_cpu, peer, floor;
    bench::Pairs pairs("import", "ms", "sqlite", false, "%.0f");
    long rss = 0, jobs = 0;
    // The two sides take turns, so a slow drift of the machine falls on both alike.
    for (int i = 0; i < RUNS; ++i) {
        const bench::Import r = bench::plavik_import(dir / "w100k", reg);
        ours.push_back(r.ms);
        ours_cpu.push_back(r.cpu_ms);
        rss = std::max(rss, r.rss_kb);
        peer.push_back(sqlite_import(dir / "jobs.db", reg, jobs));
        pairs.add(ours.back(), peer.back());
    }
    // plavik_import empties its directory before it starts, so these are the sizes the last run
    // left. They must be read before w100k is removed below.
    const size_t written = fs::file_size(dir / "w100k/PLAVIK.DBF") + fs::file_size(dir / "w100k/PLAVIK.DBT");
    std::vector<double> parse;
    for (int i = 0; i < RUNS; ++i) parse.push_back(parse_only_ms(reg));
    // The floor runs five times whatever RUNS is, and after the pairs, not interleaved with them.
    for (int i = 0; i < 5; ++i) floor.push_back(floor_ms(reg, dir / "floor.out", written));

    const bench::Stats a = bench::stats(ours), b = bench::stats(peer), c = bench::stats(floor);
    std::printf("plavik import  min %8.1f ms  median %8.1f ms  (%.1f MB written)\n", a.min, a.median,
                double(written) / 1e6);
    const bench::Stats oc = bench::stats(ours_cpu);
    std::printf("  its CPU time min %8.1f ms  median %8.1f ms  (user + system, all its threads)\n", oc.min, oc.median);
    std::printf("sqlite import  min %8.1f ms  median %8.1f ms  (%ld jobs, %.1f MB)\n", b.min, b.median, jobs,
                double(fs::file_size(dir / "jobs.db")) / 1e6);
    const bench::Stats pa = bench::stats(parse);
    std::printf("parser alone   min %8.1f ms  median %8.1f ms  (the reader and parser both sides share)\n",
                pa.min, pa.median);
    std::printf("floor          min %8.1f ms  median %8.1f ms  (plavik / floor = %.2f)\n", c.min, c.median,
                a.median / c.median);

    // Scale: 1,000,000 announcements (the 100,000 ten times over).
    tenfold(reg, dir / "r1m.txt");
    // The sizes of these files have been taken and printed by now; nothing further down reads
    // them.
    fs::remove_all(dir / "w100k");
    fs::remove(dir / "jobs.db");
    std::vector<double> million;
    long rss_million = 0;
    for (int i = 0; i < 3; ++i) {
        const bench::Import r = bench::plavik_import(dir / "w1m", dir / "r1m.txt");
        million.push_back(r.ms);
        rss_million = std::max(rss_million, r.rss_kb);
    }
    const bench::Stats m = bench::stats(million);
    std::printf("1,000,000 jobs (%.0f MB registry): plavik import min %.0f ms, median %.0f ms, max %.0f ms (3 runs)\n",
                double(fs::file_size(dir / "r1m.txt")) / 1e6, m.min, m.median, m.max);
    std::printf("peak RSS of the program: %ld kB for 10k, %ld kB for 100k, %ld kB for 1,000,000\n", small.rss_kb,
                rss, rss_million);

    fs::remove_all(dir);
    pairs.report();
    return 0;
}
