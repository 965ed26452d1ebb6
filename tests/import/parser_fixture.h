// Announcements parsed from lines held in memory, with what the parser told
// its sink.
#pragma once
#include <string>
#include <vector>

#include "import/announcement.h"

namespace plavik::test {

// Lines are served in order as views into lines_, so a view is good only while this object lives.
// The end shows up only when a read finds nothing: right after the last line has been returned,
// eof() is still false.
class MemoryLines : public LineSource {
public:
    explicit MemoryLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    std::string_view next() override {
        ++line_;
        eof_ = next_ >= lines_.size();
        return eof_ ? std::string_view() : std::string_view(lines_[next_++]);
    }
    bool eof() const override { return eof_; }
    long line() const override { return line_; }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    long line_ = 0;
    bool eof_ = false;
};

// begun counts the calls of begin and jobs holds one entry for each call of end, so comparing them
// shows whether every announcement begun was also ended.
struct Parsed {
    std::vector<Announcement> jobs;
    std::vector<std::string> console;
    int begun = 0;
};

class Collect : public AnnouncementSink {
public:
    Parsed p;
    void begin(const Announcement&) override { ++p.begun; }
    void console(const std::string& text) override { p.console.push_back(text); }
    void end(const Announcement& a) override { p.jobs.push_back(a); }
};

inline Parsed parse(std::vector<std::string> lines) {
    MemoryLines in(std::move(lines));
    Collect out;
    parse_announcements(in, out, "\x8d ");
    return out.p;
}

// Lines of the registry's fixed columns.
std::string title_line(const std::string& title, const std::string& grade,
                       const std::string& opens, const std::string& closes);
std::string third_line(const std::string& area, const std::string& openings);
std::string fourth_line(const std::string& addr1, const std::string& announce_no);

}  // namespace plavik::test
