// The import against its floor: the real binary on a pseudo-terminal
// importing 100,000 announcements (from its start with the registry's name
// to the main menu on the screen), against the least that work can cost,
// measured interleaved in the same run: the registry read in the import's
// blocks, and as many bytes written to two files as the import's jobs table
// and memo file hold, with the syncs the import makes (counted once by
// strace on an untimed import, each made again on the floor's file of the
// same kind, in the same order). Where the import sets the disk to writing
// what it has appended as it goes (sync_file_range with only
// SYNC_FILE_RANGE_WRITE: a start, which makes nothing durable), that is no
// sync; a stricter floor, timed in the same run, does the same on that
// file, every window's worth of bytes written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import_run.h"
#include "platform/table/mapped_tail.h"
#include "pty_run.h"
#include "report.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t PAGE = 4096;
constexpr uint64_t WINDOW = rt::MappedTail::WINDOW;   // the import's write window

// A sync the import made: the call, and whether on the memo file.
struct Sync {
    std::string call;
    bool memo = false;
};

// What one import did to make its files durable: its syncs, and the
// write-outs it started on each file (DBF, DBT) without waiting.
struct Trace {
    std::vector<Sync> syncs;
    long write_outs[2] = {0, 0};
};

// The syncs of one import, traced: every fsync, fdatasync, sync_file_range
// and msync with the file it named (an msync names none: it counts for the
// jobs table, the file the program maps). A sync_file_range that only
// starts the writing is a write-out, not a sync.
Trace traced_syncs(const fs::path& work, const fs::path& registry) {
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path log = work.parent_path() / "syncs.log";
    {
        bench::PtyRun p({"strace", "-f", "-qq", "-y", "-e", "trace=fsync,fdatasync,sync_file_range,msync,syncfs,sync",
                         "-o", log.string(), (bench::build_dir() / "plavik").string(), registry.string()},
                        work);
        if (p.wait_for("Job count:", 0, 300000) < 0) {
            std::fprintf(stderr, "the traced import never reached the main menu\n");
            std::exit(1);
        }
        p.settle(50);
    }
    Trace trace;
    std::vector<Sync>& syncs = trace.syncs;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        for (const char* call : {"fsync(", "fdatasync(", "sync_file_range(", "msync(", "syncfs(", "sync("}) {
            const size_t at = line.find(call);
            if (at == std::string::npos || (at > 0 && line[at - 1] != ' ')) continue;
            if (line.find(".DBF") == std::string::npos && line.find(".DBT") == std::string::npos &&
                std::string(call) != "msync(")
                break;
            const bool memo = line.find(".DBT") != std::string::npos;
            if (std::string(call) == "sync_file_range(" && line.find("SYNC_FILE_RANGE_WAIT") == std::string::npos) {
                ++trace.write_outs[memo ? 1 : 0];
                break;
            }
            syncs.push_back(Sync{std::string(call, std::strlen(call) - 1), memo});
            break;
        }
    }
    return trace;
}

// The floor: the registry read in 32,256-byte blocks (the import's), the
// two files written alongside in the same share of each block, the rest at
// the end, then the syncs. A file the import wrote out as it went is
// written out the same way: once a window's worth of bytes has been written
// since the last start, the pages written since then (never the first, the
// header's) are set to be written, without waiting.
double floor_ms(const fs::path& registry, const fs::path& dir, uint64_t dbf, uint64_t dbt,
                const std::vector<Sync>& syncs, const bool write_out[2]) {
    const double t0 = bench::now_ms();
    const int in = open(registry.c_str(), O_RDONLY);
    const int f[2] = {open((dir / "FLOOR.DBF").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644),
                      open((dir / "FLOOR.DBT").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644)};
    if (in < 0 || f[0] < 0 || f[1] < 0) std::exit(1);
    const uint64_t total = fs::file_size(registry);
    uint64_t left[2] = {dbf, dbt};
    std::vector<char> buf(32256);
    uint64_t written[2] = {0, 0}, started[2] = {PAGE, PAGE};
    const auto put = [&](int k, uint64_t n) {
        if (n && write(f[k], buf.data(), n) != ssize_t(n)) std::exit(1);
        left[k] -= n;
        written[k] += n;
        if (write_out[k] && written[k] >= started[k] + WINDOW) {
            const uint64_t end = written[k] & ~(PAGE - 1);
            sync_file_range(f[k], off_t(started[k]), off_t(end - started[k]), SYNC_FILE_RANGE_WRITE);
            started[k] = end;
        }
    };
    for (;;) {
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n <= 0) break;
        for (int k = 0; k < 2; ++k)
            put(k, std::min<uint64_t>(left[k], (k ? dbt : dbf) * uint64_t(n) / total + 1));
    }
    for (int k = 0; k < 2; ++k)
        while (left[k] > 0) put(k, std::min<uint64_t>(left[k], buf.size()));
    for (const Sync& s : syncs) {
        const int fd = f[s.memo ? 1 : 0];
        if (s.call == "fsync") fsync(fd);
        else if (s.call == "syncfs") syncfs(fd);
        else if (s.call == "sync") sync();
        else fdatasync(fd);   // fdatasync, and sync_file_range and msync of written data
    }
    close(in);
    close(f[0]);
    close(f[1]);
    return bench::now_ms() - t0;
}

}  // namespace

