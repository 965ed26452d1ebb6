// The memo file: reading a memo by block, writing one at the next free block.
#include "platform/table/memo_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/posix_io.h"
#include "platform/table/table.h"

namespace rt {

namespace {

constexpr char MEMO_END = 0x1A;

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

MemoFile::MemoFile(const std::string& path, bool writable) : path_(path), writable_(writable) {
    fd_ = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0) throw TableError("Cannot open the memo file " + path + ": " + posix::error_text(), true);
    struct stat st;
    unsigned char h[4];
    if (fstat(fd_, &st) != 0 || st.st_size < BLOCK || ::pread(fd_, h, 4, 0) != 4) {
        ::close(fd_);
        throw TableError(path + " is damaged: the memo file is truncated");
    }
    size_ = uint64_t(st.st_size);
    next_ = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
    // A next free block of 0, or one no memo file reaches, says nothing of
    // where the texts end: the whole file is kept, zeros at its end too.
    if (next_ >= 1 && next_ <= 0x7FFFFFFF / BLOCK) drop_zero_tail();
    else next_repaired_ = true;
    // Texts past the next free block (a writer that did not count them)
    // are kept: new memos go after them. A next free block beyond the end
    // of the file cannot be true: new memos go at the end.
    if (uint64_t(next_) > uint64_t(size_in_blocks())) next_repaired_ = true;
    if (uint64_t(next_) * BLOCK != size_in_blocks() * uint64_t(BLOCK)) next_ = uint32_t(size_in_blocks());
    if (writable_) {
        tail_ = std::make_unique<MappedTail>(fd_);
        // Zeros grown ahead by a writer that ended without closing the file
        // go, when no other open of it could be writing there.
        if (uint64_t(st.st_size) > size_ && flock(fd_, LOCK_EX | LOCK_NB) == 0 && !tail_->truncate(size_)) {
            ::close(fd_);
            throw TableError("Cannot write " + path + ": " + posix::error_text());
        }
        flock(fd_, LOCK_SH | LOCK_NB);
    }
}

MemoFile::~MemoFile() {
    try {
        flush();
    } catch (const TableError&) {
        // The file keeps its contents, with unused space at its end.
    }
    if (fd_ >= 0) ::close(fd_);
}

// Zero bytes past the next free block are space a writer grew ahead and did
// not fill before it ended: they are not part of the memo texts.
void MemoFile::drop_zero_tail() {
    const uint64_t used = uint64_t(next_) * BLOCK;
    char buf[65536];
    while (size_ > used) {
        const uint64_t from = size_ - std::min<uint64_t>(sizeof buf, size_ - used);
        const size_t n = size_t(size_ - from);
        if (!posix::read_at(fd_, buf, n, from)) return;
        size_t k = n;
        while (k > 0 && buf[k - 1] == '\0') --k;
        size_ = from + k;
        if (k > 0) return;
    }
}

std::string MemoFile::read(long block) const {
    if (block < 1 || uint64_t(block) * BLOCK >= size_)
        throw TableError(path_ + " is damaged: memo block " + std::to_string(block) +
                         " lies beyond the end of the memo file");
    std::string text;
    char buf[BLOCK];
    uint64_t at = uint64_t(block) * BLOCK;
    while (at < size_) {
        ssize_t n = ::pread(fd_, buf, sizeof buf, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const void* end = std::memchr(buf, MEMO_END, size_t(n));
        if (end) {
            text.append(buf, size_t(static_cast<const char*>(end) - buf));
            return text;
        }
        text.append(buf, size_t(n));
        at += uint64_t(n);
    }
    throw TableError(path_ + " is damaged: the memo at block " + std::to_string(block) + " has no end");
}

long MemoFile::write(const std::string& text) {
    if (!writable_) throw TableError("Cannot write " + path_ + ": the file is read-only");
    // The end marker inside a text would cut it short for every reader.
    if (text.find(MEMO_END) != std::string::npos)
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
        std::string data = text;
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
    if (!tail_->truncate(BLOCK)) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
    size_ = BLOCK;
}

void MemoFile::flush() {
    if (tail_ && !tail_->trim(size_)) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
}

void MemoFile::write_header() {
    char h[4];
    for (int i = 0; i < 4; ++i) h[i] = char((next_ >> (8 * i)) & 0xFF);
    if (!tail_->store_head(0, h, 4)) throw TableError("Cannot write " + path_ + ": " + posix::error_text());
}

}  // namespace rt
