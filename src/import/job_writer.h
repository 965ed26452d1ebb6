// Writes parsed announcements into the jobs table and shows the import's
// progress: the box with the registry header and the job being read.
#pragma once
#include <string>

#include "import/announcement.h"
#include "platform/table/table.h"

namespace plavik {

// The progress box on rows 17-21 with the header line from its second
// character on row 18.
void draw_progress_box(const std::string& header);

class JobWriter : public AnnouncementSink {
public:
    explicit JobWriter(rt::Table& jobs);
    void begin(const Announcement& a) override;
    void console(const std::string& text) override;
    void end(const Announcement& a) override;
    long jobs() const { return jobs_; }
    // The progress line: the number and title of the job being read. Drawn
    // when the next key poll paints.
    void show_progress();
    // The file has ended: the progress line shows the last job, and the
    // console lines stay on the screen.
    void finish();

private:
    rt::Table& t_;
    long jobs_ = 0;
    long shown_ = 0;            // the job the progress line was last drawn for
    std::string title_shown_;   // the title of the job being read
    std::string line_;          // the progress line drawn last (its storage kept)
    int title_, mgmt_, grade1_, grade2_, date1_, date2_, area_, no_jobs_;
    int addr_[5];
    int announceno_, phone_, contact_, remarks_;
};

}  // namespace plavik
