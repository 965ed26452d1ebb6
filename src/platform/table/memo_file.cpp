// The memo file: reading a memo by block, writing one at the next free block.
#include "platform/table/memo_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/posix_io.h"
#include "platform/table/table.h"

namespace rt {

namespace {

constexpr char MEMO_END = 0x1A;

// The read map's usual extent: texts are read in file order, so that one
// map serves a few thousand of them, and the resident set stays small.
constexpr uint64_t VIEW_WINDOW = uint64_t(1) << 20;

uint64_t page_size() {
    static const uint64_t n = uint64_t(sysconf(_SC_PAGESIZE));
    return n;
}

std::string header_bytes(uint32_t next) {
    std::string h(MemoFile::BLOCK, '\0');
    for (int i = 0; i < 4; ++i) h[size_t(i)] = char((next >> (8 * i)) & 0xFF);
    h[16] = 0x03;   // dBASE III
    return h;
}

}  // namespace

void MemoFile::create(const std::string& path) {
    if (int err = posix::create_file(path, header_bytes(1)))
        throw TableError("Cannot create " + path + ": " + std::strerror(err), true);
}

MemoFile::MemoFile(const std::string& path, bool writable, bool exclusive) : path_(path), writable_(writable) {
    // A constructor that throws closes what it opened: the members go.
    fd_.reset(posix::open_regular(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
    if (!fd_) throw TableError("Cannot open the memo file " + path + ": " + posix::not_a_file_or_error(), true);
    struct stat st;
    if (fstat(fd_.get(), &st) != 0) throw TableError("Cannot open the memo file " + path + ": " + posix::error_text(), true);
    if (!S_ISREG(st.st_mode)) throw TableError("Cannot open the memo file " + path + ": not a file", true);
    if (int err = posix::lock_whole_file(fd_.get(), exclusive)) throw lock_refused(path, err);
    unsigned char h[4];
    if (st.st_size < BLOCK || ::pread(fd_.get(), h, 4, 0) != 4) throw TableError(path + " is damaged: the memo file is truncated");
    size_ = uint64_t(st.st_size);
    next_ = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
    // A next free block of 0, or one no memo file reaches, says nothing of
    // where the texts end.
    const bool sane = next_ >= 1 && next_ <= 0x7FFFFFFF / BLOCK;
    if (!sane) next_repaired_ = true;
    find_room(sane ? uint64_t(next_) * BLOCK : uint64_t(BLOCK), size_);
    // Room is given back only by an open that holds the file alone.
    if (!exclusive && room_ > 0) size_ += room_;
    // Texts past the next free block (a writer that did not count them)
    // are kept: new memos go after them. A next free block beyond the end
    // of the file cannot be true: new memos go at the end.
    if (uint64_t(next_) > uint64_t(size_in_blocks())) next_repaired_ = true;
    if (uint64_t(next_) * BLOCK != size_in_blocks() * uint64_t(BLOCK)) next_ = uint32_t(size_in_blocks());
    if (writable_) {
        tail_ = std::make_unique<MappedTail>(fd_.get());
        if (exclusive && room_ > 0 && !tail_->truncate(size_)) throw TableError("Cannot write " + path + ": " + posix::error_text());
    }
}

int MemoFile::relock(bool exclusive) { return posix::lock_whole_file(fd_.get(), exclusive); }

MemoFile::~MemoFile() {
    unmap_view();
    try {
        flush();
    } catch (const TableError&) {
        // The file keeps its contents, with unused space at its end.
    }
}

// The room a writer of this engine grew ahead past the texts and did not
// cut back before it ended: zeros from the end of the last block holding
// anything (and not before `used`, the blocks the header counts) to the end
// of the file, no longer than the mapped tail's room. Zeros inside
// a text's last block are that block's. The contents then end there: size_
// drops the room.
void MemoFile::find_room(uint64_t used, uint64_t file_size) {
    if (file_size <= used) return;
    const uint64_t floor = std::max(used, file_size > MappedTail::ROOM ? file_size - MappedTail::ROOM : 0);
    uint64_t end = file_size;   // just past the last byte that is not zero
    char buf[65536];
    while (end > floor) {
        const uint64_t from = end - std::min<uint64_t>(sizeof buf, end - floor);
        const size_t n = size_t(end - from);
        if (!posix::read_at(fd_.get(), buf, n, from)) return;
        size_t k = n;
        while (k > 0 && buf[k - 1] == '\0') --k;
        end = from + k;
        if (k > 0) break;
    }
    // Zeros that run back past that room are no room of ours.
    if (end == floor && floor > used) return;
    const uint64_t contents = std::max(used, (end + BLOCK - 1) / BLOCK * BLOCK);
    if (contents >= file_size) return;
    room_ = file_size - contents;
    size_ = contents;
}

std::string MemoFile::read(long block) const { return std::string(view(block)); }

std::string_view MemoFile::view(long block) const {
    if (block < 1 || uint64_t(block) * BLOCK >= size_)
        throw TableError(path_ + " is damaged: memo block " + std::to_string(block) +
                         " lies beyond the end of the memo file");
    const uint64_t at = uint64_t(block) * BLOCK;
    if (view_usable_) {
        const uint64_t page = page_size();
        const uint64_t from = at & ~(page - 1);
        bool held = view_ && at >= view_at_ && at < view_at_ + view_len_;
        if (!held) {
            // Reading on from the map goes forward from the text; reading
            // back before it (a backward scan) ends the new map just after
            // the text, so that one map serves either way.
            uint64_t start = from;
            if (view_ && at < view_at_)
                start = at + 2 * BLOCK > VIEW_WINDOW ? std::min(from, (at + 2 * BLOCK - VIEW_WINDOW + page - 1) & ~(page - 1)) : 0;
            held = map_view(start, std::min(VIEW_WINDOW, size_ - start));
        }
        if (held) {
            // The end mark is looked for up to the end of the contents; a
            // text that runs past the map's end gets a map of its own.
            for (;;) {
                const uint64_t end = std::min(size_, view_at_ + view_len_);
                const char* p = view_ + (at - view_at_);
                if (const void* e = std::memchr(p, MEMO_END, size_t(end - at)))
                    return std::string_view(p, size_t(static_cast<const char*>(e) - p));
                if (end >= size_ || !map_view(from, size_ - from)) break;
            }
            if (view_usable_)
                throw TableError(path_ + " is damaged: the memo at block " + std::to_string(block) + " has no end");
        }
    }
    // Without a map: the text read in blocks.
    std::string& text = scratch_;
    text.clear();
    char buf[BLOCK];
    uint64_t pos = at;
    while (pos < size_) {
        ssize_t n = ::pread(fd_.get(), buf, sizeof buf, off_t(pos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const void* end = std::memchr(buf, MEMO_END, size_t(n));
        if (end) {
            text.append(buf, size_t(static_cast<const char*>(end) - buf));
            return text;
        }
        text.append(buf, size_t(n));
        pos += uint64_t(n);
    }
    throw TableError(path_ + " is damaged: the memo at block " + std::to_string(block) + " has no end");
}

// A read-only map of len bytes of the file from `from` (page aligned, len
// within the contents); false, and reading by pread from then on, when
// mapping fails.
bool MemoFile::map_view(uint64_t from, uint64_t len) const {
    unmap_view();
    if (len == 0) return false;
    void* m = mmap(nullptr, size_t(len), PROT_READ, MAP_SHARED | MAP_POPULATE, fd_.get(), off_t(from));
    if (m == MAP_FAILED) {
        view_usable_ = false;
        return false;
    }
    view_ = static_cast<const char*>(m);
    view_at_ = from;
    view_len_ = len;
    return true;
}

void MemoFile::unmap_view() const {
    if (view_) munmap(const_cast<char*>(view_), size_t(view_len_));
    view_ = nullptr;
    view_len_ = 0;
    ++generation_;
}

long MemoFile::write(std::string_view text) {
    if (!writable_) throw TableError("Cannot write " + path_ + ": the file is read-only");
    // The end marker inside a text would cut it short for every reader.
    if (text.find(MEMO_END) != std::string_view::npos)
        throw TableError("Cannot store a memo text holding the byte 1A (hex) in " + path_);
    size_t n = text.size() + 2;
    size_t blocks = (n + BLOCK - 1) / BLOCK;
    if (uint64_t(next_) + blocks > 0x7FFFFFFF / BLOCK) throw TableError(path_ + ": the memo file is full");
    const size_t bytes = blocks * BLOCK;
    const long block = long(next_);
    const uint64_t at = uint64_t(next_) * BLOCK;
    if (char* w = tail_->append_span(at, bytes)) {
        std::memcpy(w, text.data(), text.size());
        w[text.size()] = MEMO_END;
        w[text.size() + 1] = MEMO_END;
        std::memset(w + n, 0, bytes - n);
    } else {
        std::string data(text);
        data.push_back(MEMO_END);
        data.push_back(MEMO_END);
        data.resize(bytes, '\0');
        if (!tail_->write(at, data.data(), data.size(), true))
            throw TableError("Cannot write " + path_ + ": " + posix::error_text());
    }
    next_ += uint32_t(blocks);
    if (at + bytes > size_) size_ = at + bytes;
    write_header();   // after the text: the header never counts blocks not yet written
    return block;
}

void MemoFile::zap() {
    if (!writable_) throw TableError("Cannot write " + path_ + ": the file is read-only");
    // The header first: a crash from here on leaves an empty memo file
    // with old texts past its next free block, which are kept.
    next_ = 1;
    write_header();
    unmap_view();
    if (!tail_->truncate(BLOCK)) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
    size_ = BLOCK;
}

void MemoFile::flush() {
    if (tail_ && !tail_->trim(size_)) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
}

void MemoFile::sync() {
    flush();
    if (tail_ && !tail_->sync()) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
}

void MemoFile::write_header() {
    char h[4];
    for (int i = 0; i < 4; ++i) h[i] = char((next_ >> (8 * i)) & 0xFF);
    if (!tail_->store_head(0, h, 4)) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
}

}  // namespace rt
