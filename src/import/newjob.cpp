// The registry import: chooses and proves the file, asks before loading the
// same registry twice, empties the jobs table, parses the announcements into
// it, and stamps the memo file with the registry's issue date.
#include "import/newjob.h"

#include <cerrno>

#include "app/globals.h"
#include "app/retry.h"
#include "app/message_line.h"
#include "data/jobs_table.h"
#include "data/tables.h"
#include "import/announcement.h"
#include "import/job_writer.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/io/files.h"
#include "platform/core/runtime.h"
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

// The registry file's handle, closed on every way out.
class RegistryFile {
public:
    explicit RegistryFile(int h) : h_(h) {}
    ~RegistryFile() { close(); }
    RegistryFile(const RegistryFile&) = delete;
    RegistryFile& operator=(const RegistryFile&) = delete;
    int handle() const { return h_; }
    void close() {
        if (h_ >= 0) rt::file_close(h_);
        h_ = -1;
    }

private:
    int h_;
};


// The jobs work area is the current one whenever the import returns.
struct BackToJobsArea {
    ~BackToJobsArea() { rt::R().areas.select(JOBS_AREA); }
};

// A header line that holds a LF, or that no CR ends within a block, means
// LF-only or missing line ends: such a file would read as one line and
// empty the table for nothing.
bool header_line_ends(const std::string& header) {
    return header.find('\n') == std::string::npos && long(header.size()) < line_reader().M_BUFSIZE;
}

// Same registry as the one loaded: ask before replacing it.
bool overwrite_confirmed() {
    Globals& g = G();
    rt::Screen& s = rt::R().screen;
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

// Steps from the file's issue date on: empty the table, read every
// announcement into it, stamp the memo file.
void load(RegistryFile& file, const std::string& header, const rt::Date& issue) {
    Globals& g = G();
    rt::Screen& s = rt::R().screen;
    g.M_RDATE = issue;
    g.M_CDATE = rt::today();

    rt::Table& t = open_jobs_table();
    JobWriter writer(t);   // proves the table's fields before anything goes
    // Without its mark (a full disk) the import still runs: only the
    // next start's word on a cut would be missing.
    rt::file_write_whole(IMPORT_MARK, g.FNAME + "\r\n");
    t.set_filter("");
    t.zap();

    draw_progress_box(header);
    FREADCR(file.handle());
    FREADCR(file.handle());
    s.set_cursor(20, 0);

    RegistryLines lines(file.handle());
    try {
        parse_announcements(lines, writer, g.SOFTCR);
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
    rt::R().areas.select(JOBS_AREA);
    rt::R().areas.close();

    // A failed stamp is reported before the table is opened again, so that
    // the report is seen even when the memo file has gone.
    const int code = stamp_memo_file(g.M_RDATE);
    if (code != 0) {
        rt::qout("File date error " + N2C(rt::Value(code)));
        rt::qout("date =  " + g.M_RDATE.mdy());
        rt::qout("hit any key to return...");
        rt::wait_key();
    }
    open_jobs();
    rt::R().areas.current()->go_top();
    rt::file_delete(IMPORT_MARK);
    if (code == 0) after_import();
    // A line that does not fit the reader's block ended the reading there:
    // the jobs before it are loaded, and the user is told where it stopped.
    const LineReaderState& reader = line_reader();
    if (reader.long_line > 0)
        MSG("Stopped at line " + std::to_string(reader.long_line) + ": longer than " +
            std::to_string(reader.M_BUFSIZE) + " bytes");
}

}  // namespace

void tell_unfinished_import() {
    if (!rt::is_regular_file(IMPORT_MARK)) return;
    const long n = G().M_MAXREC;
    MSG("The last import did not finish: " + N2C(rt::Value(double(n))) + (n == 1 ? " job" : " jobs") + " loaded");
    rt::file_delete(IMPORT_MARK);   // once the user has seen it
}

void NEWJOB() {
    Globals& g = G();
    BackToJobsArea jobs_area;
    line_reader().M_BUFSIZE = 32256;
    reset_line_reader();

    // A name that is not a regular file (a FIFO, a device) would block the
    // reading: the prompt takes it, and refuses it.
    const bool named = g.M_PARM && !rt::has_wildcard(g.FNAME) && rt::is_regular_file(g.FNAME);
    if (!named && !DBNGET(g.M_PARM ? g.FNAME : "*.txt")) return;
    if (!REGISTRY(g.FNAME, true)) return;

    reset_line_reader();
    RegistryFile file(rt::file_open(g.FNAME, rt::FO_READ));
    if (file.handle() < 0) {
        MSG("Bad job registry file format");
        return;
    }
    const std::string header = FREADCR(file.handle());
    if (!header_line_ends(header)) {
        MSG("Bad job registry file format");
        return;
    }
    rt::Screen& s = rt::R().screen;
    s.clear();
    COPYRIGHT();
    const rt::Date issue = registry_date(cols(header, 72, 79));

    if (g.M_MAXREC > 0 && !g.M_RDATE.blank() && issue == g.M_RDATE && !overwrite_confirmed()) return;

    try {
        load(file, header, issue);
    } catch (const rt::TableError& e) {
        file.close();
        rt::fatal_error(e.what());
    }
}

}  // namespace plavik
