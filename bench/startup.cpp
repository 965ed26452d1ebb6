// Start-up as a user meets it: the real binary started on a pseudo-terminal
// in a directory that is empty, or holds 100,000 or 1,000,000 jobs. Timed
// from the start: the first painted screen, the moment it waits for the
// user (the question of an empty directory, the introduction's "Hit any
// key" otherwise) and, the key sent at once, the main menu. The peer is the
// plain ncurses program of the keystroke benchmark (bench/peers/menu.cpp),
// which counts the jobs and the marked jobs of a SQLite database of as many
// rows before it paints the same main menu.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_run.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t le(const std::string& s, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}

// A jobs table of n records: the records of a small imported one repeated
// (their memo references stay valid), its memo file and settings beside it.
void grow(const fs::path& from, const fs::path& to, long n) {
    fs::create_directories(to);
    const std::string dbf = slurp(from / "PLAVIK.DBF");
    const uint32_t count = le(dbf, 4, 4), header = le(dbf, 8, 2), width = le(dbf, 10, 2);
    std::string head = dbf.substr(0, header);
    for (int i = 0; i < 4; ++i) head[size_t(4 + i)] = char(uint32_t(n) >> (8 * i) & 0xff);
    std::ofstream out(to / "PLAVIK.DBF", std::ios::binary);
    out << head;
    for (long r = 0; r < n; ++r) out.write(dbf.data() + header + size_t(r % count) * width, width);
    out << '\x1a';
    out.close();
    fs::copy_file(from / "PLAVIK.DBT", to / "PLAVIK.DBT", fs::copy_options::overwrite_existing);
    fs::copy_file(from / "PLAVIK.INI", to / "PLAVIK.INI", fs::copy_options::overwrite_existing);
}

// The peer's database: n rows with as many columns and about as many bytes.
void peer_db(const fs::path& path, long n) {
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        "PRAGMA synchronous=OFF; CREATE TABLE jobs (marked INTEGER, title TEXT, area TEXT, mgmt INTEGER,"
        " grade1 INTEGER, grade2 INTEGER, announceno TEXT, no_jobs INTEGER, date1 INTEGER, date2 INTEGER,"
        " addr1 TEXT, addr2 TEXT, addr3 TEXT, addr4 TEXT, addr5 TEXT, phone TEXT, contact TEXT,"
        " remarks TEXT, \"ORDER\" INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
        std::to_string(n) +
        ") INSERT INTO jobs SELECT x % 5 = 0, printf('%-38s', 'PROGRAM ANALYST ' || x),"
        " 'DENVER CO', 0, 9, 12, printf('DE-93-%06d', x), 1, 19930601, 19930701,"
        " 'DEPT OF ENERGY', 'PO BOX 2510', 'ROOM 4A', '', 'DENVER CO 80225', '(303) 555-0100',"
        " 'PERSONNEL OFFICE (303) 555-0100', 'Apply by mail only.', 0 FROM c;";
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::exit(1);
    }
    sqlite3_close(db);
}

struct Times {
    std::vector<double> first, ready, menu;
};

void plavik_run(const fs::path& dir, bool empty, Times& t) {
    if (empty) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    bench::PtyRun p({(bench::build_dir() / "plavik").string()}, dir);
    t.first.push_back(p.wait_for("Copyright"));
    t.ready.push_back(p.wait_for(empty ? "Would you like to create" : "Hit any key"));
    const size_t from = p.bytes();
    p.send(empty ? "N\r" : " ");
    t.menu.push_back(p.wait_for("Job count:", from));
    if (t.menu.back() < 0) {
        std::fprintf(stderr, "no main menu; the program wrote:\n%s\n", p.out().c_str());
        std::exit(1);
    }
}

void peer_run(const fs::path& db, Times& t) {
    std::vector<std::string> argv = {(bench::build_dir() / "peer_menu").string()};
    if (!db.empty()) argv.push_back(db.string());
    bench::PtyRun p(argv, db.empty() ? fs::temp_directory_path() : db.parent_path());
    t.first.push_back(p.wait_for("Copyright"));
    t.menu.push_back(p.wait_for("Job count:"));
    p.send("q");
    p.wait_exit();
}

void line(const char* what, const std::vector<double>& xs) {
    const bench::Stats s = bench::stats(xs);
    std::printf("    %-26s min %7.1f ms  median %7.1f ms\n", what, s.min, s.median);
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const fs::path dir = fs::temp_directory_path() / ("plavik-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(dir / "small");
    bench::run_or_die("/usr/bin/python3 " + (bench::source_dir() / "samples/make_registry.py").string() +
                      " 10000 " + (dir / "r10k.txt").string());
    {
        bench::PtyRun p({(bench::build_dir() / "plavik").string(), (dir / "r10k.txt").string()}, dir / "small");
        if (p.wait_for("Job count:") < 0) return 1;
        p.settle(30);
    }
    std::printf("the real binary on a pseudo-terminal, 80 x 25, TERM=xterm-256color, %d interleaved pairs a\n"
                "  case (plavik, ncurses, plavik, ...), warm\n"
                "  cache; the tables of 100,000 and 1,000,000 jobs repeat 10,000 imported announcements\n"
                "peer: plain ncursesw program counting jobs and marked jobs in SQLite %s, then painting\n",
                RUNS, sqlite3_libversion());
    std::printf("%s\n", cores.c_str());
    bench::Pairs last("startup", "ms", "ncurses+sqlite", false);
    for (const long n : {0L, 100000L, 1000000L}) {
        const fs::path work = dir / ("jobs" + std::to_string(n));
        const fs::path db = n ? dir / ("peer" + std::to_string(n) + ".db") : fs::path();
        if (n) {
            grow(dir / "small", work, n);
            peer_db(db, n);
        }
        std::printf("  %s:\n", n ? (std::to_string(n) + " jobs").c_str() : "empty directory");
        Times a, b;
        bench::Pairs menu("startup", "ms", "ncurses+sqlite", false);
        for (int i = 0; i < RUNS; ++i) {
            plavik_run(work, n == 0, a);
            peer_run(db, b);
            menu.add(a.menu.back(), b.menu.back());
        }
        line("plavik first paint", a.first);
        line(n ? "plavik \"Hit any key\"" : "plavik question", a.ready);
        line("plavik main menu", a.menu);
        line("ncurses first paint", b.first);
        line("ncurses main menu", b.menu);
        std::printf("    to the main menu:\n");
        menu.spread();
        last = menu;
    }
    fs::remove_all(dir);
    last.last_line();
    return 0;
}
