// Damaged and odd tables, each opened by the engine and read by dbfread:
// opening never shortens or rewrites a file (the bytes are compared before
// and after), reads what another reader reads, or refuses the table as
// damaged; and Table::inspect says beforehand what opening does.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "platform/table/mapped_tail.h"
#include "platform/table/table.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace {

using rt::Table;
using rt::TableError;
using rt::TableInspection;
using rt::Value;
using Outcome = TableInspection::Outcome;

// The order of the fields fixes the byte offsets used below: within a record the flag is at 0,
// MARKED at 1, TITLE at 2, REMARKS at 22 and ORDER at 32.
const std::vector<rt::FieldDef> FIELDS = {
    {"MARKED", 'L', 1, 0}, {"TITLE", 'C', 20, 0}, {"REMARKS", 'M', 10, 0}, {"ORDER", 'N', 4, 0}};
// The header is 32 bytes, 32 more for each field and a terminator: 161. A record is its deletion
// flag and the field widths: 36. So 300 records and the end mark make 161 + 10800 + 1 = 10962
// bytes.
constexpr size_t HEADER = 32 + 4 * 32 + 1, RECLEN = 1 + 1 + 20 + 10 + 4;
constexpr long RECORDS = 300;

// Overwrites four bytes in place, lowest first, so b must already reach at + 4. A count of 300
// (0x12C) becomes 2C 01 00 00.
void put_u32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
// Low byte first as well; v has to fit 16 bits. HEADER + 1 = 162 is stored as A2 00.
void put_u16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// The helpers share the one table T in the test's directory. ours() and theirs() build the same
// text, a count and then TITLE|REMARKS lines, so that the two readers compare as plain strings.
class DamagePeer : public plavik::test::TempDirTest {
protected:
    // 300 records, TITLE "JOB n", a memo on every third, MARKED on every fifth.
    static void make() {
        // The table is closed when t leaves scope, so callers can read the finished files as soon
        // as this returns. Record 3 is the first one with a memo.
        Table::create("T", FIELDS);
        auto t = Table::open("T");
        for (long i = 1; i <= RECORDS; ++i) {
            t->append_blank();
            t->set("MARKED", Value(i % 5 == 0));
            t->set("TITLE", Value("JOB " + std::to_string(i)));
            if (i % 3 == 0) t->set("REMARKS", Value("remark of job " + std::to_string(i)));
            t->set("ORDER", Value(double(i)));
        }
    }
    // TITLE|REMARKS of every record, one a line, after the count.
    static std::string ours() {
        // This is a real open and close of the table, so a caller that compares the files
        // afterwards also checks that neither wrote to them.
        auto t = Table::open("T");
        std::string out = std::to_string(t->reccount()) + "\n";
        for (t->go_top(); !t->eof(); t->skip()) {
            std::string title = t->get("TITLE").text();
            // On a title of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0, and the
            // whole text is erased.
            title.erase(title.find_last_not_of(' ') + 1);
            out += title + "|" + t->get("REMARKS").text() + "\n";
        }
        return out;
    }
    static std::string theirs() {
        // The list makes the count that of the records dbfread really yields, not the header's. An
        // empty memo comes as None, which is printed as nothing, as ours() has it.
        put("read.py", R"(import dbfread
t = list(dbfread.DBF('T.DBF', encoding='cp437'))
print(len(t))
for r in t:
    print('%s|%s' % (r['TITLE'], r['REMARKS'] or ''))
)");
        // With stderr merged in, a reader that fails still gives a text, which can be compared
        // before and after an open.
        return plavik::test::command_output("/usr/bin/python3 read.py 2>&1");
    }
};

