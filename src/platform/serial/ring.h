// A byte ring of a fixed capacity: the kit's receive and send buffers.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace rt::serial {

class Ring {
public:
    explicit Ring(size_t capacity) : buf_(capacity) {}
    size_t size() const { return len_; }
    size_t capacity() const { return buf_.size(); }
    size_t room() const { return buf_.size() - len_; }
    bool empty() const { return len_ == 0; }
    void clear() { head_ = len_ = 0; }

    // The longest run of waiting bytes that lies in one piece.
    const char* front(size_t& n) const {
        n = std::min(len_, buf_.size() - head_);
        return buf_.data() + head_;
    }
    void pop(size_t n) {
        n = std::min(n, len_);
        head_ = (head_ + n) % buf_.size();
        len_ -= n;
        if (len_ == 0) head_ = 0;
    }
    unsigned char peek(size_t i) const { return static_cast<unsigned char>(buf_[(head_ + i) % buf_.size()]); }
    int take() {
        if (len_ == 0) return -1;
        const unsigned char c = peek(0);
        pop(1);
        return c;
    }
    // The longest free run in one piece, to be filled and then committed.
    char* back(size_t& n) {
        const size_t tail = (head_ + len_) % buf_.size();
        n = std::min(room(), buf_.size() - tail);
        return buf_.data() + tail;
    }
    void commit(size_t n) { len_ += std::min(n, room()); }
    // Appends as much of p as fits; the count appended.
    size_t push(const char* p, size_t n) {
        size_t done = 0;
        while (done < n) {
            size_t run;
            char* into = back(run);
            if (run == 0) break;
            run = std::min(run, n - done);
            std::copy(p + done, p + done + run, into);
            commit(run);
            done += run;
        }
        return done;
    }

private:
    std::vector<char> buf_;
    size_t head_ = 0, len_ = 0;
};

}  // namespace rt::serial
