// The table engine's files as another dBASE reader (dbfread) reads them:
// what the engine wrote, after a zap, after a killed writer, after repairs.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "support/crash_points.h"
#include "table_fixture.h"

namespace {

const char* DUMP_PY = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict')
print(len(t))
for r in t:
    v = list(r.values())
    m = v[-1]
    if m and len(m) > 100:
        v[-1] = ('long', len(m), m == ''.join('line %03d\r\n' % i for i in range(150)))
    print(repr(v))
)";

TEST_F(TableTest, AnotherDbaseReaderReadsWhatTheEngineWrote) {
    make_sample();
    EXPECT_EQ(python(DUMP_PY, "JOBS.DBF"),
              "3\n"
              "[True, 'ENGINEER', 12, 1234.5, datetime.date(1993, 3, 5), 'short memo']\n"
              "[False, 'A VERY LON', 5, -3.25, datetime.date(2026, 12, 23), ('long', 1500, True)]\n"
              "[None, '', None, None, None, None]\n");

    const std::string dbf = slurp("JOBS.DBF");
    ASSERT_GT(dbf.size(), 32u);
    EXPECT_EQ(uint8_t(dbf[0]), 0x83);   // with a memo file
    EXPECT_EQ(uint8_t(dbf[4]), 3);
    EXPECT_EQ(dbf.back(), '\x1A');
    const std::string dbt = slurp("JOBS.DBT");
    // Block 1 the short memo, blocks 2..4 the long one (1502 bytes): next free 5.
    ASSERT_EQ(dbt.size(), 5u * 512);
    EXPECT_EQ(uint8_t(dbt[0]), 5);
    EXPECT_EQ(dbt.substr(512, 12), std::string("short memo\x1A\x1A"));
    EXPECT_EQ(dbt.substr(1024 + 1500, 2), "\x1A\x1A");
}

TEST_F(TableTest, ZapEmptiesTheTableAndItsMemoFile) {
    make_sample();
    auto t = Table::open("JOBS");
    t->zap();
    EXPECT_EQ(t->reccount(), 0);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(slurp("JOBS.DBT").size(), 512u);
    t->append_blank();
    t->set("REMARKS", Value("after zap"));
    t->flush();
    EXPECT_EQ(python(DUMP_PY, "JOBS.DBF"), "1\n[None, '', None, None, None, 'after zap']\n");
    t.reset();
    const std::string dbt = slurp("JOBS.DBT");
    EXPECT_EQ(dbt.size(), 1024u);
    EXPECT_EQ(dbt.substr(512, 11), "after zap\x1A\x1A");
}

// What a killed writer's record i holds: N = i, PAD = "P<i>", a memo on
// two records of three, a long one (several blocks) on every tenth.
std::string killed_memo(int i) {
    if (i % 3 == 0) return "";
    return i % 10 == 1 ? long_memo() : "memo " + std::to_string(i);
}

