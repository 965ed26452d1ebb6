// What a writer killed at any step leaves, what opening the table again
// makes of it, and header claims that cannot be true.
#include <sys/resource.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "support/crash_points.h"
#include "support/temp_dir.h"
#include "support/command_output.h"

namespace {

using rt::Table;
using rt::TableError;
using rt::Value;

const std::vector<rt::FieldDef> FIELDS = {{"N", 'N', 6, 0}, {"TITLE", 'C', 20, 0}, {"REMARKS", 'M', 10, 0}};
constexpr size_t HEADER = 32 + 3 * 32 + 1, RECLEN = 1 + 6 + 20 + 10;

class CrashSafety : public plavik::test::TempDirTest {
protected:
    // A table of n records, N = 1..n, every other one with a memo.
    static void make(const std::string& name, int n) {
        Table::create(name, FIELDS);
        auto t = Table::open(name);
        for (int i = 1; i <= n; ++i) {
            t->append_blank();
            t->set("N", Value(i));
            t->set("TITLE", Value("JOB " + std::to_string(i)));
            if (i % 2) t->set("REMARKS", Value("memo of job " + std::to_string(i)));
        }
    }
    // N, TITLE and REMARKS of every record, one line each, as our engine reads them.
    static std::string ours(const std::string& name) {
        auto t = Table::open(name);
        std::string out = std::to_string(t->reccount()) + "\n";
        for (t->go_top(); !t->eof(); t->skip()) {
            std::string title = t->get("TITLE").text();
            title.erase(title.find_last_not_of(' ') + 1);
            out += std::to_string(long(t->get("N").number())) + "|" + title + "|" + t->get("REMARKS").text() + "\n";
        }
        return out;
    }
    // The same lines as dbfread reads them.
    static std::string theirs(const std::string& name) {
        put("read.py", R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict')
print(len(t))
for r in t:
    print('%d|%s|%s' % (r['N'] or 0, r['TITLE'], r['REMARKS'] or ''))
)");
        return plavik::test::command_output("/usr/bin/python3 read.py " + name + ".DBF");
    }
};

TEST_F(CrashSafety, EmptyingATableKilledAtEveryStepLeavesAllOrNothing) {
    make("Z", 300);
    const std::string full = ours("Z"), dbf = slurp("Z.DBF"), dbt = slurp("Z.DBT");
    ASSERT_EQ(full.substr(0, 4), "300\n");
    long k = 1;
    for (; plavik::test::killed_at_step(k, [] { Table::open("Z")->zap(); }); ++k) {
        std::string now;
        try {
            now = ours("Z");
        } catch (const TableError& e) {
            FAIL() << "killed before step " << k << ": " << e.what();
        }
        EXPECT_TRUE(now == full || now == "0\n") << "killed before step " << k << ":\n" << now.substr(0, 200);
        EXPECT_EQ(theirs("Z"), now) << "killed before step " << k;
        // No more than the records and their end mark (a kill right after
        // the records were cut leaves the mark out).
        const size_t size = slurp("Z.DBF").size(), body = HEADER + size_t(std::stol(now)) * RECLEN;
        EXPECT_TRUE(size == body + 1 || (now == "0\n" && size == body)) << k << ": " << size;
        put("Z.DBF", dbf);
        put("Z.DBT", dbt);
    }
    EXPECT_GE(k, 4);   // the emptying took several steps
    EXPECT_EQ(ours("Z"), "0\n");
}

TEST_F(CrashSafety, AKilledAppendLeavesNoBlankRecordAndNoZerosAfterTheNextOpen) {
    make("A", 10);
    // Killed in the middle of a long run of appends, each filled at once.
    ASSERT_TRUE(plavik::test::killed_at_step(400, [] {
        auto t = Table::open("A");
        for (int i = 11;; ++i) {
            t->append_blank();
            t->set("N", Value(i));
            t->set("TITLE", Value("JOB " + std::to_string(i)));
            t->commit();
        }
    }));
    const std::string left = slurp("A.DBF");
    const std::string now = ours("A");   // opened and closed once
    const long n = std::stol(now);
    EXPECT_GT(n, 10);
    EXPECT_EQ(now.substr(now.rfind('\n', now.size() - 2) + 1),
              std::to_string(n) + "|JOB " + std::to_string(n) + "|\n");   // the last record is a filled one
    EXPECT_GT(left.size(), HEADER + size_t(n) * RECLEN + 1);               // the kill left space grown ahead
    const std::string after = slurp("A.DBF");
    EXPECT_EQ(after.size(), HEADER + size_t(n) * RECLEN + 1);              // which the open gave back
    EXPECT_EQ(after.back(), '\x1A');
    EXPECT_EQ(theirs("A"), now);
}

TEST_F(CrashSafety, AnotherOpenOfTheFileKeepsTheWritersSpace) {
    make("W", 3);
    auto writer = Table::open("W");
    writer->append_blank();               // the window grown ahead of the end
    writer->set("N", Value(4));
    writer->commit();
    writer->sync();                       // the growth ahead has ended: the file stays as it is
    // Another open, in this process or another, is refused while the
    // writer holds the table, and changes nothing.
    const std::string held = slurp("W.DBF");
    try {
        Table::open("W");
        ADD_FAILURE() << "opened a table another open holds";
    } catch (const TableError& e) {
        EXPECT_TRUE(e.in_use());
        EXPECT_TRUE(e.open_failure());
        EXPECT_STREQ(e.what(), "W.DBF is in use by another program.");
    }
    EXPECT_EQ(slurp("W.DBF"), held);
    writer->append_blank();               // still writing through its window
    writer->set("N", Value(5));
    writer.reset();
    EXPECT_EQ(ours("W").substr(0, 2), "5\n");
    EXPECT_EQ(slurp("W.DBF").size(), HEADER + 5 * RECLEN + 1);
}

TEST_F(CrashSafety, AMemoNextFreeBlockBeyondTheEndIsNotBelieved) {
    make("M", 3);
    std::string dbt = slurp("M.DBT");
    const size_t blocks = dbt.size() / 512;
    const uint32_t claim = 4000000;
    for (int i = 0; i < 4; ++i) dbt[size_t(i)] = char((claim >> (8 * i)) & 0xFF);
    put("M.DBT", dbt);
    // In a child that may not grow a file past 16 MB: a memo written at the
    // claimed block would need 2 GB.
    ASSERT_EQ(plavik::test::exit_of_child([] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {16 << 20, 16 << 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        auto t = Table::open("M");
        t->go(2);
        t->set("REMARKS", Value("saved after the damage"));
        t->flush();
    }), 0) << "the memo write failed";
    EXPECT_EQ(slurp("M.DBT").size(), (blocks + 1) * 512);
    const std::string now = ours("M");
    EXPECT_EQ(now, "3\n1|JOB 1|memo of job 1\n2|JOB 2|saved after the damage\n3|JOB 3|memo of job 3\n");
    EXPECT_EQ(theirs("M"), now);
}

TEST_F(CrashSafety, AMemoTextHoldingItsEndMarkerIsRefused) {
    make("E", 1);
    auto t = Table::open("E");
    t->go(1);
    EXPECT_THROW(t->set("REMARKS", Value(std::string("cut\x1Ashort"))), TableError);
    EXPECT_EQ(t->get("REMARKS").text(), "memo of job 1");
}

}  // namespace
