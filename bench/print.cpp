// Printing 10,000 jobs in the full format to a file: the real binary on a
// pseudo-terminal running the print menu's "All jobs in the registry", idle
// at the main menu for a moment first (from Enter at the format question to
// the report's last byte in the file: the status line, the key poll between
// jobs and the terminal included; the tone at the end of the run is not
// waited for), against the
// sqlite3 command-line tool writing the same fields of the same jobs, loaded
// into its database before the timing, as a text report of the same layout
// into a file (from its start to its report's last byte in the file, watched
// the same way: the tool's own start is in its time); cat copying a file of
// the same size is printed as the floor, timed the same way.
// Runs interleaved: plavik, sqlite3, cat, plavik, ... Nobody syncs to disk.
// Also where plavik's time goes, from the same run headless: into the file,
// into /dev/null (formatting and the output path without the file), and the
// jobs' fields and remarks read alone.
#include <fcntl.h>
#include <sqlite3.h>
#include <spawn.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "print/print.h"
#include "pty_run.h"
#include "report.h"
#include "sqlite_peer.h"
#include "support/headless_backend.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Jobs of the registry's usual shape, made from their number alone.
void build_jobs(long n) {
    static const char* const titles[] = {"GEOLOGIST", "MAIL CLERK", "PHARMACIST", "SUPERVISORY ENGINEER",
                                         "NURSE", "ACCOUNTANT", "ELECTRICIAN"};
    static const char* const agencies[] = {"FOREST SERVICE", "INTERNAL REVENUE SERVICE", "FEDERAL AVIATION ADMIN",
                                           "VETERANS AFFAIRS"};
    static const char* const cities[] = {"BISMARCK ND", "SALT LAKE CITY UT", "ALBUQUERQUE NM", "DENVER CO 80225"};
    static const char* const words[] = {"Position", "requires", "a", "valid", "state", "driver's", "license.",
                                        "Submit", "transcripts", "if", "qualifying", "on", "education."};
    plavik::create_jobs();
    auto t = rt::Table::open("PLAVIK.DBF");
    for (long i = 0; i < n; ++i) {
        const unsigned h = unsigned(i) * 2654435761u;
        t->append_blank();
        t->set("MARKED", rt::Value(h % 7 == 0));
        t->set("MGMT", rt::Value(h % 5 == 0));
        t->set("TITLE", rt::Value(titles[h % 7]));
        t->set("AREA", rt::Value(i % 2 ? "DENVER METRO" : "WY/MT"));
        t->set("GRADE1", rt::Value(int(5 + h % 5)));
        t->set("GRADE2", rt::Value(int(9 + h % 5)));
        t->set("ANNOUNCENO", rt::Value("FS-R2-26-" + std::to_string(i)));
        t->set("NO_JOBS", rt::Value(int(h % 100)));
        t->set("DATE1", rt::Value(rt::Date::from_ymd(2025, 12, 1 + int(h % 28))));
        t->set("DATE2", rt::Value(rt::Date::from_ymd(2026, 3, 1 + int(h % 28))));
        t->set("ADDR1", rt::Value(agencies[h % 4]));
        t->set("ADDR2", rt::Value("PERSONNEL OFFICE"));
        t->set("ADDR3", rt::Value("PO BOX " + std::to_string(1000 + h % 9000)));
        t->set("ADDR4", rt::Value(cities[h % 4]));
        t->set("PHONE", rt::Value("(303) 555-" + std::to_string(1000 + h % 9000)));
        t->set("CONTACT", rt::Value(i % 3 ? "L CHEN" : ""));
        std::string remarks;
        for (unsigned k = 0, nw = 8 + h % 40; k < nw; ++k)
            remarks += std::string(k ? (k % 9 == 0 ? "\x8d " : " ") : "") + words[(h + k) % 13];
        t->set("REMARKS", rt::Value(remarks));
    }
    t->flush();
}

// The print menu's run of all jobs in the full format; the menu then waits
// for a key the script does not hold.
double print_run(rt::HeadlessBackend& keys) {
    keys.type("A");
    keys.type("F");
    keys.press("Enter");
    const auto t0 = Clock::now();
    try {
        plavik::PRINT();
    } catch (const rt::ScriptExhausted&) {
    }
    const double ms = ms_since(t0);
    rt::printer_close();
    return ms;
}

// Change notices for the files of a directory: one for each write to them.
class Notices {
public:
    explicit Notices(const std::string& dir) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), IN_MODIFY) < 0) {
            std::perror("inotify");
            std::exit(1);
        }
    }
    ~Notices() { close(fd_); }
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

