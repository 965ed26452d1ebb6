// The dBASE III memo file (.DBT): 512-byte blocks, block 0 the header with
// the next free block number; each memo starts on a block of its own and is
// ended by two 0x1A bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"
#include "platform/table/mapped_tail.h"

namespace rt {

class TableError;
// The error of a lock on a table's file that could not be taken (err: its errno).
TableError lock_refused(const std::string& path, int err);

class MemoFile {
public:
    static constexpr int BLOCK = 512;

    // Writes an empty memo file (replacing any file of that path).
    static void create(const std::string& path);
    // Opens an existing memo file, held by a lock as its table is
    // (exclusive when writable, shared when not); TableError (open
    // failure, in_use() when another open holds it) when it cannot be
    // opened, TableError when its header is damaged. Nothing is written but
    // the cut of room() when writable.
    MemoFile(const std::string& path, bool writable, bool exclusive);
    // The lock converted (exclusive or shared): 0, or the errno.
    int relock(bool exclusive);
    ~MemoFile();
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    const std::string& path() const { return path_; }
    // The text starting at a block; TableError when the block lies beyond
    // the file or the text has no end.
    std::string read(long block) const;
    // The same text without a copy: a view into a read-only map of the file,
    // valid until the next call that reads, writes or empties this file
    // (view_generation() changes whenever an earlier view may have gone).
    std::string_view view(long block) const;
    unsigned view_generation() const { return generation_; }
    // Stores a text in new blocks at the end; returns its first block.
    long write(std::string_view text);
    // All memo texts go.
    void zap();
    // The file cut back to its contents (it is grown ahead while memos are
    // appended).
    void flush();
    // flush(), and what was written since the last sync on the disk.
    void sync();
    // Unused zero bytes past the texts that a writer of this engine grew
    // ahead and did not cut back before it ended: given back on opening for
    // writing (kept, and not counted as blocks, on opening for reading).
    uint64_t room() const { return room_; }
    long size_in_blocks() const { return long((size_ + BLOCK - 1) / BLOCK); }
    // The header's next free block was 0, or beyond the file: new memos go
    // at the real end, and the header is put right by the first of them.
    bool next_repaired() const { return next_repaired_; }

private:
    void write_header();
    void find_room(uint64_t used, uint64_t file_size);
    bool map_view(uint64_t from, uint64_t len) const;
    void unmap_view() const;
    std::string path_;
    posix::UniqueFd fd_;
    std::unique_ptr<MappedTail> tail_;   // when writable
    bool writable_ = false;
    uint64_t size_ = 0;
    uint32_t next_ = 1;
    bool next_repaired_ = false;
    uint64_t room_ = 0;
    // The read map: a window of the file from view_at_ (page aligned), of
    // view_len_ bytes; moved to where a text is wanted. Reading goes by
    // pread into scratch_ where mapping fails.
    mutable const char* view_ = nullptr;
    mutable uint64_t view_at_ = 0, view_len_ = 0;
    mutable unsigned generation_ = 0;
    mutable bool view_usable_ = true;
    mutable std::string scratch_;
};

}  // namespace rt
