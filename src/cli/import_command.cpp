// plavik import FILE: the registry import without the screen, for a job
// that runs every week. The same header test, parser and records as the
// import at the screen; the old jobs replaced without the question the
// screen asks; autoexec.sub applied afterwards when it exists.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/globals.h"
#include "cli/commands.h"
#include "cli/jobs_access.h"
#include "data/jobs_table.h"
#include "data/tables.h"
#include "import/newjob.h"
#include "import/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/io/streams.h"
#include "subset/criterion.h"
#include "subset/subset_files.h"

namespace plavik::cli {

namespace {

constexpr double PROGRESS_SECONDS = 0.2;   // how often the count on a terminal is renewed

// Passes the announcements on to the writer and, on a terminal, keeps a
// count of the jobs read on standard error.
class ProgressSink : public AnnouncementSink {
public:
    ProgressSink(JobWriter& w, bool shown) : w_(w), shown_(shown) {}
    ~ProgressSink() override { done(); }
    void begin(const Announcement& a) override {
        w_.begin(a);
        if (shown_ && rt::seconds() >= next_) {
            std::fprintf(stderr, "\rReading job %ld", w_.jobs());
            std::fflush(stderr);
            next_ = rt::seconds() + PROGRESS_SECONDS;
            drawn_ = true;
        }
    }
    void console(const std::string& text) override { w_.console(text); }
    void end(const Announcement& a) override { w_.end(a); }
    // The count line cleared.
    void done() {
        if (drawn_) std::fprintf(stderr, "\r\033[K");
        drawn_ = false;
    }

private:
    JobWriter& w_;
    bool shown_;
    bool drawn_ = false;
    double next_ = 0;
};

class BatchImport : public ImportView {
public:
    void reading(const std::string&) override {}
    AnnouncementSink& sink(JobWriter& writer) override {
        progress_.emplace(writer, rt::stderr_is_terminal());
        return *progress_;
    }
    void stamp_failed(int code) override { stamp_text_ = std::strerror(code); }
    void reopen() override { open_jobs_in_area(); }
    const std::string& stamp_text() const { return stamp_text_; }
    // The count line goes before anything else is written.
    void done() {
        if (progress_) progress_->done();
    }

private:
    std::optional<ProgressSink> progress_;
    std::string stamp_text_;
};

std::string jobs_word(long n) { return std::to_string(n) + (n == 1 ? " job" : " jobs"); }

}  // namespace

int run_import(const Command& c) {
    const std::string& name = c.operands.at(0);
    // A name that is no regular file (a directory, a FIFO) would block or
    // fail the reading: it cannot be read.
    if (!rt::file_exists(name)) throw CommandFailure{"cannot read " + name + ": " + std::strerror(ENOENT)};
    if (!rt::is_regular_file(name)) throw CommandFailure{"cannot read " + name + ": not a regular file"};
    const int probe = rt::file_open(name, rt::FO_READ);
    if (probe < 0) throw CommandFailure{"cannot read " + name + ": " + std::strerror(rt::file_error())};
    rt::file_close(probe);

    line_reader().M_BUFSIZE = 32256;
    RegistryFile file;
    std::string header;
    if (!open_registry(name, false, file, header))
        throw CommandFailure{name + ": not a job registry file (bad job registry file format)"};

    Globals& g = globals();
    g.M_PARM = true;
    g.FNAME = name;
    open_jobs_for_import();
    const rt::Date issue = registry_date(cols(header, 72, 79));
    BatchImport view;
    const ImportResult done = import_registry(file, header, issue, view);
    view.done();

    int code = EXIT_OK;
    std::string matches = "all match (no autoexec.sub)";
    if (done.stamp_error != 0) {
        tell("cannot stamp PLAVIK.DBT with the issue date " + issue.mdy() + ": " + view.stamp_text());
        if (rt::file_exists("autoexec.sub")) matches = "all match (autoexec.sub not applied)";
        code = EXIT_FAILED;
    } else if (rt::file_exists("autoexec.sub")) {
        std::string why;
        if (const auto sub = read_subset("autoexec.sub", why); sub && (why = take_criterion(*sub, jobs_table())).empty()) {
            apply_criterion_quiet();
            matches = std::to_string(*g.M_SELECTED) + " match autoexec.sub";
        } else {
            tell(why);
            matches = "all match (autoexec.sub not applied)";
            code = EXIT_FAILED;
        }
    }
    if (done.long_line > 0) {
        tell(name + ": stopped at line " + std::to_string(done.long_line) + ": longer than " +
             std::to_string(line_reader().M_BUFSIZE) + " bytes");
        code = EXIT_FAILED;
    }
    std::printf("%s imported from %s, %s\n", jobs_word(g.M_MAXREC).c_str(), name.c_str(), matches.c_str());
    return code;
}

}  // namespace plavik::cli