long file_size(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Waits for `file` to hold `expected` bytes, its size looked at after each
// write to the watched directory's files (the change notices wake the
// watch, which takes no processor from the writer meanwhile); `between`
// runs after each look. The moment it got there (bench::now_ms()), -1 past
// a minute.
template <class Between>
double watch_size(const Notices& writes, const std::string& file, long expected, Between between) {
    const double t0 = bench::now_ms();
    while (bench::now_ms() - t0 < 60000) {
        if (file_size(file) >= expected) return bench::now_ms();
        pollfd w{writes.get(), POLLIN, 0};
        if (poll(&w, 1, 5) > 0) {
            char notices[4096];
            while (read(writes.get(), notices, sizeof notices) > 0) {
            }
        }
        between();
    }
    return -1;
}

// A command run with its output into a file; its time from the start to
// the file's last byte (`expected` bytes, watched as the real binary's
// report is), or to its end when `expected` is 0.
double run_into(const std::vector<std::string>& argv, const std::string& to, long expected) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const Notices writes(std::filesystem::path(to).parent_path().string());
    const double t0 = bench::now_ms();
    pid_t pid = 0;
    int status = 0;
    const bool started = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) == 0;
    const double last_byte = started && expected > 0 ? watch_size(writes, to, expected, [] {}) : 0;
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        last_byte < 0) {
        std::printf("%s failed\n", args[0]);
        std::exit(1);
    }
    const double ms = (expected > 0 ? last_byte : bench::now_ms()) - t0;
    posix_spawn_file_actions_destroy(&fa);
    return ms;
}

