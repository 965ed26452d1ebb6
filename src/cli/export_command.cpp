// plavik export: the jobs written for other tools, every job or those of a
// criterion, to standard output or to a file made whole or not at all.
// It only reads: the tables stay as they are, ORDER included; the jobs of
// a criterion come in the order its apply numbers them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/globals.h"
#include "cli/commands.h"
#include "cli/job_rows.h"
#include "cli/jobs_access.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/io/whole_file.h"
#include "subset/subset_files.h"

namespace plavik::cli {

namespace {

// The filter of a subset file's criterion on the jobs table.
std::string criterion_filter(const std::string& name, const rt::Table& jobs) {
    std::string why;
    const std::optional<SubFile> f = read_subset(name, why);
    if (!f) throw CommandFailure{why};
    if (why = take_criterion(*f, jobs); !why.empty()) throw CommandFailure{name + ": " + why};
    return globals().M_FILT;
}

std::string scope_filter(const Command& c, const rt::Table& jobs) {
    switch (c.scope) {
    case Scope::Marked: return "MARKED";
    case Scope::Selected: return rt::file_exists("autoexec.sub") ? criterion_filter("autoexec.sub", jobs) : "";
    case Scope::Subset: return criterion_filter(c.subset, jobs);
    case Scope::All: break;
    }
    return "";
}

void write_rows(rt::Table& t, RowWriter& w) {
    w.begin(t.fields());
    for (t.go_top(); !t.eof(); t.skip()) w.row(record_cells(t));
    w.end();
}

}  // namespace

int run_export(const Command& c) {
    const std::unique_ptr<rt::Table> jobs = open_jobs_for_reading();
    rt::Table& t = *jobs;
    if (t.repairs().any())
        tell("PLAVIK.DBF needs repair (plavik check tells what); exported as it reads");
    try {
        t.set_filter(scope_filter(c, t));
    } catch (const rt::TableError& e) {
        throw CommandFailure{e.what()};
    }

    if (c.output.empty()) {
        const auto w = make_row_writer(c.format, [](std::string_view s) { std::fwrite(s.data(), 1, s.size(), stdout); });
        write_rows(t, *w);
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            throw CommandFailure{std::string("cannot write the standard output: ") + std::strerror(errno)};
        return EXIT_OK;
    }
    rt::WholeFile file(c.output);
    if (!file.ok()) throw CommandFailure{"cannot write " + c.output + ": " + std::strerror(file.error())};
    const auto w = make_row_writer(c.format, [&file](std::string_view s) { file.write(s); });
    write_rows(t, *w);
    if (!file.commit()) throw CommandFailure{"cannot write " + c.output + ": " + std::strerror(file.error())};
    return EXIT_OK;
}

}  // namespace plavik::cli
