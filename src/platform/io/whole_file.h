// A file written whole or not at all, in pieces: the pieces go to a file
// beside it, which takes the name (replacing any file of that name) only
// once all of them are on disk. Until then, and when anything fails, the
// file of that name stays as it was.
#pragma once
#include <string>
#include <string_view>

#include "platform/os/unique_fd.h"

namespace rt {

class WholeFile {
public:
    // The file beside `name` is made at once; ok() tells whether it was.
    explicit WholeFile(const std::string& name);
    ~WholeFile();   // without commit(): the file beside goes, nothing replaced
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    bool ok() const { return error_ == 0; }
    int error() const { return error_; }   // the system's error code, 0 while all went well
    void write(std::string_view bytes);
    // On disk and under its name; false (error() set, nothing replaced) when
    // any step failed.
    bool commit();

private:
    void drain();
    std::string path_, beside_, buf_;
    posix::UniqueFd fd_;
    int error_ = 0;
};

}  // namespace rt
