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
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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

// The disk set to writing [from, to) of the file, without waiting; nothing
// when the stretch is empty.
void write_out(int fd, uint64_t from, uint64_t to) {
    if (to > from) posix::start_write_out(fd, from, to);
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
uint64_t write_out_end(uint64_t window_start) { return window_start & ~uint64_t(MappedTail::WINDOW - 1); }

// Every page of a fresh window made writable in one call, in place of a
// fault on the first store into each.
void populate(void* window) {
#ifdef MADV_POPULATE_WRITE
    madvise(window, MappedTail::WINDOW, MADV_POPULATE_WRITE);
#else
    (void)window;
#endif
}

// Where the next window is mapped ahead, before the end of this one: an
// append that runs past this window's end starts no more than this far
// before it (a record, a memo text of up to this length).
constexpr uint64_t OVERLAP = uint64_t(32) << 10;

}  // namespace

// The work between two windows that the filling of a window need not wait
// for, on a thread of its own: the window left behind unmapped and its
// pages set to be written out, the file grown by the next window's zeros,
// and the next window mapped and made writable. One task at a time; the
// owner waits for it before anything else changes the file's length.
class MappedTail::Ahead {
public:
    struct Task {
        char* unmap = nullptr;   // WINDOW bytes
        uint64_t out_from = 0, out_to = 0;
        uint64_t grow_from = 0, grow_to = 0;
        uint64_t map_at = 0;     // within what the growth covers
    };
    struct Done {
        uint64_t grown = 0;      // the file's size the growth left, 0 if none
        int err = 0;             // the growth's error
        char* mapped = nullptr;  // WINDOW bytes from the task's map_at
        uint64_t mapped_at = 0;
    };

    explicit Ahead(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~Ahead() {
        {
            std::lock_guard<std::mutex> l(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    void post(const Task& t) {
        {
            std::lock_guard<std::mutex> l(m_);
            task_ = t;
            busy_ = true;
        }
        cv_.notify_all();
    }

    // Waits for the task posted last; what it did.
    Done wait() {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return !busy_; });
        const Done d = done_;
        done_ = Done{};
        return d;
    }

private:
    void run() {
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            cv_.wait(l, [&] { return stop_ || busy_; });
            if (!busy_) return;
            const Task t = task_;
            l.unlock();
            const Done d = work(t);
            l.lock();
            done_ = d;
            busy_ = false;
            cv_.notify_all();
        }
    }

    Done work(const Task& t) const {
        Done d;
        if (t.unmap) munmap(t.unmap, WINDOW);
        write_out(fd_, t.out_from, t.out_to);
        if (t.grow_to > t.grow_from) {
            if (!write_zeros(fd_, t.grow_from, t.grow_to - t.grow_from)) {
                d.err = errno ? errno : EIO;
                return d;
            }
            d.grown = t.grow_to;
        }
        void* m = mmap(nullptr, WINDOW, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(t.map_at));
        if (m == MAP_FAILED) return d;
        populate(m);
        d.mapped = static_cast<char*>(m);
        d.mapped_at = t.map_at;
        return d;
    }

    int fd_;
    std::mutex m_;
    std::condition_variable cv_;
    Task task_;
    Done done_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;   // last: it starts once the rest is set
};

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
    ahead_.reset();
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
    if (!usable_ || at + n > start + WINDOW || !map_window(start, at + n)) return nullptr;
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
    settle_ahead();
    if (!posix::write_at(fd_, p, n, at)) return false;
    if (at + n > size_) size_ = at + n;
    return true;
}

bool MappedTail::trim(uint64_t logical) {
    if (!appended_ || forked()) return true;
    return truncate(logical);
}

bool MappedTail::truncate(uint64_t size) {
    step();
    unsynced_ = true;
    unmap_window();   // which waits for the work ahead first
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
    settle_ahead();
    if (!unsynced_) return true;
    if (::fdatasync(fd_) != 0) return false;
    unsynced_ = false;
    return true;
}

