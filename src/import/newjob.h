// The registry import: replaces the jobs table with one registry file.
#pragma once
#include <string>

#include "import/announcement.h"
#include "import/job_writer.h"
#include "platform/core/date.h"

namespace plavik {

void NEWJOB();
// At start-up, once the jobs table is open: when the last import did not
// reach its end (a kill or a signal ended the program while it read),
// says so once, with the number of jobs the table holds.
void tell_unfinished_import();

// The registry file's handle, closed on every way out.
class RegistryFile {
public:
    RegistryFile() = default;
    explicit RegistryFile(int h) : h_(h) {}
    ~RegistryFile() { close(); }
    RegistryFile(const RegistryFile&) = delete;
    RegistryFile& operator=(const RegistryFile&) = delete;
    int handle() const { return h_; }
    void reset(int h) {
        close();
        h_ = h;
    }
    void close();

private:
    int h_ = -1;
};

// The named file proved a registry (the header test) and opened at its
// start, its header line read, the line reader started afresh. False, and
// nothing open, when it is no registry or its header line has no CR within
// the reader's block; told on the message line when `report`.
bool open_registry(const std::string& name, bool report, RegistryFile& file, std::string& header);

// What the import shows while it runs, on the screen or elsewhere.
class ImportView {
public:
    virtual ~ImportView() = default;
    // The table is empty and the announcements are about to be read.
    virtual void reading(const std::string& header) = 0;
    // Where the parsed announcements go: the writer, or a sink that passes
    // them on to it.
    virtual AnnouncementSink& sink(JobWriter& writer) { return writer; }
    // The memo file could not be stamped with the issue date (the system's
    // error code; EINVAL for a date the stamp cannot hold).
    virtual void stamp_failed(int code) = 0;
    // The jobs table opened again in its work area after the stamp.
    virtual void reopen() = 0;
};

// What an import did besides loading the jobs.
struct ImportResult {
    int stamp_error = 0;   // 0 when the memo file holds the issue date
    long long_line = 0;    // the number of a line too long for the block (the reading ended there); 0 none
};

// Steps from the file's issue date on: the jobs table (in its work area,
// opened or created when it is not open) emptied, every announcement read
// into it and on the disk, the memo file stamped with the issue date, the
// table opened again and on its first record. M_RDATE, M_CDATE, M_MAXREC
// and M_MARKED follow.
ImportResult import_registry(RegistryFile& file, const std::string& header, const rt::Date& issue, ImportView& view);

}  // namespace plavik