TEST_F(TableTest, AKilledWriterLeavesATableBothReadersAgreeOn) {
    // Records of 217 bytes and memos of one or three blocks: 3000 of them
    // run through several windows of both files.
    const std::vector<rt::FieldDef> fields = {{"N", 'N', 6, 0}, {"PAD", 'C', 200, 0}, {"REMARKS", 'M', 10, 0}};
    const int total = 3000;
    Table::create("K", fields);
    ASSERT_EQ(plavik::test::exit_of_child([&] {
        auto t = Table::open("K");
        for (int i = 1; i <= total; ++i) {
            t->append_blank();
            t->set("N", Value(i));
            t->set("PAD", Value(std::string(1, 'P').append(std::to_string(i))));
            if (!killed_memo(i).empty()) t->set("REMARKS", Value(killed_memo(i)));
        }
        _exit(0);   // no close, no destructor: as if killed
    }), 0);

    // The last record was never left: its fields are in their place, but
    // its deletion flag is still the end mark and the header does not count
    // it, so that readers see whole records only.
    const size_t header = 32 + 3 * 32 + 1, reclen = 217;
    const std::string dbf = slurp("K.DBF"), dbt = slurp("K.DBT");
    const uint32_t next = uint8_t(dbt[0]) | uint8_t(dbt[1]) << 8 | uint8_t(dbt[2]) << 16;
    ASSERT_GE(dbf.size(), header + total * reclen + 1);
    EXPECT_EQ(dbf[header + total * reclen], '\x1A');
    EXPECT_EQ(uint8_t(dbf[4]) | uint8_t(dbf[5]) << 8, total - 1);
    EXPECT_EQ(dbf.substr(header + (total - 1) * reclen, 7), "\x1A  3000");
    // The files were grown ahead and not cut back: zeros past their contents.
    EXPECT_GT(dbf.size(), header + total * reclen + 1);
    EXPECT_GT(dbt.size(), size_t(next) * 512);
    EXPECT_EQ(dbt.find_first_not_of('\0', size_t(next) * 512), std::string::npos);

    std::string expected = std::to_string(total - 1) + "\n";
    for (int i = 1; i < total; ++i) {
        const std::string m = killed_memo(i);
        expected += std::to_string(i) + " P" + std::to_string(i) + " " +
                    (m.size() > 100 ? "long" : m.empty() ? "-" : m) + "\n";
    }
    const char* dump = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict')
print(len(t))
for r in t:
    m = r['REMARKS'] or '-'
    print(r['N'], r['PAD'], 'long' if len(m) > 100 else m)
)";
    EXPECT_EQ(python(dump, "K.DBF"), expected);

    // Opened again, the record never counted and the zeros grown ahead go:
    // both readers see the same records.
    auto t = Table::open("K");
    ASSERT_EQ(t->reccount(), total - 1);
    EXPECT_EQ(slurp("K.DBF").size(), header + (total - 1) * reclen + 1);
    EXPECT_EQ(slurp("K.DBT").size(), size_t(next) * 512);
    EXPECT_EQ(python(dump, "K.DBF"), expected);
    std::string ours = std::to_string(total - 1) + "\n";
    for (t->go_top(); !t->eof(); t->skip()) {
        const std::string n = t->get("N").number() ? std::to_string(long(t->get("N").number())) : "None";
        std::string pad = t->get("PAD").text();
        pad.erase(pad.find_last_not_of(' ') + 1);
        std::string m = t->get("REMARKS").text();
        if (m.size() > 100) {
            EXPECT_EQ(m, long_memo()) << t->recno();
        }
        ours += n + " " + pad + " " + (m.size() > 100 ? "long" : m.empty() ? "-" : m) + "\n";
    }
    EXPECT_EQ(ours, expected);

    // Going on from there: new memos follow the counted blocks, not the
    // zeros, and closing leaves both files exactly as long as their contents.
    t->go(total - 1);
    t->set("REMARKS", Value("after the kill"));
    t->append_blank();
    t->set("N", Value(total));
    t.reset();
    const std::string dbf2 = slurp("K.DBF"), dbt2 = slurp("K.DBT");
    EXPECT_EQ(dbf2.size(), header + total * reclen + 1);
    EXPECT_EQ(dbt2.size(), size_t(next + 1) * 512);
    EXPECT_EQ(dbt2.substr(size_t(next) * 512, 16), std::string("after the kill\x1A\x1A"));
    EXPECT_EQ(python("import sys, dbfread\nr = list(dbfread.DBF(sys.argv[1]))\nprint(len(r), r[-2]['REMARKS'], r[-1]['N'])\n",
                     "K.DBF"),
              "3000 after the kill 3000\n");

    // A memo reference into the zero space a killed writer left is a memo
    // lost: it reads as empty, and the rest of the table as before.
    std::string bad = dbf;
    char ref[16];
    std::snprintf(ref, sizeof ref, "%10u", next + 1);
    bad.replace(header + 1 + 6 + 200, 10, ref);
    put("K.DBF", bad);
    put("K.DBT", dbt);
    auto k = Table::open("K");
    EXPECT_EQ(k->repairs().lost_memos, 1);
    k->go(1);
    EXPECT_EQ(k->get("REMARKS").text(), "");
    k->go(3);
    EXPECT_EQ(k->get("REMARKS").text(), killed_memo(3));
}