TEST_F(DamagePeer, OpeningKeepsEveryByteAndReadsWhatDbfreadReads) {
    struct Case {
        const char* name;
        // Changes copies held in memory; the loop writes them to disk.
        std::function<void(std::string& dbf, std::string& dbt)> harm;
        Outcome outcome;
        long records;   // what the engine reads (-1: refused as damaged)
    };
    // Trailing bytes must outgrow MappedTail::ROOM or be something other than zeros here, or
    // opening could take them for room grown ahead and cut them. The bad flag is that of record
    // 150, at 161 + 149 * 36 = 5525. The uncounted memo blocks are 11 bytes of text and markers
    // and 501 zeros, 512 in all, added until the size is a multiple of 4096.
    const Case cases[] = {
        {"sound", [](std::string&, std::string&) {}, Outcome::Sound, RECORDS},
        {"count 0 of 300", [](std::string& d, std::string&) { put_u32(d, 4, 0); }, Outcome::Repaired, RECORDS},
        {"count 1 of 300", [](std::string& d, std::string&) { put_u32(d, 4, 1); }, Outcome::Repaired, RECORDS},
        {"count 299 of 300", [](std::string& d, std::string&) { put_u32(d, 4, 299); }, Outcome::Repaired, RECORDS},
        {"count 301 of 300", [](std::string& d, std::string&) { put_u32(d, 4, 301); }, Outcome::Repaired, RECORDS},
        {"count 100, records and then bytes that are no records",
         [&](std::string& d, std::string&) {
             put_u32(d, 4, 100);
             // Without the end mark the x bytes follow record 300 directly. They would be long
             // enough for 19 more records (19 * 36 = 684), but x is no deletion flag, so the count
             // must still come out as 300.
             d.pop_back();
             d += std::string(700, 'x');
         },
         Outcome::Repaired, RECORDS},
        {"5000 bytes after the end mark", [](std::string& d, std::string&) { d += std::string(5000, 'Q'); },
         Outcome::Sound, RECORDS},
        {"zeros after the end mark, longer than this engine ever grows a file",
         [](std::string& d, std::string&) { d += std::string(rt::MappedTail::ROOM + 4096, '\0'); },
         Outcome::Sound, RECORDS},
        {"header length one past its fields (the records shifted)",
         [](std::string& d, std::string&) { put_u16(d, 8, HEADER + 1); }, Outcome::Damaged, -1},
        {"header length one short of its fields", [](std::string& d, std::string&) { put_u16(d, 8, HEADER - 1); },
         Outcome::Damaged, -1},
        {"a deletion flag that is no flag", [&](std::string& d, std::string&) { d[HEADER + 149 * RECLEN] = 'X'; },
         Outcome::Damaged, -1},
        {"memo file with more zero blocks past its texts than this engine grows it by",
         [](std::string&, std::string& m) { m += std::string(rt::MappedTail::ROOM + 1024, '\0'); },
         Outcome::Sound, RECORDS},
        {"memo file on a page boundary, its last block a text and zeros",
         [](std::string&, std::string& m) {
             // Texts no header counts (a writer that did not count them), the
             // last one's block ending in zeros like every text's.
             while (m.size() % 4096 != 0) m += std::string("uncounted\x1A\x1A") + std::string(512 - 11, '\0');
         },
         Outcome::Sound, RECORDS},
    };
    make();
    const std::string dbf0 = slurp("T.DBF"), dbt0 = slurp("T.DBT");
    // The harms rely on this: their offsets count from HEADER, and pop_back must remove the end
    // mark and not a byte of record 300.
    ASSERT_EQ(dbf0.size(), HEADER + RECORDS * RECLEN + 1);
    ASSERT_EQ(dbf0.back(), '\x1A');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that no harm adds to the one before.
        std::string dbf = dbf0, dbt = dbt0;
        c.harm(dbf, dbt);
        put("T.DBF", dbf);
        put("T.DBT", dbt);

        // Inspected before anything opens the table, since the point is to foretell what opening
        // does.
        const TableInspection seen = Table::inspect("T");
        EXPECT_EQ(int(seen.outcome), int(c.outcome)) << seen.findings.at(0);
        EXPECT_EQ(slurp("T.DBF"), dbf) << "inspecting changed the data file";
        EXPECT_EQ(slurp("T.DBT"), dbt) << "inspecting changed the memo file";
        // Taken before the engine opens the table, to be compared with its reading and, at the
        // end, with a second dbfread run.
        const std::string peer = theirs();
        if (c.records < 0) {
            try {
                Table::open("T");
                ADD_FAILURE() << "opened";
            } catch (const TableError& e) {
                // Damage has to be told apart from a file that could not be opened, such as one in
                // use.
                EXPECT_FALSE(e.open_failure()) << e.what();
                // The finding is the exception's own message with a closing sentence, so changing
                // either wording alone breaks this.
                EXPECT_EQ(seen.findings.at(0), std::string(e.what()) + ". Opening refuses it.");
            }
        } else {
            EXPECT_EQ(seen.records, c.records);
            const std::string read = ours();
            EXPECT_EQ(read.substr(0, read.find('\n')), std::to_string(c.records));
            EXPECT_EQ(read, peer);
        }
        // Checked for refused tables too. For repaired ones it shows that the corrected count
        // stays in memory while the table is only read.
        EXPECT_EQ(slurp("T.DBF"), dbf) << "opening changed the data file";
        EXPECT_EQ(slurp("T.DBT"), dbt) << "opening changed the memo file";
        EXPECT_EQ(theirs(), peer);
    }
}

