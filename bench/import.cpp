// Registry import of 100,000 announcements: the real import on the headless
// screen, against `wc -l` on the same file (the floor of reading it) and
// sqlite3's CSV import of the same records. Peak memory after 10,000 and
// after 100,000 announcements shows whether it grows with the file.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/globals.h"
#include "data/tables.h"
#include "import/newjob.h"
#include "support/headless_backend.h"
#include "platform/core/runtime.h"

namespace fs = std::filesystem;

namespace {

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string generator() {
    for (const fs::path& p : {fs::path("samples/make_registry.py"),
                              fs::canonical("/proc/self/exe").parent_path().parent_path() / "samples/make_registry.py"}) {
        if (fs::exists(p)) return fs::absolute(p).string();
    }
    std::fprintf(stderr, "make_registry.py not found: run from the source directory\n");
    std::exit(1);
}

void run(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

double timed(const std::string& cmd) {
    const double t0 = now_ms();
    run(cmd);
    return now_ms() - t0;
}

// No keys: every poll finds none, however long the import runs.
class NoKeys : public rt::HeadlessBackend {
public:
    bool next_key(rt::KeyEvent& k, int timeout_ms) override {
        return timeout_ms == 0 ? false : HeadlessBackend::next_key(k, timeout_ms);
    }
};

// The import into a fresh jobs table in its own directory.
double import_ms(const fs::path& work, const fs::path& registry) {
    fs::create_directories(work);
    const fs::path back = fs::current_path();
    fs::current_path(work);
    rt::R().install(std::make_unique<NoKeys>());
    plavik::reset_globals();
    plavik::create_jobs();
    rt::R().areas.select(1);
    rt::R().areas.use("PLAVIK.DBF", "PLAVIK");
    plavik::G().M_PARM = true;
    plavik::G().FNAME = registry.string();

    const double t0 = now_ms();
    plavik::NEWJOB();
    const double t = now_ms() - t0;

    const long n = rt::R().areas.current()->reccount();
    rt::R().areas.close_all();
    fs::current_path(back);
    std::printf("  imported %ld jobs in %.1f ms\n", n, t);
    return t;
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("plavik-bench-import-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string gen = "/usr/bin/python3 " + generator();

    std::printf("generating registries of 10,000 and 100,000 announcements...\n");
    run(gen + " 10000 " + (dir / "r10k.txt").string());
    run(gen + " 100000 " + (dir / "r100k.txt").string() + " --csv " + (dir / "r100k.csv").string());
    const auto bytes = fs::file_size(dir / "r100k.txt");
    std::printf("  100k registry: %.1f MB\n", double(bytes) / 1e6);

    import_ms(dir / "w10k", dir / "r10k.txt");
    const long rss10 = peak_rss_kb();
    const double plavik_ms = import_ms(dir / "w100k", dir / "r100k.txt");
    const long rss100 = peak_rss_kb();

    const std::string reg = (dir / "r100k.txt").string();
    timed("wc -l " + reg + " >/dev/null");   // warm
    const double wc_ms = timed("wc -l " + reg + " >/dev/null");
    const double sqlite_ms = timed("sqlite3 " + (dir / "jobs.db").string() + " \".mode csv\" \".import " +
                                   (dir / "r100k.csv").string() + " jobs\"");

    const auto dbf = fs::file_size(dir / "w100k/PLAVIK.DBF");
    const auto dbt = fs::file_size(dir / "w100k/PLAVIK.DBT");
    std::printf("plavik import  %8.1f ms  (%.1f MB written: table %.1f MB, memo %.1f MB)\n", plavik_ms,
                double(dbf + dbt) / 1e6, double(dbf) / 1e6, double(dbt) / 1e6);
    std::printf("wc -l          %8.1f ms  (plavik / wc -l = %.2f)\n", wc_ms, plavik_ms / wc_ms);
    std::printf("sqlite3 import %8.1f ms\n", sqlite_ms);
    std::printf("peak RSS after 10k: %ld kB, after 100k: %ld kB\n", rss10, rss100);

    fs::remove_all(dir);
    std::printf("import: plavik %.0f ms, sqlite %.0f ms, ratio %.2f\n", plavik_ms, sqlite_ms,
                plavik_ms / sqlite_ms);
    return 0;
}
