// What the import benchmarks share: the sample registry made to a size,
// and the real program importing it on a pseudo-terminal.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pty_run.h"

namespace bench {

// A registry of n announcements (samples/make_registry.py, deterministic).
inline void make_registry(long n, const std::filesystem::path& to) {
    run_or_die("/usr/bin/python3 " + (source_dir() / "samples/make_registry.py").string() + " " +
               std::to_string(n) + " " + to.string());
}

struct Import {
    double ms = -1;
    long rss_kb = 0;
    double cpu_ms = 0;
};

// The real program imports the registry into an empty directory; the time
// until its main menu shows, and its peak memory.
inline Import plavik_import(const std::filesystem::path& work, const std::filesystem::path& registry) {
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    Import r;
    PtyRun p({(build_dir() / "plavik").string(), registry.string()}, work);
    r.ms = p.wait_for("Job count:", 0, 120000);
    if (r.ms < 0) {
        std::fprintf(stderr, "the main menu never came; the program wrote:\n%s\n", p.out().c_str());
        std::exit(1);
    }
    p.settle(20);
    r.rss_kb = p.peak_rss_kb();
    r.cpu_ms = p.cpu_ms();
    return r;
}

}  // namespace bench
