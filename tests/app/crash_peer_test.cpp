// The import killed at many points, between any two write steps and at
// random moments: after each kill dbfread sees whole records only, before
// any repair; once our engine has opened the files both readers see the
// same records, which are the jobs before the import or the first jobs of
// the registry, each whole; and the next start works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/globals.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "platform/core/text.h"
#include "import/newjob.h"
#include "support/crash_points.h"
#include "support/command_output.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

class Crash : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        unsetenv("DEBUG");
        std::filesystem::copy_file(std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt", "wao.txt");
    }
    static void import() {
        globals().M_PARM = true;
        globals().FNAME = "wao.txt";
        NEWJOB();
    }
    // TITLE|ANNOUNCENO|REMARKS of every record, our engine's reading.
    std::vector<std::string> ours() const {
        auto t = rt::Table::open("PLAVIK.DBF");
        std::vector<std::string> out;
        for (t->go_top(); !t->eof(); t->skip())
            out.push_back(rt::rtrim(t->get("TITLE").text()) + "|" + rt::rtrim(t->get("ANNOUNCENO").text()) + "|" +
                          t->get("REMARKS").text());
        return out;
    }
    std::vector<std::string> theirs() const {
        write_file("read.py", R"(import sys, dbfread
for r in dbfread.DBF('PLAVIK.DBF', encoding='cp437', char_decode_errors='strict'):
    sys.stdout.buffer.write(('%s|%s|%s\0' % (r['TITLE'], r['ANNOUNCENO'], r['REMARKS'] or '')).encode('cp437'))
)");
        const std::string out = command_output("/usr/bin/python3 read.py");
        std::vector<std::string> rows;
        for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1)
            rows.push_back(out.substr(at, end - at));
        if (out.find('\0') == std::string::npos && !out.empty()) rows.push_back(out);
        return rows;
    }
    static bool is_prefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
        return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
    }
    // What a kill left: checked, then the files as they were before it.
    void check_after_kill(const std::string& when) {
        SCOPED_TRACE(when);
        // Straight after the kill, before anything repairs the files,
        // another reader sees whole records only.
        const std::vector<std::string> left = theirs();
        EXPECT_TRUE(left == before_ || is_prefix(left, full_))
            << "dbfread reads " << left.size() << " records"
            << (left.empty() ? "" : ", the last: " + left.back().substr(0, 200));
        std::vector<std::string> now;
        try {
            now = ours();
        } catch (const rt::TableError& e) {
            FAIL() << e.what();
        }
        EXPECT_TRUE(now == before_ || is_prefix(now, full_)) << now.size() << " records";
        const std::vector<std::string> dbfread = theirs();
        EXPECT_TRUE(dbfread == now) << "dbfread reads " << dbfread.size() << " records, we read " << now.size()
                                    << (dbfread.empty() ? "" : ": " + dbfread[0].substr(0, 200));
        const std::string dbf = read_file("PLAVIK.DBF");
        // The records and their end mark, nothing after them (a kill right
        // after the old records were cut leaves the mark out).
        const size_t body = size_t(header_len_) + now.size() * size_t(rec_len_);
        if (now.empty() && dbf.size() == body) {
            EXPECT_EQ(dbf.back(), '\r');   // the header's end
        } else {
            EXPECT_EQ(dbf.size(), body + 1);
            EXPECT_EQ(dbf.back(), '\x1A');
        }
        restart();
        // A key for the message that tells of a count put right (a record
        // whole but not yet counted when the import was killed).
        keys().script(" ");
        EXPECT_TRUE(until_script_ends([] { PLAVIK({}); }));
        EXPECT_EQ(globals().M_MAXREC, long(now.size()));
        restart();
        write_file("PLAVIK.DBF", dbf_);
        write_file("PLAVIK.DBT", dbt_);
    }
    std::vector<std::string> before_, full_;
    std::string dbf_, dbt_;
    int rec_len_ = 0, header_len_ = 0;
};

TEST_F(Crash, AnImportKilledAnywhereLosesNothingAndTheNextStartWorks) {
    make_jobs(5, 2);
    rt::runtime().areas.close_all();
    before_ = ours();
    dbf_ = read_file("PLAVIK.DBF");
    dbt_ = read_file("PLAVIK.DBT");
    header_len_ = int(uint8_t(dbf_[8]) | uint8_t(dbf_[9]) << 8);
    rec_len_ = int(uint8_t(dbf_[10]) | uint8_t(dbf_[11]) << 8);

    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_FALSE(killed_at_step(1L << 40, import));
    const long micros = long(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now() - t0).count());
    full_ = ours();
    ASSERT_GT(full_.size(), 100u);
    write_file("PLAVIK.DBF", dbf_);
    write_file("PLAVIK.DBT", dbt_);

    // Before each of the first steps (emptying the table), then every 97th.
    long kills = 0;
    for (long k = 1; k < 100000; k += k < 12 ? 1 : 97) {
        if (!killed_at_step(k, import)) break;
        ++kills;
        check_after_kill("killed before write step " + std::to_string(k));
    }
    EXPECT_GT(kills, 20);
    // And at moments spread over the import's time.
    for (int i = 1; i <= 6; ++i) {
        const long at = micros * i / 7;
        if (killed_after(at, import)) check_after_kill("killed after " + std::to_string(at) + " us");
    }
}

}  // namespace
}  // namespace plavik::test