// A window that holds [start, need_end) (start page aligned): the one
// mapped ahead when it does, else one from `start`, the file first grown
// to cover it.
bool MappedTail::map_window(uint64_t start, uint64_t need_end) {
    char* old = win_;
    const bool forward = win_ && start > win_at_;
    bool fresh = false;   // mapped here, not ahead
    win_ = nullptr;
    settle_ahead();
    if (pre_ && pre_at_ <= start && need_end <= pre_at_ + WINDOW) {
        win_ = pre_;
        win_at_ = pre_at_;
        pre_ = nullptr;
    } else {
        if (pre_) munmap(pre_, WINDOW);
        pre_ = nullptr;
        if (old) munmap(old, WINDOW);
        old = nullptr;
        if (!grow_to(start + WINDOW)) return false;
        void* m = mmap(nullptr, WINDOW, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(start));
        if (m == MAP_FAILED) {
            usable_ = false;
            return false;
        }
        win_ = static_cast<char*>(m);
        win_at_ = start;
        fresh = true;
    }
    // The pages before the window go to the disk. The old window goes
    // first: pages still mapped would each be write-protected and their
    // entries flushed before they are written.
    const uint64_t out_from = std::max<uint64_t>(written_out_, page_size());
    const uint64_t out_to = forward ? write_out_end(win_at_) : 0;
    if (out_to > out_from) written_out_ = out_to;
    if (!forward || g_step_hook || forked()) {
        // A file's first window is all that most tables ever need: the
        // work ahead starts with the second. Crash tests step through
        // every change one by one: for them it all stays on this thread,
        // and nothing is grown ahead. Nor does a forked child grow the
        // file its parent grows.
        if (old) munmap(old, WINDOW);
        write_out(fd_, out_from, out_to);
        if (fresh) populate(win_);
        return true;
    }
    // While this window fills, the rest goes on beside it: the old window
    // unmapped, the write-out, the next window's growth and mapping.
    if (!ahead_) ahead_ = std::make_unique<Ahead>(fd_);
    Ahead::Task t;
    t.unmap = old;
    t.out_from = out_from;
    t.out_to = out_to;
    t.grow_from = size_;
    t.grow_to = std::max(size_, win_at_ + 2 * WINDOW);
    t.map_at = win_at_ + WINDOW - OVERLAP;
    ahead_->post(t);
    if (fresh) populate(win_);
    return true;
}

// The file grown with zeros to `end` when it is shorter. Zeros written
// out to the window's end: the pages are in the page cache at once (no
// reading of new space on the first store) and their blocks are accounted
// for, so that a full disk is this write's error, never a fault inside the
// mapping. One call for the whole stretch: the page cache takes it in
// large pieces, which costs far less to fill, map and write out than page
// by page.
bool MappedTail::grow_to(uint64_t end) {
    if (size_ >= end) return true;
    const uint64_t before = size_;
    step();
    if (write_zeros(fd_, size_, end - size_)) {
        size_ = end;
        appended_ = true;
        return true;
    }
    // The space grown so far goes back: the writes that follow (by pwrite)
    // may need it.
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

// The work ahead finished: the file's size it left and the window it
// mapped. A failed growth leaves the next window to grow by itself, and
// whatever part of its zeros is in the file to the next cut.
void MappedTail::settle_ahead() {
    if (!ahead_) return;
    if (forked()) {
        // A forked child has no such thread, and its copy of the thread's
        // state may be taken mid-task: the parent's stays the parent's.
        static_cast<void>(ahead_.release());
        return;
    }
    const Ahead::Done d = ahead_->wait();
    if (d.err != 0) {
        struct stat st;
        if (fstat(fd_, &st) == 0) size_ = std::max(size_, uint64_t(st.st_size));
        appended_ = true;
    } else if (d.grown > size_) {
        size_ = d.grown;
        appended_ = true;
    }
    if (d.mapped) {
        if (pre_) munmap(pre_, WINDOW);
        pre_ = d.mapped;
        pre_at_ = d.mapped_at;
    }
}

bool MappedTail::forked() const { return int(getpid()) != owner_; }

char* MappedTail::in_window(uint64_t at, size_t n) const {
    return win_ && at >= win_at_ && at + n <= win_at_ + WINDOW ? win_ + (at - win_at_) : nullptr;
}

void MappedTail::unmap_window() {
    settle_ahead();
    if (win_) munmap(win_, WINDOW);
    win_ = nullptr;
    if (pre_) munmap(pre_, WINDOW);
    pre_ = nullptr;
}

}  // namespace rt
