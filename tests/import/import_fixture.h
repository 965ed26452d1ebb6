// The import's test fixture: a job table open in area 1, the registry
// named on the command line, and a keyboard whose keys only the waits see
// unless a test lets the import's key polls see them too.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/tables.h"
#include "import/newjob.h"
#include "import/registry.h"
#include "platform/runtime/runtime.h"
#include "support/headless.h"
#include "platform/platform.h"

namespace plavik::test {

// The import polls the keyboard every few dozen lines, and any key it
// finds ends the program. Keys scripted for the import's questions and messages come
// only to the waits, unless a test wants the polls to see them.
class WaitKeys : public rt::HeadlessBackend {
public:
    bool polls_see_keys = false;
    // Called on every poll (true) and every wait (false) before it is answered.
    std::function<void(bool poll)> on_key;
    bool next_key(rt::KeyEvent& k, int timeout_ms) override {
        if (on_key) on_key(timeout_ms == 0);
        if (timeout_ms == 0 && !polls_see_keys) return false;
        return HeadlessBackend::next_key(k, timeout_ms);
    }
};

class Import : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        auto b = std::make_unique<WaitKeys>();
        b->set_today(rt::Date::from_ymd(2026, 12, 23));
        waits_ = b.get();
        hb_ = b.get();
        rt::runtime().install(std::move(b));
        rt::runtime().set.confirm = true;
        create_jobs();
        open_jobs();
        globals().M_PARM = true;
        globals().FNAME = "wao.txt";
    }
    static void open_jobs() {
        rt::runtime().areas.select(1);
        rt::runtime().areas.use("PLAVIK.DBF", "PLAVIK");
    }
    static rt::Table& jobs() { return *rt::runtime().areas.area(1); }
    static std::string text(long rec, const char* field) {
        jobs().go(rec);
        return jobs().get(field).text();
    }
    WaitKeys* waits_ = nullptr;
    // The screen's rows 20 to 24 at the key poll before line 36 (in job 4).
    void watch_rows(std::vector<std::string>& rows) {
        waits_->on_key = [this, &rows](bool poll) {
            if (!poll || line_reader().M_LINE != 35) return;
            rows.clear();
            for (int r = 20; r < rt::ROWS; ++r) rows.push_back(row(r));
        };
    }
    void import_ok(const std::string& registry) {
        write_file("wao.txt", registry);
        NEWJOB();
        ASSERT_EQ(keys().keys_left(), 0u);
    }
};

}  // namespace plavik::test