int main() {
    const std::string cores = bench::pin_cpus();
    const int RUNS = bench::pair_count();
    const fs::path dir = fs::temp_directory_path() / ("plavik-bench-import-floor-" + std::to_string(getpid()));
    fs::create_directories(dir / "floor");
    std::printf("generating a registry of 100,000 announcements...\n");
    const fs::path reg = dir / "r100k.txt";
    bench::make_registry(100000, reg);
    const Trace trace = traced_syncs(dir / "w100k", reg);
    const std::vector<Sync>& syncs = trace.syncs;
    const bool write_out[2] = {trace.write_outs[0] > 0, trace.write_outs[1] > 0};
    const bool none[2] = {false, false};
    const uint64_t dbf = fs::file_size(dir / "w100k/PLAVIK.DBF"), dbt = fs::file_size(dir / "w100k/PLAVIK.DBT");
    std::string sync_list;
    for (const Sync& s : syncs) sync_list += " " + s.call + (s.memo ? "(DBT)" : "(DBF)");
    std::printf("  registry %.1f MB; the import wrote PLAVIK.DBF %.1f MB and PLAVIK.DBT %.1f MB with %zu syncs:%s\n",
                double(fs::file_size(reg)) / 1e6, double(dbf) / 1e6, double(dbt) / 1e6, syncs.size(),
                syncs.empty() ? " none" : sync_list.c_str());
    std::printf("  and started writing out what it had appended as it went: %ld times on PLAVIK.DBF, %ld on "
                "PLAVIK.DBT\n  (sync_file_range, SYNC_FILE_RANGE_WRITE; floor+write-outs does the same every %llu KB "
                "written)\n",
                trace.write_outs[0], trace.write_outs[1], (unsigned long long)(WINDOW >> 10));
    std::printf("plavik: the real binary on a pseudo-terminal (80 x 25, xterm-256color), from its start\n"
                "  with the registry's name to the main menu on the screen (a thread per file grows and\n"
                "  maps the next window and starts the write-outs; the floor does its work on one thread)\n");
    std::printf("floor: read the registry in 32,256-byte blocks, write as many bytes to two new files, then\n"
                "  the same syncs on the file of the same kind; floor+write-outs: the same, the files also\n"
                "  written out as they grow where the import did so; %d interleaved triples; %s\n",
                RUNS, cores.c_str());
    // The floor of the last line is the registry read, the bytes written and
    // the same syncs; the stricter floor also starts the import's write-outs
    // as it writes, so that its syncs find as little left as the import's.
    bench::Pairs pairs("import-floor", "ms", "floor", false, "%.1f");
    bench::Pairs strict("import-floor", "ms", "floor+write-outs", false, "%.1f");
    std::vector<double> unsynced;
    for (int i = 0; i < RUNS; ++i) {
        const bench::Import r = bench::plavik_import(dir / "w100k", reg);
        pairs.add(r.ms, floor_ms(reg, dir / "floor", dbf, dbt, syncs, none));
        strict.add(r.ms, floor_ms(reg, dir / "floor", dbf, dbt, syncs, write_out));
        unsynced.push_back(floor_ms(reg, dir / "floor", dbf, dbt, {}, none));
    }
    fs::remove_all(dir);
    const bench::Stats u = bench::stats(unsynced);
    std::printf("the floor without the syncs: min %.1f, median %.1f, max %.1f ms; the syncs cost the floor %.1f ms "
                "(medians)\n",
                u.min, u.median, u.max, pairs.peer().median - u.median);
    strict.spread();
    pairs.report();
    return 0;
}
