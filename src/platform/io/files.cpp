// Low-level files: names matched without regard to case, small-number
// handles over file descriptors, DOS wildcard listings and date stamps.
#include "platform/io/files.h"
#include "platform/core/text.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>

#include "platform/runtime/runtime.h"
#include "platform/os/posix_io.h"
#include "platform/os/unique_fd.h"
#include "platform/io/ansi.h"

namespace rt {

struct FileHandle {
    posix::UniqueFd fd;
    bool console = false;         // the console device: writes go to the screen
    bool stamp_pending = false;   // a date stamp to apply when the handle closes
    timespec stamp{};
};

// The open handles of this run time and the last error; a fresh run time
// closes what was left open.
struct FileTable {
    std::map<int, FileHandle> handles;
    int error = 0;
};

namespace {

namespace fs = std::filesystem;
using Handle = FileHandle;

std::map<int, Handle>& handles() { return runtime().files.get().handles; }
int& last_error() { return runtime().files.get().error; }

// The pointer stays good while other handles come and go, because a map does not move its entries,
// but not after this handle is erased.
Handle* find_handle(int h) {
    auto it = handles().find(h);
    return it == handles().end() ? nullptr : &it->second;
}

int new_handle(int fd) {
    auto& hs = handles();
    int h = 1;
    while (hs.count(h)) ++h;
    hs[h].fd.reset(fd);
    return h;
}

bool exists_exact(const std::string& path) {
    struct stat st;
    // lstat() looks at the entry itself, so a symbolic link counts as existing even when its
    // target does not.
    return lstat(path.c_str(), &st) == 0;
}

// Calls f(name) for every entry of directory `dir` ("" the current one)
// but "." and "..", in the directory's own order; none when it cannot be
// read, and the rest left out when reading it fails on the way.
template <class F>
void each_entry(const std::string& dir, F&& f) {
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec))
        f(it->path().filename().string());
}

// The entry of directory `dir` whose name equals `name` without regard to
// case; "" when none. Of several such entries, the first in byte order
// (upper case before lower case), whatever the spelling asked for.
std::string find_in_dir(const std::string& dir, const std::string& name) {
    std::string found;
    each_entry(dir, [&](const std::string& entry) {
        if (iequals(entry, name) && (found.empty() || entry < found)) found = entry;
    });
    return found;
}

std::string resolve_dirs(const std::string& name);

// The local date and time of day of a modification time.
bool local_tm(const timespec& t, std::tm& out) {
    time_t s = t.tv_sec;
    return localtime_r(&s, &out) != nullptr;
}

