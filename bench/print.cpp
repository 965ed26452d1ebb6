// Printing 10,000 jobs in the full format to a file: the real binary on a
// pseudo-terminal running the print menu's "All jobs in the registry" (from
// Enter at the format question to the tone at the end of the run: the status
// line, the key poll between jobs and the terminal included), against cat
// copying a file of the same size in the same run. Neither side syncs to
// disk. Also where plavik's time goes, from the same run headless: into the
// file, into /dev/null (formatting and the output path without the file),
// and the jobs' fields and remarks read alone.
#include <fcntl.h>
#include <spawn.h>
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

#include "app/globals.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "print/print.h"
#include "pty_run.h"
#include "support/headless_backend.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RUNS = 5;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

double cat_copy(const std::string& from, const std::string& to) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(from.c_str()), nullptr};
    const auto t0 = Clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "cat", &fa, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("cat failed\n");
        std::exit(1);
    }
    const double ms = ms_since(t0);
    posix_spawn_file_actions_destroy(&fa);
    return ms;
}

// Every field and the remarks of every job read, as the layout reads them.
double read_all() {
    rt::Table& t = *rt::R().areas.area(1);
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

// One print run in the real binary: start, main menu, print menu, all jobs
// in full format; the time from Enter at the format question to the tone.
double real_print_run(const std::string& dir) {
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
    step("p", "PRINT WHICH JOBS");
    step("a", "Full or Callsheet");
    step("f", "F");
    const double t0 = bench::now_ms();
    step("\r", "\a");   // the tone that ends the run
    const double ms = bench::now_ms() - t0;
    p.send("q");
    p.wait_for("MAIN MENU", p.bytes() > 4000 ? p.bytes() - 4000 : 0);
    p.send("q");
    p.wait_exit();
    return ms;
}

long file_size(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 10000;
    char tmpl[] = "/tmp/plavik_print_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    std::filesystem::current_path(dir);
    auto hb = std::make_unique<rt::HeadlessBackend>();
    rt::HeadlessBackend& keys = *hb;
    rt::R().install(std::move(hb));
    plavik::reset_globals();
    rt::R().set.confirm = true;   // as the program sets it: Enter leaves the format field
    build_jobs(n);
    rt::R().areas.select(1);
    rt::R().areas.use("PLAVIK.DBF", "PLAVIK");
    plavik::G().M_MAXREC = n;

    const std::string prn = dir + "/PLAVIK.PRN", copy = dir + "/COPY.PRN";
    setenv("PLAVIK_PRINTER", prn.c_str(), 1);
    rt::R().areas.close_all();
    std::printf("peers: the real plavik on a pseudo-terminal (80 x 25, xterm-256color) printing into a file; cat "
                "copying a file of the same size; neither side syncs; %ld jobs, %d runs\n",
                n, RUNS);
    std::vector<double> pl, ct, ratio;
    long size = 0;
    for (int run = 0; run < RUNS; ++run) {
        std::filesystem::remove(prn);
        pl.push_back(real_print_run(dir));
        size = file_size(prn);
        std::filesystem::remove(copy);
        ct.push_back(cat_copy(prn, copy));
        ratio.push_back(pl.back() / ct.back());
        if (file_size(copy) != size) {
            std::printf("MISMATCH: the copy has %ld bytes of %ld\n", file_size(copy), size);
            return 1;
        }
    }

    // The same run headless, into the file and into /dev/null.
    rt::R().areas.select(1);
    rt::R().areas.use("PLAVIK.DBF", "PLAVIK");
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
    const double reading = read_all();
    const std::string first_job = [&] {
        std::FILE* f = std::fopen(prn.c_str(), "rb");
        std::string s(200, '\0');
        s.resize(f ? std::fread(s.data(), 1, s.size(), f) : 0);
        if (f) std::fclose(f);
        return s;
    }();
    rt::R().areas.close_all();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (size <= 0 || first_job.find("RECNO:       1") == std::string::npos) {
        std::printf("MISMATCH: the printed file does not start with the first job\n");
        return 1;
    }
    std::printf("printed: %ld bytes, %.0f bytes a job\n", size, double(size) / double(n));
    for (int r = 0; r < RUNS; ++r)
        std::printf("run %d: plavik %.1f ms, cat %.1f ms; headless into the file %.1f ms, into /dev/null %.1f ms\n",
                    r + 1, pl[size_t(r)], ct[size_t(r)], headless[size_t(r)], devnull[size_t(r)]);
    std::printf("min: plavik %.1f ms, cat %.1f ms\n", *std::min_element(pl.begin(), pl.end()),
                *std::min_element(ct.begin(), ct.end()));
    const double best_file = *std::min_element(headless.begin(), headless.end());
    const double best_null = *std::min_element(devnull.begin(), devnull.end());
    std::printf("where the time goes (headless, best runs): reading the jobs %.1f ms, formatting and the run "
                "%.1f ms, writing the file %.1f ms; the real binary at best %.1f ms\n",
                reading, best_null - reading, std::max(0.0, best_file - best_null),
                *std::min_element(pl.begin(), pl.end()));
    std::printf("print: plavik %.1f ms, cat %.1f ms, ratio %.2f\n", median(pl), median(ct), median(ratio));
    return 0;
}
