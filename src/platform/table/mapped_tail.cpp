// Appending through memory: the mapped first page and the write window at the end.
#include "platform/table/mapped_tail.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/os/posix_io.h"

namespace rt {

namespace {

size_t page_size() {
    static const size_t n = size_t(sysconf(_SC_PAGESIZE));
    return n;
}

// What was stored before is in the file before what follows: for a reader
// mapping or reading the same pages, and for a process killed in between.
void publish() { std::atomic_thread_fence(std::memory_order_release); }

WriteStepHook g_step_hook = nullptr;

void step() {
    if (g_step_hook) g_step_hook();
}

// n zero bytes at offset `at`, in as few calls as the kernel takes them:
// every piece of the request points at the same block of zeros.
bool write_zeros(int fd, uint64_t at, uint64_t n) {
    static const char zeros[65536] = {};
    constexpr int PIECES = int(MappedTail::WINDOW / sizeof zeros) + 1;
    while (n > 0) {
        iovec iov[PIECES];
        int k = 0;
        uint64_t ask = 0;
        for (; k < PIECES && ask < n; ++k) {
            const size_t piece = size_t(std::min<uint64_t>(sizeof zeros, n - ask));
            iov[k] = iovec{const_cast<char*>(zeros), piece};
            ask += piece;
        }
        const ssize_t w = ::pwritev(fd, iov, k, off_t(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        at += uint64_t(w);
        n -= uint64_t(w);
    }
    return true;
}

}  // namespace

void set_write_step_hook(WriteStepHook hook) { g_step_hook = hook; }

MappedTail::MappedTail(int fd) : fd_(fd), owner_(int(getpid())) {
    struct stat st;
    if (fstat(fd, &st) == 0)
        size_ = uint64_t(st.st_size);
    else
        usable_ = false;
}

MappedTail::~MappedTail() {
    unmap_window();
    if (head_) munmap(head_, page_size());
}

bool MappedTail::store_head(size_t at, const char* p, size_t n) {
    step();
    unsynced_ = true;
    publish();
    if (!head_ && usable_ && size_ > 0) {
        void* m = mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (m != MAP_FAILED) head_ = static_cast<char*>(m);
    }
    if (!head_ || at + n > page_size()) return posix::write_at(fd_, p, n, at);
    std::memcpy(head_ + at, p, n);
    publish();
    return true;
}

char* MappedTail::append_span(uint64_t at, size_t n) {
    step();
    unsynced_ = true;
    if (char* w = in_window(at, n)) {
        appended_ = true;
        return w;
    }
    const uint64_t start = at & ~uint64_t(page_size() - 1);
    // Appends go at the end: a gap before them is never filled with zeros.
    if (at > size_) return nullptr;
    if (!usable_ || at + n > start + WINDOW || !map_window(start)) return nullptr;
    appended_ = true;
    return win_ + (at - win_at_);
}

bool MappedTail::write(uint64_t at, const char* p, size_t n, bool append) {
    step();
    unsynced_ = true;
    char* w = in_window(at, n);
    if (!w && append) w = append_span(at, n);
    if (w) {
        publish();
        std::memcpy(w, p, n);
        return true;
    }
    publish();
    if (!posix::write_at(fd_, p, n, at)) return false;
    if (at + n > size_) size_ = at + n;
    return true;
}

bool MappedTail::trim(uint64_t logical) {
    if (!appended_ || int(getpid()) != owner_) return true;
    return truncate(logical);
}

bool MappedTail::truncate(uint64_t size) {
    step();
    unsynced_ = true;
    unmap_window();
    appended_ = false;
    if (ftruncate(fd_, off_t(size)) != 0) return false;
    size_ = size;
    written_out_ = std::min(written_out_, size);   // what is appended next is written out anew
    return true;
}

// On Linux the data written through the shared mappings are dirty pages of
// the file like those written by pwrite: one fdatasync writes them all
// (and the file's length), as msync would for each mapping.
bool MappedTail::sync() {
    if (!unsynced_) return true;
    if (::fdatasync(fd_) != 0) return false;
    unsynced_ = false;
    return true;
}

// The window from `start` (page aligned), the file first grown to cover it.
bool MappedTail::map_window(uint64_t start) {
    if (win_ && start > win_at_) start_write_out(start);
    unmap_window();
    const uint64_t end = start + WINDOW;
    if (size_ < end) {
        const uint64_t before = size_;
        // Zeros written out to the window's end: the pages are in the page
        // cache at once (no reading of new space on the first store) and
        // their blocks are accounted for, so that a full disk is this
        // write's error, never a fault inside the mapping. One call for the
        // whole stretch: the page cache takes it in large pieces, which
        // costs far less to fill, map and write out than page by page.
        step();
        if (!write_zeros(fd_, size_, end - size_)) {
            // The space grown so far goes back: the writes that follow
            // (by pwrite) may need it.
            const int err = errno;
            usable_ = false;
            if (ftruncate(fd_, off_t(before)) == 0) {
                size_ = before;
            } else {
                struct stat st;
                if (fstat(fd_, &st) == 0) size_ = uint64_t(st.st_size);
                appended_ = true;   // the next cut gives back what stays
            }
            errno = err;
            return false;
        }
        size_ = end;
        appended_ = true;
    }
    void* m = mmap(nullptr, WINDOW, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(start));
    if (m == MAP_FAILED) {
        usable_ = false;
        return false;
    }
    win_ = static_cast<char*>(m);
    win_at_ = start;
#ifdef MADV_POPULATE_WRITE
    // One call makes every page of the window writable, in place of a fault
    // on the first store into each.
    madvise(win_, WINDOW, MADV_POPULATE_WRITE);
#endif
    return true;
}

// Appends go forward: the pages before the new window's are written for
// good (but the first, the header's, which changes with every append). The
// disk is set to writing them now, without waiting, so that the sync at the
// end of the work finds little left to write. Nothing is made durable here:
// that is sync()'s, and it stays where it was.
//
// The page cache holds the zeros of one growth in pieces of up to a window
// that never cross a multiple of the window, and writes a piece out whole:
// the write-out stops at the last such multiple before the new window, so
// that no piece the new window reaches is written out and changed again.
void MappedTail::start_write_out(uint64_t window_start) {
    const uint64_t end = window_start & ~uint64_t(WINDOW - 1);
    const uint64_t from = std::max<uint64_t>(written_out_, page_size());
    if (end <= from) return;
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd_, off_t(from), off_t(end - from), SYNC_FILE_RANGE_WRITE);
#endif
    written_out_ = end;
}

char* MappedTail::in_window(uint64_t at, size_t n) const {
    return win_ && at >= win_at_ && at + n <= win_at_ + WINDOW ? win_ + (at - win_at_) : nullptr;
}

void MappedTail::unmap_window() {
    if (win_) munmap(win_, WINDOW);
    win_ = nullptr;
}

}  // namespace rt
