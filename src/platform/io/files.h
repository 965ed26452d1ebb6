// Low-level files, directory listings and date stamps.
// Names match existing files without regard to case, as on DOS.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/date.h"

namespace rt {

enum OpenMode { FO_READ = 0, FO_WRITE = 1, FO_READWRITE = 2 };
enum SeekFrom { FS_SET = 0, FS_RELATIVE = 1, FS_END = 2 };

// The path of the existing file whose name matches without regard to case
// (directory parts are matched the same way); the name itself when none does.
// Where several names differ only in case, every access takes the one that
// comes first in byte order (upper case before lower case).
std::string resolve_name(const std::string& name);
bool file_exists(const std::string& name);
// The name is that of a regular file (not a directory, FIFO or device).
bool is_regular_file(const std::string& name);
// The name is there, but not as a regular file: a directory, a FIFO, a
// device, a link to one of them or a link that leads nowhere.
bool not_a_file(const std::string& name);

// Handles are small positive numbers; -1 on failure, with file_error() set to the
// system's error code (errno). Each call sets file_error() to 0 on success.
// file_open() opens only a regular file (EISDIR for a directory, ENXIO for
// anything else), and never waits on a FIFO or a device in its place.
int file_open(const std::string& name, int mode = FO_READ);
int file_create(const std::string& name);        // create or truncate, opened for writing
long file_read(int handle, char* buf, long n);   // bytes read, 0 at the end, -1 on error
long file_write(int handle, const char* buf, long n);
long file_write(int handle, const std::string& s);
long file_seek(int handle, long offset, int from = FS_SET);   // new position or -1
bool file_close(int handle);
int file_error();

// Date stamps: the 16-bit DOS date word of the handle's file, built from the
// local date of its modification time (bits 15-9 year-1980, 8-5 month, 4-0 day).
// A year outside 1980..2107 gives 0.
uint16_t getdate(int handle);
// Sets the stamp's date to year80+1980 / month / day keeping the local time of
// day; it takes effect when the handle is closed (and survives writes made
// through it before the close). Returns 0, or the system's error code; an
// impossible date gives EINVAL.
int setdate(int handle, int year80, int month, int day);

struct DirEntry {
    std::string name;       // as stored on disk, no directory part
    uint64_t size = 0;
    Date date;              // local modification date
    std::string time;       // "hh:mm:ss"
};
// Files (not directories) matching a DOS pattern ("*.txt", "data/WAO?.TXT"):
// '*' and '?' match within the name, without regard to case; the directory
// part is everything up to the last '/'. Order: as the directory gives them.
std::vector<DirEntry> directory(const std::string& pattern);
bool wildcard_match(const std::string& pattern, const std::string& name);
bool has_wildcard(const std::string& s);
// The directory part of a pattern, up to and including its last '/' ("" when none).
std::string dir_part(const std::string& pattern);
// Every name in a directory ("" for the current one), whatever kind of
// entry holds it, as the directory gives them; those after a failed read
// are left out.
std::vector<std::string> entry_names(const std::string& dir);
// Makes `dir` the current directory: "" when it is, else the system's reason.
std::string change_directory(const std::string& dir);

bool file_delete(const std::string& name);
bool file_rename(const std::string& from, const std::string& to);
// Gives `from` the name `to` in one step, replacing a file of that name: a
// reader finds the old file or the new one, never a part of either.
bool file_replace(const std::string& from, const std::string& to);
// Writes a file holding exactly `bytes`, in place of any file of that name:
// the new file takes the name only once all of it is on disk, so a full disk
// or a crash on the way leaves the old file whole (or none). A file that
// may not be written is not replaced. False, with file_error() set, when
// the file could not be written.
bool file_write_whole(const std::string& name, const std::string& bytes);
// The same for a mark: a file whose being there is what it tells, its
// bytes only a note for a person. It takes its name whole, but without
// waiting for the disk: a system crash may leave it shorter, never a
// killed program.
bool file_write_mark(const std::string& name, const std::string& bytes);
// The whole file into `out`, at most `max` bytes of it (the rest is not
// read); false, with file_error() set, when it cannot be opened or read.
bool file_read_whole(const std::string& name, std::string& out, size_t max);

// The directory that holds the running program's executable, without a
// trailing '/'; "" when the system does not tell.
std::string program_directory();

// Copies files all or none. Each `from` is first copied in full beside its
// `to`; only when every copy is on disk do they take their names, in the
// order given (so the last one named tells that all are there). A file of
// that name is replaced. False, with file_error() set, when any step fails:
// then the copies are removed again and no `to` is left half written.
struct FileCopy {
    std::string from, to;
};
bool copy_files(const std::vector<FileCopy>& copies);

}  // namespace rt