// The one cut an open makes: the room a writer of this engine grew ahead
// and never cut back (zeros after the end mark, or one record appended and
// never counted, then zeros; a writer killed while it grew the file leaves
// them at any length up to the window's end and the next one's, grown
// ahead). Inspecting reports it and leaves it;
// opening for writing gives it back.
TEST_F(DamagePeer, OnlyTheRoomThisEngineGrewAheadIsGivenBack) {
    struct Case {
        const char* name;
        std::function<void(std::string& dbf)> grow;
    };
    // None of these touches the header's count, so the records stay 300 and the outcome Sound. The
    // first two are computed from the file's size, so they end where a window does whatever the
    // table's length; the third ends inside a page, at 10962 + 10625 = 21587.
    const Case cases[] = {
        {"zeros to a window's end",
         [](std::string& d) { d += std::string(rt::MappedTail::WINDOW - d.size() % rt::MappedTail::WINDOW, '\0'); }},
        {"zeros to the end of the next window, grown ahead",
         [](std::string& d) {
             d += std::string(rt::MappedTail::ROOM - d.size() % rt::MappedTail::WINDOW, '\0');
         }},
        {"zeros cut short by a kill", [](std::string& d) { d += std::string(10625, '\0'); }},
        {"a record never counted, then zeros",
         [](std::string& d) {
             // The old end mark stays where the flag of record 301 would be, so 35 more bytes
             // complete the 36 of that record, and a new end mark follows.
             d += std::string(RECLEN - 1, 'N') + "\x1A";
             // The file is now 10998 bytes long; 4096 - 10998 % 4096 = 1290 zeros take it to
             // 12288, three whole pages.
             d += std::string(4096 - d.size() % 4096, '\0');
         }},
    };
    make();
    const std::string dbf0 = slurp("T.DBF"), dbt0 = slurp("T.DBT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dbf = dbf0;
        c.grow(dbf);
        put("T.DBF", dbf);
        put("T.DBT", dbt0);
        const TableInspection seen = Table::inspect("T");
        EXPECT_EQ(int(seen.outcome), int(Outcome::Sound));
        // The room is all that lies beyond the first end mark, an uncounted record included: 36 +
        // 1290 = 1326 bytes in the last case.
        EXPECT_EQ(seen.room, dbf.size() - dbf0.size());
        EXPECT_EQ(slurp("T.DBF"), dbf);
        const std::string peer = theirs();
        // The returned table is dropped at the end of the statement, so the files are compared
        // after it has closed.
        Table::open("T");
        EXPECT_EQ(slurp("T.DBF"), dbf0);
        EXPECT_EQ(slurp("T.DBT"), dbt0);
        EXPECT_EQ(theirs(), peer);
    }
}

// What inspect tells, line by line: the outcome first, then each finding.
TEST_F(DamagePeer, InspectingTellsWhatOpeningWouldDoInLinesForAPerson) {
    make();
    const std::string dbf0 = slurp("T.DBF"), dbt0 = slurp("T.DBT");
    struct Case {
        const char* name;
        std::function<void(std::string& dbf, std::string& dbt)> harm;
        // Compared as a whole, so an extra line, a missing one or another order fails.
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        {"sound", [](std::string&, std::string&) {}, {"T.DBF: sound, 300 records."}},
        {"count 0, junk after the records, a memo lost",
         [](std::string& d, std::string&) {
             put_u32(d, 4, 0);
             // Skips two records, then the flag, MARKED and TITLE of record 3, to reach its
             // REMARKS at 161 + 72 + 22 = 255. The new reference has the same ten characters'
             // width, so nothing after it shifts, and block 9999 lies far beyond the end of the
             // memo file.
             d.replace(HEADER + 2 * RECLEN + 1 + 1 + 20, 10, "      9999");
             d += "junk";
         },
         {"T.DBF: opens repaired in memory (the file is not changed), 300 records.",
          "The header counts 0 records; the file holds 300 whole records, which are read. The next change of the "
          "table writes the count.",
          "1 memo reference cannot be followed: it reads as empty.",
          "4 bytes after the last record are no records: they are kept as they are."}},
        {"damaged", [](std::string& d, std::string&) { d[HEADER] = 'X'; },
         {"T.DBF is damaged: record 1 does not begin where the header says (its header or record length is "
          "wrong). Opening refuses it."}},
        {"memo file missing", [](std::string&, std::string& m) { m = "<none>"; },
         {"The memo file T.DBT of T.DBF is missing. Opening refuses it."}},
        {"not a file", [](std::string& d, std::string&) { d = "<dir>"; }, {"Cannot open T.DBF: not a file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dbf = dbf0, dbt = dbt0;
        c.harm(dbf, dbt);
        // mkdir needs the name to be free, and the case before left a file there.
        std::remove("T.DBF");
        if (dbf == "<dir>") ASSERT_EQ(mkdir("T.DBF", 0755), 0);
        else put("T.DBF", dbf);
        // The memo file of the case before is still there and has to go for it to be missing.
        if (dbt == "<none>") std::remove("T.DBT");
        else put("T.DBT", dbt);
        EXPECT_EQ(Table::inspect("T").findings, c.findings);
        // A directory left here would keep the next write of T.DBF from making a file.
        if (dbf == "<dir>") rmdir("T.DBF");
    }
    // Held by another open: in use, and nothing more is said.
    put("T.DBF", dbf0);
    // Both files are sound again, so the other open is the one thing left to report.
    put("T.DBT", dbt0);
    // Kept in a variable so that the table stays held while inspect runs.
    auto held = Table::open("T");
    const TableInspection seen = Table::inspect("T");
    EXPECT_TRUE(seen.in_use);
    EXPECT_EQ(int(seen.outcome), int(Outcome::CannotOpen));
    EXPECT_EQ(seen.findings, std::vector<std::string>{"T.DBF is in use by another program."});
}

}  // namespace
