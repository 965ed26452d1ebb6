// A file appended to through memory: its first page mapped, so that the
// header fields kept current after every append are plain stores, and a
// sliding window over its end, so that appended bytes are plain copies.
// Both are shared mappings of the page cache: what is stored is in the file
// at once for every reader and survives the process being killed.
//
// The window never reaches past the end of the file: the file is grown
// ahead to the window's end by writing zeros (so that its blocks are
// accounted for and a full disk is the error of that write, never a fault
// inside the mapping) and cut back to its logical size by trim(). While a
// window fills, a thread of the tail's own grows the file by the next
// window and maps it, and sets the pages left behind to be written out; a
// window is used only once its growth has ended well. A killed writer
// leaves zero bytes past the logical end, at most ROOM of them, which
// readers take for unused space.
//
// Where growing or mapping fails, every write from then on goes by pwrite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rt {

// The crash tests' view of the engine: called before every step that
// changes a table or memo file (a store, a write, a cut, a growth), so that
// a test can end the process between any two of them. Null in the program.
using WriteStepHook = void (*)();
void set_write_step_hook(WriteStepHook hook);

class MappedTail {
public:
    static constexpr size_t WINDOW = size_t(512) << 10;
    // The most zero room past the logical end a writer can leave behind:
    // the window's rest and the next window, grown ahead.
    static constexpr size_t ROOM = 2 * WINDOW;

    // The file stays the caller's; it must be open for reading and writing.
    explicit MappedTail(int fd);
    ~MappedTail();
    MappedTail(const MappedTail&) = delete;
    MappedTail& operator=(const MappedTail&) = delete;

    // Stores n bytes (within the first page) at offset `at` of the header,
    // after everything written before them. False with errno set on failure.
    bool store_head(size_t at, const char* p, size_t n);

    // Room for n bytes appended at offset `at` (at or past the logical end),
    // inside the window; nullptr when the bytes cannot go through it (then
    // write them with write()). The bytes count as written once the next
    // store_head() or write() call begins.
    char* append_span(uint64_t at, size_t n);
    // n bytes at offset `at`: through the window when it holds them (or they
    // are appended and fit one), by pwrite otherwise.
    bool write(uint64_t at, const char* p, size_t n, bool append = false);

    // Cuts the file back to `logical` bytes when it was written through the
    // window since the last cut (the file then ends exactly at its contents).
    // A forked child leaves the file alone: its parent's window covers it.
    bool trim(uint64_t logical);
    // Cuts or grows the file to `size` bytes, dropping the window.
    bool truncate(uint64_t size);
    // What was stored, written or cut since the last sync on the disk
    // (nothing to do when nothing was). False with errno set on failure.
    bool sync();

private:
    bool map_window(uint64_t start, uint64_t need_end);
    bool grow_to(uint64_t end);
    // Where n bytes at `at` lie in the window; nullptr when it does not hold them all.
    char* in_window(uint64_t at, size_t n) const;
    void unmap_window();
    void settle_ahead();
    // In a child forked from the process that made this tail.
    bool forked() const;

    class Ahead;

    int fd_;
    int owner_;               // the process that grows the file
    bool usable_ = true;      // false once growing or mapping has failed
    char* head_ = nullptr;    // the first page, mapped on first use
    char* win_ = nullptr;     // WINDOW bytes from win_at_
    uint64_t win_at_ = 0;
    char* pre_ = nullptr;     // the next window, mapped ahead: WINDOW bytes from pre_at_
    uint64_t pre_at_ = 0;
    uint64_t size_ = 0;       // the file's size as this object left it
    bool appended_ = false;   // written through the window since the last cut
    bool unsynced_ = false;   // changed since the last sync
    uint64_t written_out_ = 0;   // the disk was set to writing the pages before this
    std::unique_ptr<Ahead> ahead_;   // grows the next window while this one is filled
};

}  // namespace rt