// The sqlite3 tool's database: every job's fields as the table holds them
// (texts without their padding, dates as YYYY-MM-DD), written untimed.
void load_sqlite(const std::string& path) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(1);
    bench::exec(db,
                "CREATE TABLE jobs (recno INTEGER PRIMARY KEY, marked INTEGER, title TEXT, area TEXT, mgmt "
                "INTEGER, grade1 INTEGER, grade2 INTEGER, announceno TEXT, no_jobs INTEGER, date1 TEXT, date2 "
                "TEXT, addr1 TEXT, addr2 TEXT, addr3 TEXT, addr4 TEXT, addr5 TEXT, phone TEXT, contact TEXT, "
                "remarks TEXT); BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO jobs VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19)",
                       -1, &st, nullptr);
    rt::Table& t = *rt::runtime().areas.area(1);
    static const char* const names[] = {"MARKED", "TITLE", "AREA", "MGMT", "GRADE1", "GRADE2", "ANNOUNCENO",
                                        "NO_JOBS", "DATE1", "DATE2", "ADDR1", "ADDR2", "ADDR3", "ADDR4",
                                        "ADDR5", "PHONE", "CONTACT", "REMARKS"};
    for (t.go_top(); !t.eof(); t.skip()) {
        sqlite3_bind_int64(st, 1, t.recno());
        for (int k = 0; k < 18; ++k) {
            const rt::Value v = t.get(names[k]);
            if (v.is_text()) {
                const std::string x = k == 17 ? v.text() : rt::rtrim(v.text());
                sqlite3_bind_text(st, k + 2, x.data(), int(x.size()), SQLITE_TRANSIENT);
            } else if (v.is_date()) {
                const std::string d = v.date().dtos();
                const std::string x = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
                sqlite3_bind_text(st, k + 2, x.data(), int(x.size()), SQLITE_TRANSIENT);
            } else if (v.is_logical()) {
                sqlite3_bind_int(st, k + 2, v.logical());
            } else {
                sqlite3_bind_int(st, k + 2, int(v.number()));
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) std::exit(1);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

// The report in SQL: one printf a job with the full format's rows and
// columns in its format text (CR LF line ends, the code page 437 box bytes
// as they are), the remarks on the rows under their label, a dashed line
// between jobs; the tool ends each row with the line feed of its last line.
std::string report_sql() {
    const std::string box_top = "\xda" + std::string(78, '\xc4') + "\xbf",
                      box_bottom = "\xc0" + std::string(78, '\xc4') + "\xd9", dashes(80, '-');
    const std::string format =
        "%sMGMT:%s                    MARKED: %s                               RECNO:%7d\r\n\r\n"
        " GRADE2:%02d  GRADE1:%02d                             DATE1:%s  DATE2:%s\r\n" +
        box_top + "\r\n\xb3 TITLE:%-38s         AREA: %-17s \xb3\r\n" + box_bottom +
        "\r\n\r\nANNOUNCENO:%-34sNO_JOBS: %02d\r\n\r\nCONTACT:%s\r\n\r\n  PHONE:%-15s\r\n\r\n"
        "  ADDR1:%-28s\r\n  ADDR2:%-28s\r\n  ADDR3:%-28s\r\n  ADDR4:%-28s\r\n  ADDR5:%-28s\r\n\r\n"
        "REMARKS:\r\n        %s\r";
    auto mdy = [](const char* f) {
        return std::string("substr(") + f + ",6,2)||'/'||substr(" + f + ",9,2)||'/'||substr(" + f + ",3,2)";
    };
    return "SELECT printf('" + format + "', iif(recno > 1, '" + dashes +
           "\r\n', '\r\n\r\n'), iif(mgmt, 'Y', 'N'), iif(marked, 'Y', 'N'), recno, grade2, grade1, " +
           mdy("date1") + ", " + mdy("date2") +
           ", title, area, announceno, no_jobs, contact, phone, addr1, addr2, addr3, addr4, addr5, "
           "replace(remarks, '\x8d', '\r\n        ')) FROM jobs ORDER BY recno";
}

// Every field and the remarks of every job read, as the layout reads them.
double read_all() {
    rt::Table& t = *rt::runtime().areas.area(1);
    const auto t0 = Clock::now();
    size_t bytes = 0;
    for (t.go_top(); !t.eof(); t.skip())
        for (int f = 0; f < int(t.fields().size()); ++f) {
            const rt::Value v = t.get(f);
            bytes += v.is_text() ? v.text().size() : 1;
        }
    const double ms = ms_since(t0);
    if (bytes == 0) std::printf("nothing read\n");
    return ms;
}

// One print run in the real binary: start, main menu, a moment idle there
// (the start-up tone long over), print menu, all jobs in full format; the
// time from Enter at the format question to the report's last byte in the
// file (`expected` bytes; 0 on the first, untimed run: then the tone that
// ends the run). The report's size after the run in `size`.
// Its time on a processor and waiting for one in the timed span, in
// `on_cpu` and `waiting`.
double real_print_run(const std::string& dir, const std::string& prn, long expected, long& size, double& on_cpu,
                      double& waiting) {
    bench::PtyRun p({(bench::build_dir() / "plavik").string()}, dir);
    auto step = [&](const std::string& keys, const std::string& then) {
        const size_t from = p.bytes();
        p.send(keys);
        if (p.wait_for(then, from) < 0) {
            std::printf("the real binary did not show \"%s\"\n", then.c_str());
            std::exit(1);
        }
    };
    if (p.wait_for("Hit any key") < 0) std::exit(1);
    step("\r", "Job count:");
    p.settle(300);
    step("p", "PRINT WHICH JOBS");
    step("a", "Full or Callsheet");
    step("f", "F");
    const Notices writes(dir);
    const size_t from = p.bytes();
    const auto s0 = p.sched_ms();
    const double t0 = bench::now_ms();
    p.send("\r");
    double ms = -1;
    if (expected > 0) {
        // Its terminal drained between the looks at the file.
        const double last_byte = watch_size(writes, prn, expected, [&] { p.pump(0); });
        if (last_byte >= 0) {
            ms = last_byte - t0;
            const auto s1 = p.sched_ms();
            on_cpu = s1.first - s0.first;
            waiting = s1.second - s0.second;
        }
    }
    if (p.wait_for("\a", from) < 0) {   // the tone that ends the run
        std::printf("the real binary did not end the run\n");
        std::exit(1);
    }
    if (expected <= 0) ms = bench::now_ms() - t0;
    size = file_size(prn);
    p.send("q");
    p.wait_for("MAIN MENU", p.bytes() > 4000 ? p.bytes() - 4000 : 0);
    p.send("q");
    p.wait_exit();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const long n = argc > 1 ? std::atol(argv[1]) : 10000;
    char tmpl[] = "/tmp/plavik_print_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    std::filesystem::current_path(dir);
    auto hb = std::make_unique<rt::HeadlessBackend>();
    rt::HeadlessBackend& keys = *hb;
    rt::runtime().install(std::move(hb));
    plavik::reset_globals();
    rt::runtime().set.confirm = true;   // as the program sets it: Enter leaves the format field
    build_jobs(n);
    rt::runtime().areas.select(1);
    rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
    plavik::globals().M_MAXREC = n;

    const std::string prn = dir + "/PLAVIK.PRN", copy = dir + "/COPY.PRN";
    setenv("PLAVIK_PRINTER", prn.c_str(), 1);
    const std::string db = dir + "/jobs.db", report = dir + "/REPORT.PRN", sql = report_sql();
    load_sqlite(db);
    rt::runtime().areas.close_all();
    const std::vector<std::string> sqlite_cmd = {"sqlite3", "-batch", "-list", "-noheader", db, sql};
    std::printf("plavik: the real binary on a pseudo-terminal (80 x 25, xterm-256color) printing into a file,\n"
                "  idle at the main menu 300 ms first; timed from Enter at the format question to the report's\n"
                "  last byte in the file (its size watched)\n"
                "sqlite3 %s: sqlite3 -batch -list -noheader jobs.db \"SELECT printf('...', ...) FROM jobs ORDER BY "
                "recno\"\n  into a file: the same fields in the same rows and columns (one printf a job, remarks "
                "unwrapped),\n  the table loaded before the timing, timed from its start to the report's last byte in the file (its\n  size watched the same way); cat copying plavik's file: the floor; nobody syncs; %ld jobs, %d "
                "interleaved runs\n%s\n",
                sqlite3_libversion(), n, RUNS, cores.c_str());
    bench::Pairs pairs("print", "ms", "sqlite3", false);
    std::vector<double> pl, ct;
    long size = 0;
    // Once untimed: the report's size, for the timed runs to watch for.
    std::vector<double> on_cpu, waiting;
    double cpu = 0, wait = 0;
    real_print_run(dir, prn, 0, size, cpu, wait);
    run_into(sqlite_cmd, report, 0);
    const long report_size = file_size(report);
    for (int run = 0; run < RUNS; ++run) {
        std::filesystem::remove(prn);
        long got = 0;
        pl.push_back(real_print_run(dir, prn, size, got, cpu, wait));
        on_cpu.push_back(cpu);
        waiting.push_back(wait);
        if (got != size || pl.back() < 0) {
            std::printf("MISMATCH: the real binary printed %ld bytes of %ld\n", got, size);
            return 1;
        }
        std::filesystem::remove(report);
        pairs.add(pl.back(), run_into(sqlite_cmd, report, report_size));
        if (file_size(report) != report_size) {
            std::printf("MISMATCH: sqlite3 printed %ld bytes of %ld\n", file_size(report), report_size);
            return 1;
        }
        std::filesystem::remove(copy);
        ct.push_back(run_into({"cat", prn}, copy, size));
        if (file_size(copy) != size) {
            std::printf("MISMATCH: the copy has %ld bytes of %ld\n", file_size(copy), size);
            return 1;
        }
    }

    // The same run headless, into the file and into /dev/null.
    rt::runtime().areas.select(1);
    rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
    std::vector<double> headless, devnull;
    for (int run = 0; run < RUNS; ++run) {
        std::filesystem::remove(prn);
        setenv("PLAVIK_PRINTER", prn.c_str(), 1);
        headless.push_back(print_run(keys));
        setenv("PLAVIK_PRINTER", "/dev/null", 1);
        devnull.push_back(print_run(keys));
    }
    if (file_size(prn) != size) {
        std::printf("MISMATCH: the headless run printed %ld bytes, the real binary %ld\n", file_size(prn), size);
        return 1;
    }
    // BENCH_KEEP_REPORT=path keeps the report, to compare it byte for byte with another build's.
    if (const char* keep = std::getenv("BENCH_KEEP_REPORT"))
        std::filesystem::copy_file(prn, keep, std::filesystem::copy_options::overwrite_existing);
    const double reading = read_all();
    const std::string first_job = [&] {
        std::FILE* f = std::fopen(prn.c_str(), "rb");
        std::string s(200, '\0');
        s.resize(f ? std::fread(s.data(), 1, s.size(), f) : 0);
        if (f) std::fclose(f);
        return s;
    }();
    rt::runtime().areas.close_all();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (size <= 0 || first_job.find("RECNO:       1") == std::string::npos) {
        std::printf("MISMATCH: the printed file does not start with the first job\n");
        return 1;
    }
    std::printf("printed: plavik %ld bytes (%.0f a job), sqlite3 %ld bytes (%.0f a job)\n", size,
                double(size) / double(n), report_size, double(report_size) / double(n));
    const bench::Stats floor = bench::stats(ct);
    std::printf("floor, cat: min %.1f, median %.1f, max %.1f ms\n", floor.min, floor.median, floor.max);
    for (int r = 0; r < RUNS; ++r)
        std::printf("run %d: headless into the file %.1f ms, into /dev/null %.1f ms\n", r + 1,
                    headless[size_t(r)], devnull[size_t(r)]);
    const double best_file = *std::min_element(headless.begin(), headless.end());
    const double best_null = *std::min_element(devnull.begin(), devnull.end());
    std::printf("where the time goes (headless, best runs): reading the jobs %.1f ms, formatting and the run "
                "%.1f ms, writing the file %.1f ms; the real binary at best %.1f ms\n",
                reading, best_null - reading, std::max(0.0, best_file - best_null),
                *std::min_element(pl.begin(), pl.end()));
    const bench::Stats run = bench::stats(on_cpu), queued = bench::stats(waiting);
    std::printf("the real binary in the timed span (the scheduler's count): on a processor min %.1f, median %.1f, "
                "max %.1f ms; waiting for one median %.1f, max %.1f ms\n",
                run.min, run.median, run.max, queued.median, queued.max);
    pairs.report();
    return 0;
}
