// A table's files over many windows of appends, and the descriptors of
// opens that fail: what is appended reads back whole with the files ending
// at their contents, and a refused open keeps no file open.
#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/table/mapped_tail.h"
#include "platform/table/table.h"
#include "support/temp_dir.h"

namespace {

using rt::Table;
using rt::TableError;
using rt::Value;

const std::vector<rt::FieldDef> FIELDS = {{"N", 'N', 6, 0}, {"TITLE", 'C', 90, 0}, {"REMARKS", 'M', 10, 0}};

class TableFiles : public plavik::test::TempDirTest {
protected:
    static int open_descriptors() {
        int n = 0;
        DIR* d = opendir("/proc/self/fd");
        if (!d) return -1;
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
        return n;
    }
    static uint64_t size_of(const char* name) {
        struct stat st;
        return stat(name, &st) == 0 ? uint64_t(st.st_size) : 0;
    }
    static std::string remark(int n) { return "remark " + std::to_string(n) + std::string(size_t(n % 700), 'r'); }
};

TEST_F(TableFiles, RecordsAppendedOverManyWindowsReadBackWhole) {
    Table::create("T", FIELDS);
    const int N = 25000;   // the data file some 2.7 MB, the memo file some 17 MB: many windows each
    {
        auto t = Table::open("T");
        for (int n = 1; n <= N; ++n) {
            t->append_blank();
            t->set_number(0, n);
            t->set_text(1, "TITLE " + std::to_string(n));
            t->set_text(2, remark(n));
            t->commit();
        }
        t->sync();
    }
    const uint64_t header = 32 + 32 * FIELDS.size() + 1, record = 1 + 6 + 90 + 10;
    ASSERT_GT(uint64_t(N) * record, 4 * rt::MappedTail::WINDOW);
    // Each file ends at its contents: no zeros grown ahead are left.
    EXPECT_EQ(size_of("T.DBF"), header + uint64_t(N) * record + 1);
    uint64_t blocks = 1;
    for (int n = 1; n <= N; ++n) blocks += (remark(n).size() + 2 + 511) / 512;
    EXPECT_EQ(size_of("T.DBT"), blocks * 512);

    auto t = Table::open("T");
    ASSERT_EQ(t->reccount(), N);
    EXPECT_FALSE(t->repairs().any());
    for (int n = 1; n <= N; ++n) {
        t->go(n);
        ASSERT_EQ(t->get(0).number(), n);
        ASSERT_EQ(t->raw(1), std::string("TITLE " + std::to_string(n)).append(90 - 6 - std::to_string(n).size(), ' '));
        ASSERT_EQ(t->get(2).text(), remark(n)) << n;
    }
}

TEST_F(TableFiles, AnOpenThatFailsKeepsNoFileOpen) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}},
        {"a damaged header", [] { put("T.DBF", std::string(40, 'x')); }},
        {"its memo file missing", [] { Table::create("T", FIELDS); ::unlink("T.DBT"); }},
        {"its memo file truncated", [] { Table::create("T", FIELDS); put("T.DBT", std::string(100, '\0')); }},
        {"its memo file a directory", [] { Table::create("T", FIELDS); ::unlink("T.DBT"); ::mkdir("T.DBT", 0755); }},
    };
    for (const Case& c : cases) {
        ::unlink("T.DBF");
        ::unlink("T.DBT");
        ::rmdir("T.DBT");
        c.make();
        const int before = open_descriptors();
        for (int i = 0; i < 20; ++i) {
            EXPECT_THROW(Table::open("T"), TableError) << c.what;
            Table::inspect("T");
        }
        EXPECT_EQ(open_descriptors(), before) << c.what;
    }

    // Held by another open: the refused one keeps nothing open, and the
    // holder's files stay open until it closes.
    ::rmdir("T.DBT");
    Table::create("T", FIELDS);
    const int before = open_descriptors();
    {
        auto holder = Table::open("T");
        const int held = open_descriptors();
        EXPECT_EQ(held, before + 2);
        for (int i = 0; i < 20; ++i) EXPECT_THROW(Table::open("T"), TableError);
        EXPECT_EQ(open_descriptors(), held);
    }
    EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
