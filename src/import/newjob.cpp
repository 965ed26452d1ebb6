// The registry import: chooses and proves the file, asks before loading the
// same registry twice, empties the jobs table, parses the announcements into
// it, and stamps the memo file with the registry's issue date.
#include "import/newjob.h"

#include <cerrno>

#include "base/globals.h"
#include "base/retry.h"
#include "base/message_line.h"
#include "data/jobs_table.h"
#include "data/tables.h"
#include "import/announcement.h"
#include "import/job_writer.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/overlay/error_line.h"
#include "platform/io/files.h"
#include "platform/runtime/runtime.h"
#include "platform/platform.h"
#include "subset/subset_files.h"

namespace plavik {

namespace {

// The mark of an import at work: written before the table is emptied,
// removed once the last job is in and the table closed (or a key has
// ended the program, as the user asked), so that the next start can tell
// an import that a kill or a signal cut short from one that ended. The table's format
// stays as other readers know it.
constexpr const char* IMPORT_MARK = "PLAVIK.IMP";

// The jobs work area is the current one whenever the import returns.
struct BackToJobsArea {
    ~BackToJobsArea() { rt::runtime().areas.select(JOBS_AREA); }
};

// A header line that holds a LF, or that no CR ends within a block, means
// LF-only or missing line ends: such a file would read as one line and
// empty the table for nothing.
bool header_line_ends(const std::string& header) {
    return header.find('\n') == std::string::npos && long(header.size()) < line_reader().M_BUFSIZE;
}

// Same registry as the one loaded: ask before replacing it.
bool overwrite_confirmed() {
    Globals& g = globals();
    rt::Screen& s = rt::runtime().screen;
    s.say(10, 0, "Note: The input " + g.FNAME + " file contains job announcements for " +
                     g.M_RDATE.mdy() + ".");
    s.say(11, 6, "The current database (created on " + g.M_CDATE.mdy() + ") was loaded from that job");
    s.say(12, 6, "announcements registry and contains " + N2C(rt::Value(g.M_MAXREC)) + " jobs.");
    const std::string question = "Shall I overwrite the current database (Y/N)?";
    s.say(14, 0, question);
    bool yes = false;
    rt::get(14, int(question.size()) + 1, yes, "Y");
    MYREAD();
    return yes;
}

// The issue date as the memo file's date stamp. 0, or the system's error
// code; a date the stamp cannot hold (blank, before 1980) gives EINVAL.
int stamp_memo_file(const rt::Date& issue) {
    if (issue.blank() || issue.year() < 1980 || issue.year() > 2107) return EINVAL;
    const int h = rt::file_open("PLAVIK.DBT", rt::FO_WRITE);
    if (h < 0) return rt::file_error() ? rt::file_error() : ENOENT;
    int code = SETDATE(h, issue.year() - 1980, issue.month(), issue.day());
    if (!rt::file_close(h) && code == 0) code = rt::file_error() ? rt::file_error() : EIO;
    return code;
}

// The user's standing criterion after a fresh import, when there is one;
// else the import ends with the short tone.
void after_import() {
    if (rt::file_exists("autoexec.sub")) LOADSUB("autoexec.sub");
    else rt::tone(100, 1);
}

// The import at the screen: the progress box, the stamp's failure told
// and waited on, the table opened again asking to retry.
class ScreenImport : public ImportView {
public:
    void reading(const std::string& header) override {
        draw_progress_box(header);
        rt::runtime().screen.set_cursor(20, 0);
    }
    void stamp_failed(int code) override {
        rt::qout("File date error " + N2C(rt::Value(code)));
        rt::qout("date =  " + globals().M_RDATE.mdy());
        rt::qout("hit any key to return...");
        rt::wait_key();
    }
    void reopen() override { open_jobs(); }
};

}  // namespace

void RegistryFile::close() {
    if (h_ >= 0) rt::file_close(h_);
    h_ = -1;
}

bool open_registry(const std::string& name, bool report, RegistryFile& file, std::string& header) {
    if (!REGISTRY(name, report)) return false;
    reset_line_reader();
    file.reset(rt::file_open(name, rt::FO_READ));
    if (file.handle() >= 0) {
        header = FREADCR(file.handle());
        if (header_line_ends(header)) return true;
        file.close();
    }
    if (report) MSG("Bad job registry file format");
    return false;
}

ImportResult import_registry(RegistryFile& file, const std::string& header, const rt::Date& issue, ImportView& view) {
    Globals& g = globals();
    g.M_RDATE = issue;
    g.M_CDATE = rt::today();

    rt::Table& t = open_jobs_table();
    JobWriter writer(t);   // proves the table's fields before anything goes
    // Without its mark (a full disk) the import still runs: only the
    // next start's word on a cut would be missing. Its being there is
    // the word (the registry's name in it is for a person): it is not
    // waited on to reach the disk.
    rt::file_write_mark(IMPORT_MARK, g.FNAME + "\r\n");
    t.set_filter("");
    t.zap();

    view.reading(header);
    FREADCR(file.handle());
    FREADCR(file.handle());

    RegistryLines lines(file.handle());
    try {
        parse_announcements(lines, view.sink(writer), g.SOFTCR);
        writer.finish();
    } catch (const rt::ProgramEnd& end) {
        t.flush();   // the records so far stay, with a consistent header
        // A key the user pressed (code 0) needs no word at the next start;
        // a signal that ended the program does.
        if (end.code == 0) rt::file_delete(IMPORT_MARK);
        throw;
    }

    t.sync();   // the new jobs on the disk before anything is told of them
    g.M_MAXREC = t.reccount();
    g.M_MARKED = 0;
    file.close();
    rt::runtime().areas.select(JOBS_AREA);

    rt::runtime().areas.close();

    // A failed stamp is reported before the table is opened again, so that
    // the report is seen even when the memo file has gone.
    ImportResult result;
    result.stamp_error = stamp_memo_file(g.M_RDATE);
    if (result.stamp_error != 0) view.stamp_failed(result.stamp_error);
    view.reopen();
    rt::runtime().areas.current()->go_top();
    rt::file_delete(IMPORT_MARK);
    result.long_line = line_reader().long_line;
    return result;
}

void tell_unfinished_import() {
    if (!rt::is_regular_file(IMPORT_MARK)) return;
    const long n = globals().M_MAXREC;
    MSG("The last import did not finish: " + N2C(rt::Value(double(n))) + (n == 1 ? " job" : " jobs") + " loaded");
    rt::file_delete(IMPORT_MARK);   // once the user has seen it
}

void NEWJOB() {
    Globals& g = globals();
    BackToJobsArea jobs_area;
    line_reader().M_BUFSIZE = 32256;
    reset_line_reader();

    // A name that is not a regular file (a FIFO, a device) would block the
    // reading: the prompt takes it, and refuses it.
    const bool named = g.M_PARM && !rt::has_wildcard(g.FNAME) && rt::is_regular_file(g.FNAME);
    if (!named && !DBNGET(g.M_PARM ? g.FNAME : "*.txt")) return;
    RegistryFile file;
    std::string header;
    if (!open_registry(g.FNAME, true, file, header)) return;
    rt::Screen& s = rt::runtime().screen;
    s.clear();
    COPYRIGHT();
    const rt::Date issue = registry_date(cols(header, 72, 79));

    if (g.M_MAXREC > 0 && !g.M_RDATE.blank() && issue == g.M_RDATE && !overwrite_confirmed()) return;

    try {
        ScreenImport view;
        const ImportResult done = import_registry(file, header, issue, view);
        if (done.stamp_error == 0) after_import();
        // A line that does not fit the reader's block ended the reading there:
        // the jobs before it are loaded, and the user is told where it stopped.
        if (done.long_line > 0)
            MSG("Stopped at line " + std::to_string(done.long_line) + ": longer than " +
                std::to_string(line_reader().M_BUFSIZE) + " bytes");
    } catch (const rt::TableError& e) {
        file.close();
        rt::fatal_error(e.what());
    }
}

}  // namespace plavik