// Damage that can be put right without guessing: each case, what the table
// then holds, and what another reader makes of the same files.
TEST_F(TableTest, RepairableDamageIsRepairedOnOpenAndWrittenWithTheNextChange) {
    struct Case {
        const char* name;
        std::function<void(std::string& dbf, std::string& dbt)> harm;
        long records;        // what the table holds
        long stated;         // the count the header stated (-1: it was right)
        bool memo_next;      // the memo file's next free block was put right
        long lost;           // memo texts lost: they read as empty
        const char* memos;   // REMARKS of each record: S short, L long, - empty
        bool dbfread = true; // dbfread reads the files too (it refuses a reference that is no number)
    };
    auto next_free = [](std::string& m, uint32_t v) {
        for (int i = 0; i < 4; ++i) m[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    const Case cases[] = {
        {"count one past the records", [](std::string& d, std::string&) { d[4] = 4; }, 3, 4, false, 0, "SL-"},
        {"count far past the records", [](std::string& d, std::string&) { d[4] = char(200); }, 3, 200, false, 0,
         "SL-"},
        {"file cut inside a record", [](std::string& d, std::string&) { d.resize(u16(d, 8) + u16(d, 10) + 5); }, 1,
         3, false, 0, "S"},
        {"next free block 0", [&](std::string&, std::string& m) { next_free(m, 0); }, 3, -1, true, 0, "SL-"},
        {"next free block 4194304", [&](std::string&, std::string& m) { next_free(m, 4194304); }, 3, -1, true, 0,
         "SL-"},
        {"next free block FFFFFFFF", [&](std::string&, std::string& m) { next_free(m, 0xFFFFFFFF); }, 3, -1, true, 0,
         "SL-"},
        {"next free block beyond the file", [&](std::string&, std::string& m) { next_free(m, 100); }, 3, -1, true, 0,
         "SL-"},
        {"memo block beyond the memo file",
         [](std::string& d, std::string&) { d.replace(u16(d, 8) + u16(d, 10) + 29, 10, "       999"); }, 3, -1,
         false, 1, "S--"},
        {"memo reference not a number",
         [](std::string& d, std::string&) { d.replace(u16(d, 8) + 29, 10, "      1x2 "); }, 3, -1, false, 1, "-L-",
         false},
        {"all at once",
         [&](std::string& d, std::string& m) {
             d[4] = 9;
             d.replace(u16(d, 8) + 29, 10, "   4000000");
             next_free(m, 0);
         },
         3, 9, true, 1, "-L-"},
    };
    make_sample();
    const std::string dbf0 = slurp("JOBS.DBF"), dbt0 = slurp("JOBS.DBT");
    const char* read_py = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict')
print(len(t), ''.join('-' if not r['REMARKS'] else 'S' if len(r['REMARKS']) < 100 else 'L' for r in t))
)";
    for (const Case& c : cases) {
        std::string dbf = dbf0, dbt = dbt0;
        c.harm(dbf, dbt);
        put("JOBS.DBF", dbf);
        put("JOBS.DBT", dbt);
        std::string memos;
        {
            auto t = Table::open("JOBS");
            EXPECT_EQ(t->reccount(), c.records) << c.name;
            EXPECT_EQ(t->repairs().stated_count, c.stated) << c.name;
            EXPECT_EQ(t->repairs().memo_next, c.memo_next) << c.name;
            EXPECT_EQ(t->repairs().lost_memos, c.lost) << c.name;
            EXPECT_TRUE(t->repairs().any()) << c.name;
            for (t->go_top(); !t->eof(); t->skip()) {
                const std::string m = t->get("REMARKS").text();
                memos += m.empty() ? '-' : m.size() < 100 ? 'S' : 'L';
            }
            EXPECT_EQ(memos, c.memos) << c.name;
        }
        // Opening and closing write nothing: the damaged files stay as found.
        EXPECT_EQ(slurp("JOBS.DBF"), dbf) << c.name;
        EXPECT_EQ(slurp("JOBS.DBT"), dbt) << c.name;
        // The next change puts the header right: the next open finds nothing
        // to repair but the lost memo, and a new memo goes at the memo file's end.
        {
            auto t = Table::open("JOBS");
            t->go(1);
            t->set("TITLE", Value("CHANGED"));
            t->append_blank();
            t->set("REMARKS", Value("written after the repair"));
        }
        auto t = Table::open("JOBS");
        EXPECT_EQ(t->reccount(), c.records + 1) << c.name;
        EXPECT_EQ(t->repairs().stated_count, -1) << c.name;
        EXPECT_FALSE(t->repairs().memo_next) << c.name;
        EXPECT_EQ(t->repairs().lost_memos, c.lost) << c.name;
        t->go(c.records + 1);
        EXPECT_EQ(t->get("REMARKS").text(), "written after the repair") << c.name;
        t->go(1);
        EXPECT_EQ(t->get("TITLE").text(), "CHANGED   ") << c.name;
        t.reset();
        if (c.dbfread) {
            EXPECT_EQ(python(read_py, "JOBS.DBF"), std::to_string(c.records + 1) + " " + memos + "S\n") << c.name;
        }
    }
}

}  // namespace
