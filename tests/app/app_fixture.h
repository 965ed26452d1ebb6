// Helpers for the application shell's screen tests: a snapshot key that
// copies the screen from inside a wait, scripted runs that stop where the
// script ends, and small tables made on the spot.
#pragma once
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "app/startup.h"
#include "data/tables.h"
#include "support/headless_backend.h"
#include "platform/io/files.h"
#include "platform/term/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table.h"
#include "support/headless.h"
#include "support/screen_snapshot.h"
#include "platform/platform.h"

namespace plavik::test {

using Snapshot = ScreenSnapshot;

class AppTest : public Headless {
protected:
    // F12 copies the screen (with the work area selected then) whenever a
    // wait state reads it.
    static constexpr int SNAP = rt::K::F12;
    void SetUp() override {
        Headless::SetUp();
        rt::set_key(SNAP, [this] {
            snaps.push_back(take_snapshot());
            snap_areas.push_back(rt::runtime().areas.selected());
        });
    }
    void snap() { keys().script("{F12}"); }

    // Runs f until the script runs out; true when it ran out (the screen then
    // shows the wait that asked for more).
    static bool until_script_ends(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::ScriptExhausted&) {
            return true;
        }
        return false;
    }

    // The jobs table with n jobs, the first `marked` of them marked.
    void make_jobs(int n, int marked) {
        create_jobs();
        auto t = rt::Table::open("PLAVIK.DBF");
        for (int i = 1; i <= n; ++i) {
            t->append_blank();
            t->set("TITLE", rt::Value("JOB NUMBER " + std::to_string(i)));
            t->set("MARKED", rt::Value(i <= marked));
        }
        t->flush();
    }

    // A fresh run time for another start in the current directory.
    void restart() {
        rt::runtime().areas.close_all();
        auto b = std::make_unique<rt::HeadlessBackend>();
        hb_ = b.get();
        hb_->set_today(rt::Date::from_ymd(2026, 12, 23));
        rt::runtime().install(std::move(b));
        reset_globals();
    }

    // A help table whose record n holds "Help topic n".
    void make_help(int records) {
        rt::Table::create("PLVHLP.DBF", {{"TEXT", 'M', 10, 0}});
        auto t = rt::Table::open("PLVHLP.DBF");
        for (int i = 1; i <= records; ++i) {
            t->append_blank();
            t->set("TEXT", rt::Value("Help topic " + std::to_string(i)));
        }
        t->flush();
    }

    static void set_stamp(const std::string& name, int y, int m, int d) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        const time_t t = std::mktime(&tm);
        utimbuf u{t, t};
        ASSERT_EQ(utime(rt::resolve_name(name).c_str(), &u), 0) << name;
    }

    std::vector<Snapshot> snaps;
    std::vector<int> snap_areas;
};

// The start-up's tests: DEBUG unset, PLAVIK run until the script ends.
class StartupTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        unsetenv("DEBUG");
    }
    bool start(const std::vector<std::string>& args = {}) {
        return until_script_ends([&] { PLAVIK(args); });
    }
};

}  // namespace plavik::test