// Packs a local date into 16 bits: years since 1980 in the top 7, the month in 4, the day in 5. 15
// March 2024 gives 44 * 512 + 3 * 32 + 15 = 22639. Seven bits end at 2107. The 0 for a failure
// cannot be a real date, whose month and day are at least 1.
uint16_t date_word(const timespec& t) {
    std::tm tm;
    if (!local_tm(t, tm)) return 0;
    int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    return uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

// One file per name: the last part of a name always goes through the
// directory, so that names differing only in case take the same file at
// every access, by the rule of find_in_dir(). Directory parts take the
// exact spelling first.
std::string resolve_name(const std::string& name) {
    if (name.empty()) return name;
    const size_t slash = name.rfind('/');
    const std::string last = name.substr(slash == std::string::npos ? 0 : slash + 1);
    if (last.empty() || last == "." || last == "..") return resolve_dirs(name);
    const std::string dir = slash == std::string::npos ? "" : resolve_dirs(name.substr(0, slash + 1));
    // The spelling in capitals, when it is there, is the one the rule
    // takes: any other spelling differs first where it has a small letter,
    // which comes after the capital. Found without reading the directory.
    const std::string capitals = upper(last);
    if (exists_exact(dir + capitals)) return dir + capitals;
    const std::string match = find_in_dir(dir.empty() ? "" : dir, last);
    return dir + (match.empty() ? last : match);
}

namespace {

// Returns a name that exists as written unchanged. Otherwise it walks the parts from the left and
// looks up without regard to case only those whose exact spelling is missing, so `out` holds real
// names at every step. Repeated and trailing slashes are kept.
std::string resolve_dirs(const std::string& name) {
    if (name.empty() || exists_exact(name)) return name;
    std::string out;
    size_t pos = 0;
    if (name[0] == '/') {
        out = "/";
        pos = 1;
    }
    while (pos <= name.size()) {
        size_t slash = name.find('/', pos);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(pos, slash - pos);
        bool last = slash == name.size();
        if (!part.empty() && part != "." && part != "..") {
            std::string candidate = out + part;
            if (!exists_exact(candidate)) {
                std::string match = find_in_dir(out, part);
                // Below a directory that does not exist there is nothing to look up.
                if (match.empty()) return out + name.substr(pos);   // the rest as given
                part = match;
            }
        }
        out += part;
        if (!last) out += '/';
        pos = slash + 1;
    }
    return out;
}

}  // namespace

// True for anything with that name, directories included; is_regular_file() is the narrower test
// and follows links.
bool file_exists(const std::string& name) { return exists_exact(resolve_name(name)); }

bool is_regular_file(const std::string& name) {
    struct stat st;
    return stat(resolve_name(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool not_a_file(const std::string& name) {
    const std::string path = resolve_name(name);
    struct stat st;
    return exists_exact(path) && !(stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
}

namespace {

// The console device is a handle over /dev/null (reads find nothing, seeks
// and stamps do no harm) whose writes go through the ANSI driver.
int open_console() {
    int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        last_error() = errno;
        return -1;
    }
    last_error() = 0;
    ansi_console_open();
    // Each console handle has a descriptor of its own, so file_close() can close it like any
    // other.
    const int h = new_handle(fd);
    handles()[h].console = true;
    return h;
}

}  // namespace

int file_open(const std::string& name, int mode) {
    if (is_console_device(name)) return open_console();
    int flags = mode == FO_WRITE ? O_WRONLY : mode == FO_READWRITE ? O_RDWR : O_RDONLY;
    int fd = posix::open_regular(resolve_name(name).c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        last_error() = errno;
        return -1;
    }
    last_error() = 0;
    return new_handle(fd);
}

int file_create(const std::string& name) {
    if (is_console_device(name)) return open_console();
    // A FIFO of that name with nothing reading it fails, never waits.
    int fd = ::open(resolve_name(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        last_error() = errno;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    last_error() = 0;
    return new_handle(fd);
}

long file_read(int handle, char* buf, long n) {
    Handle* h = find_handle(handle);
    if (!h || n < 0) {
        last_error() = h ? EINVAL : EBADF;
        return -1;
    }
    long got = 0;
    while (got < n) {
        ssize_t r = ::read(h->fd.get(), buf + got, size_t(n - got));
        if (r < 0) {
            if (errno == EINTR) continue;
            last_error() = errno;
            return -1;
        }
        if (r == 0) break;
        got += r;
    }
    last_error() = 0;
    return got;
}

long file_write(int handle, const char* buf, long n) {
    Handle* h = find_handle(handle);
    if (!h || n < 0) {
        last_error() = h ? EINVAL : EBADF;
        return -1;
    }
    if (h->console) {
        ansi_console_write(buf, n);
        last_error() = 0;
        return n;
    }
    long put = 0;
    while (put < n) {
        ssize_t r = ::write(h->fd.get(), buf + put, size_t(n - put));
        if (r < 0) {
            if (errno == EINTR) continue;
            last_error() = errno;
            return put > 0 ? put : -1;
        }
        put += r;
    }
    last_error() = 0;
    return put;
}

long file_write(int handle, const std::string& s) { return file_write(handle, s.data(), long(s.size())); }

long file_seek(int handle, long offset, int from) {
    Handle* h = find_handle(handle);
    if (!h) {
        last_error() = EBADF;
        return -1;
    }
    int whence = from == FS_RELATIVE ? SEEK_CUR : from == FS_END ? SEEK_END : SEEK_SET;
    off_t r = ::lseek(h->fd.get(), offset, whence);
    if (r < 0) {
        last_error() = errno;
        return -1;
    }
    last_error() = 0;
    return long(r);
}

bool file_close(int handle) {
    Handle* h = find_handle(handle);
    if (!h) {
        last_error() = EBADF;
        return false;
    }
    int err = 0;
    if (h->stamp_pending) {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = h->stamp;
        if (futimens(h->fd.get(), times) != 0) err = errno;
    }
    if (h->console) ansi_console_close();
    if (h->fd.close() != 0 && !err) err = errno;
    handles().erase(handle);
    last_error() = err;
    return err == 0;
}

int file_error() { return last_error(); }

uint16_t getdate(int handle) {
    Handle* h = find_handle(handle);
    if (!h) {
        last_error() = EBADF;
        return 0;
    }
    if (h->stamp_pending) {
        last_error() = 0;
        return date_word(h->stamp);
    }
    struct stat st;
    if (fstat(h->fd.get(), &st) != 0) {
        last_error() = errno;
        return 0;
    }
    last_error() = 0;
    return date_word(st.st_mtim);
}

int setdate(int handle, int year80, int month, int day) {
    Handle* h = find_handle(handle);
    if (!h) return last_error() = EBADF;
    // The DOS date word, built in 16 bits from the arguments as given.
    uint16_t word = uint16_t(year80 * 512 + month * 32 + day);
    int y = (word >> 9) + 1980, m = (word >> 5) & 15, d = word & 31;
    if (Date::from_ymd(y, m, d).blank()) return last_error() = EINVAL;

    timespec now = h->stamp;
    if (!h->stamp_pending) {
        struct stat st;
        if (fstat(h->fd.get(), &st) != 0) return last_error() = errno;
        now = st.st_mtim;
    }
    std::tm tm;
    if (!local_tm(now, tm)) return last_error() = EINVAL;
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);
    if (t == time_t(-1)) return last_error() = EINVAL;
    h->stamp.tv_sec = t;
    h->stamp.tv_nsec = now.tv_nsec;
    h->stamp_pending = true;
    return last_error() = 0;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string dir_part(const std::string& pattern) {
    size_t slash = pattern.rfind('/');
    return slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
}

namespace {

// '*' and '?' are a DOS name's only wildcards: what else fnmatch() would
// read as one ('[' and the escaping backslash) stands for itself. Matched in
// the C locale, whatever the caller's: case folded for ASCII letters, byte
// by byte, as DOS names are.
bool glob(const std::string& pattern, const std::string& name) {
    std::string p;
    for (char c : pattern) {
        if (c == '[' || c == '\\') p += '\\';
        p += c;
    }
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t before = c_locale ? uselocale(c_locale) : locale_t(0);
    const bool match = fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
    if (before) uselocale(before);
    return match;
}

}  // namespace

bool wildcard_match(const std::string& pattern, const std::string& name) {
    if (glob(pattern, name)) return true;
    // As on DOS, "NAME.*" also takes a name without an extension, and
    // "NAME." takes only such a name.
    if (name.find('.') == std::string::npos) {
        if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
            return glob(pattern.substr(0, pattern.size() - 2), name);
        if (!pattern.empty() && pattern.back() == '.')
            return glob(pattern.substr(0, pattern.size() - 1), name);
    }
    return false;
}

std::vector<DirEntry> directory(const std::string& pattern) {
    std::vector<DirEntry> out;
    std::string dir = dir_part(pattern);
    std::string mask = pattern.substr(dir.size());
    if (mask.empty()) mask = "*";
    std::string real_dir = dir.empty() ? "" : resolve_name(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir);
    if (!real_dir.empty() && real_dir.back() != '/') real_dir += '/';
    each_entry(real_dir, [&](const std::string& name) {
        if (!wildcard_match(mask, name)) return;
        struct stat st;
        if (stat((real_dir + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        DirEntry de;
        de.name = name;
        de.size = uint64_t(st.st_size);
        std::tm tm;
        if (local_tm(st.st_mtim, tm)) {
            de.date = Date::from_ymd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
            de.time = buf;
        }
        out.push_back(std::move(de));
    });
    return out;
}

std::vector<std::string> entry_names(const std::string& dir) {
    std::vector<std::string> names;
    each_entry(dir, [&names](const std::string& name) { names.push_back(name); });
    return names;
}

std::string change_directory(const std::string& dir) {
    std::error_code ec;
    fs::current_path(dir, ec);
    return ec ? ec.message() : "";
}

bool file_delete(const std::string& name) {
    if (::unlink(resolve_name(name).c_str()) != 0) {
        last_error() = errno;
        return false;
    }
    last_error() = 0;
    return true;
}

bool file_rename(const std::string& from, const std::string& to) {
    std::string src = resolve_name(from);
    std::string dst = resolve_name(to);
    // As on DOS, an existing target is not replaced (a change of case only is allowed).
    if (exists_exact(dst) && dst != src) {
        last_error() = EEXIST;
        return false;
    }
    // When both names resolve to the same entry, the new spelling must come from `to` as given:
    // renaming "a.txt" to "A.TXT" resolves both to "a.txt", and using that would change nothing.
    if (::rename(src.c_str(), dst == src ? to.c_str() : dst.c_str()) != 0) {
        last_error() = errno;
        return false;
    }
    last_error() = 0;
    return true;
}

namespace {

bool write_whole(const std::string& name, const std::string& bytes, bool durable) {
    const std::string path = resolve_name(name);
    if (exists_exact(path) && ::access(path.c_str(), W_OK) != 0) {
        last_error() = errno;
        return false;
    }
    last_error() = posix::create_file(path, bytes, durable);
    return last_error() == 0;
}

}  // namespace

bool file_write_whole(const std::string& name, const std::string& bytes) { return write_whole(name, bytes, true); }

bool file_write_mark(const std::string& name, const std::string& bytes) { return write_whole(name, bytes, false); }

bool file_read_whole(const std::string& name, std::string& out, size_t max) {
    const int h = file_open(name, FO_READ);
    if (h < 0) return false;
    out.clear();
    char buf[8192];
    bool ok = true;
    while (out.size() < max) {
        const long n = file_read(h, buf, long(std::min(sizeof buf, max - out.size())));
        if (n < 0) ok = false;
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    const int error = ok ? 0 : file_error();
    file_close(h);
    last_error() = error;
    return ok;
}

// Unlike file_rename() this takes the place of an existing target, in one step. rename() does not
// work across file systems, so both names must lie on the same one.
bool file_replace(const std::string& from, const std::string& to) {
    if (::rename(resolve_name(from).c_str(), resolve_name(to).c_str()) != 0) {
        last_error() = errno;
        return false;
    }
    last_error() = 0;
    return true;
}

std::string program_directory() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    // readlink() adds no terminating zero and cuts a long path without notice. A completely filled
    // buffer may be such a cut, so it counts as a failure.
    if (n <= 0 || size_t(n) >= sizeof buf) return "";
    std::string path(buf, size_t(n));
    const size_t slash = path.rfind('/');
    // A program directly under the root gives "/" instead of an empty string.
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

namespace {

// Copies one file to `to` in full, left open in `out` with the disk set to
// writing it (not waited for); 0 or the errno.
int copy_one(const std::string& from, const std::string& to, posix::UniqueFd& out) {
    const posix::UniqueFd in(posix::open_regular(resolve_name(from).c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return errno;
    out.reset(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
    if (!out) return errno;
    char buf[65536];
    uint64_t at = 0;
    for (;;) {
        const ssize_t r = ::read(in.get(), buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        if (!posix::write_at(out.get(), buf, size_t(r), at)) return errno ? errno : EIO;
        at += uint64_t(r);
    }
    posix::start_write_out(out.get());
    return 0;
}

}  // namespace

bool copy_files(const std::vector<FileCopy>& copies) {
    std::vector<std::string> targets, beside;
    for (const FileCopy& c : copies) {
        targets.push_back(resolve_name(c.to));
        beside.push_back(targets.back() + ".$$$");
    }
    int err = 0;
    size_t made = 0;
    // All copies written first, each set to go to the disk; then each
    // waited on: the disk writes them together, not one after the other.
    std::vector<posix::UniqueFd> outs(copies.size());
    for (; made < copies.size() && !err; ++made) err = copy_one(copies[made].from, beside[made], outs[made]);
    for (size_t i = 0; i < made && !err; ++i)
        if (::fdatasync(outs[i].get()) != 0) err = errno;
    for (size_t i = 0; i < made; ++i)
        if (outs[i].close() != 0 && !err) err = errno;
    size_t named = 0;
    for (; !err && named < copies.size(); ++named) {
        posix::before_taking_name();
        if (::rename(beside[named].c_str(), targets[named].c_str()) != 0) err = errno;
    }
    if (err) {
        for (size_t i = 0; i < named; ++i) ::unlink(targets[i].c_str());
        for (size_t i = named; i < made; ++i) ::unlink(beside[i].c_str());
    }
    last_error() = err;
    return err == 0;
}

}  // namespace rt
