// The table engine: dBASE III files another reader opens, field encoding,
// movement with the phantom record, filters, damaged files, work areas.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "platform/table/workareas.h"
#include "support/crash_points.h"
#include "support/temp_dir.h"
#include "support/command_output.h"

namespace {

using rt::Date;
using rt::Table;
using rt::TableError;
using rt::Value;

// The widths add up to 38, so with the deletion flag in front a record takes 39 bytes. Counted
// from the start of the record, MARKED is at 1, TITLE at 2, GRADE at 12, PAY at 14, DATE1 at 21
// and REMARKS at 29. Tests below patch file bytes at these offsets, so a change of order or width
// here must be followed there.
const std::vector<rt::FieldDef> SAMPLE = {
    {"MARKED", 'L', 1, 0}, {"TITLE", 'C', 10, 0}, {"GRADE", 'N', 2, 0},
    {"PAY", 'N', 7, 2},    {"DATE1", 'D', 8, 0},  {"REMARKS", 'M', 10, 0},
};

// Each line is 10 bytes with its CR LF, so the text is 150 * 10 = 1500 bytes. That is long enough
// to need several 512-byte memo blocks, and the numbered lines would show up a block lost or
// swapped.
std::string long_memo() {
    std::string s;
    char buf[32];
    for (int i = 0; i < 150; ++i) {
        std::snprintf(buf, sizeof buf, "line %03d\r\n", i);
        s += buf;
    }
    return s;
}

// The helpers are static and leave their results on disk, under names relative to the test's own
// directory. A test may therefore close a table, read or patch its files as bytes, and open it
// again.
class TableTest : public plavik::test::TempDirTest {
protected:
    // Runs a python snippet over dbfread with the file name as argv[1].
    static std::string python(const std::string& code, const std::string& file) {
        put("read.py", code);
        return plavik::test::command_output("/usr/bin/python3 read.py " + file);
    }
    // The sample table: three records, the third left blank.
    static void make_sample(const std::string& name = "JOBS") {
        // Creating only lays down the files; the table has to be opened before records can go in.
        // The handle is local, so the table is closed on return and callers find finished files.
        Table::create(name, SAMPLE);
        auto t = Table::open(name);
        t->append_blank();
        t->set("MARKED", Value(true));
        t->set("TITLE", Value("ENGINEER"));
        t->set("GRADE", Value(12));
        t->set("PAY", Value(1234.5));
        t->set("DATE1", Value(Date::from_ymd(1993, 3, 5)));
        t->set("REMARKS", Value("short memo"));
        t->append_blank();
        t->set("MARKED", Value(false));
        // Longer than the 10 characters of TITLE on purpose: the stored value is "A VERY LON".
        t->set("TITLE", Value("A VERY LONG TITLE"));
        t->set("GRADE", Value(5));
        t->set("PAY", Value(-3.25));
        t->set("DATE1", Value(Date::from_ymd(2026, 12, 23)));
        t->set("REMARKS", Value(long_memo()));
        t->append_blank();
    }
    // Ten records, GRADE 1..10, TITLE "T1".."T10", REMARKS "KEY" on the even ones.
    static std::unique_ptr<Table> make_ten() {
        Table::create("TEN", SAMPLE);
        auto t = Table::open("TEN");
        for (int i = 1; i <= 10; ++i) {
            t->append_blank();
            t->set("GRADE", Value(i));
            t->set("TITLE", Value("T" + std::to_string(i)));
            // Odd records keep a blank memo reference, so a filter on REMARKS has both kinds of
            // record to deal with.
            if (i % 2 == 0) t->set("REMARKS", Value("has KEY " + std::to_string(i)));
        }
        // The appends leave the pointer on record 10; callers start from record 1.
        t->go_top();
        return t;
    }
};

// Prints the record count, then each record as a Python list. The long memo is replaced by its
// length and the result of comparing it with the same 150 lines built in Python, which keeps the
// expected text short. Strict decoding makes a stray byte an error instead of a replacement
// character.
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

// Checks the files twice: through dbfread, for what the values mean, and byte by byte, for the
// marks and sizes that a tolerant reader might pass over. In the blank third record dbfread gives
// None for the logical, number, date and memo, but an empty string for the text.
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
    // The low byte of the record count, which is enough for three records.
    EXPECT_EQ(uint8_t(dbf[4]), 3);
    EXPECT_EQ(dbf.back(), '\x1A');
    const std::string dbt = slurp("JOBS.DBT");
    // Block 1 the short memo, blocks 2..4 the long one (1502 bytes): next free 5.
    ASSERT_EQ(dbt.size(), 5u * 512);
    // The memo file's header block starts with the number of the next free block. Block 0 is the
    // header itself, so blocks 1 to 4 are in use and the file is 5 * 512 = 2560 bytes.
    EXPECT_EQ(uint8_t(dbt[0]), 5);
    EXPECT_EQ(dbt.substr(512, 12), std::string("short memo\x1A\x1A"));
    // The long memo starts at block 2, byte 1024, and its two end marks follow directly on its
    // 1500 bytes.
    EXPECT_EQ(dbt.substr(1024 + 1500, 2), "\x1A\x1A");
}

TEST_F(TableTest, ATableWithoutMemoHasVersion3AndNoMemoFile) {
    Table::create("plain.dbf", {{"NAME", 'C', 5, 0}});
    EXPECT_EQ(uint8_t(slurp("plain.dbf")[0]), 0x03);
    // Both spellings of the extension are tried, since on a file system that tells case apart a
    // stray memo file could have either.
    EXPECT_FALSE(std::ifstream("plain.dbt").good());
    EXPECT_FALSE(std::ifstream("plain.DBT").good());
}

TEST_F(TableTest, ValuesComeBackAsStoredAfterReopening) {
    make_sample();
    auto t = Table::open("jobs");   // any case, .DBF added
    ASSERT_EQ(t->reccount(), 3);
    EXPECT_EQ(t->recno(), 1);
    EXPECT_EQ(t->get("title"), Value("ENGINEER  "));   // full width, trailing blanks kept
    EXPECT_EQ(t->get("GRADE"), Value(12));
    EXPECT_EQ(t->get("PAY"), Value(1234.5));
    EXPECT_EQ(t->get("MARKED"), Value(true));
    EXPECT_EQ(t->get("DATE1"), Value(Date::from_ymd(1993, 3, 5)));
    EXPECT_EQ(t->get("REMARKS"), Value("short memo"));
    // The pointer was on record 1 after opening; memo and number must now come from record 2, not
    // from values read before.
    t->go(2);
    EXPECT_EQ(t->get("REMARKS"), Value(long_memo()));
    EXPECT_EQ(t->get("PAY"), Value(-3.25));
    t->go(3);
    EXPECT_EQ(t->get("GRADE"), Value(0));   // blank number
    EXPECT_EQ(t->get("DATE1"), Value(Date()));
    EXPECT_EQ(t->get("REMARKS"), Value(""));
    EXPECT_EQ(t->get("MARKED"), Value(false));
    // The empty memo is stored as ten blanks and not as a block number 0.
    EXPECT_EQ(t->raw(t->field_index("REMARKS")), std::string(10, ' '));
    EXPECT_THROW(t->get("NOSUCH"), TableError);
}

// The cases go one after another into the same record, so a short value must also clear what the
// longer one before it left: "AB" is padded over "ABCDEFGHIJ". Numbers are rounded to the field's
// decimals before their width is judged. 99999.999 becomes 100000.00, nine characters for a width
// of seven, and is stored as asterisks. -0.001 rounds to zero and loses its sign.
TEST_F(TableTest, AssignmentCutsPadsAlignsAndOverflowsToAsterisks) {
    struct Case { const char* field; Value v; const char* raw; };
    const Case cases[] = {
        {"TITLE", Value("ABCDEFGHIJKLM"), "ABCDEFGHIJ"},
        {"TITLE", Value("AB"), "AB        "},
        {"GRADE", Value(5), " 5"},
        {"GRADE", Value(-5), "-5"},
        {"GRADE", Value(123), "**"},
        {"GRADE", Value(-10), "**"},
        {"GRADE", Value(9.6), "10"},
        {"PAY", Value(1234.5), "1234.50"},
        {"PAY", Value(3.14159), "   3.14"},
        {"PAY", Value(-0.001), "   0.00"},
        {"PAY", Value(99999.999), "*******"},
        {"MARKED", Value(true), "T"},
        {"MARKED", Value(false), "F"},
        {"DATE1", Value(Date::from_ymd(2026, 12, 23)), "20261223"},
        {"DATE1", Value(Date()), "        "},
        {"REMARKS", Value(""), "          "},
    };
    Table::create("T", SAMPLE);
    auto t = Table::open("T");
    t->append_blank();
    for (const auto& c : cases) {
        t->set(c.field, c.v);
        EXPECT_EQ(t->raw(t->field_index(c.field)), c.raw) << c.field;
    }
    t->set("GRADE", Value(123));
    EXPECT_EQ(t->get("GRADE"), Value(0));   // asterisks read as no number
    // A value of the wrong type is refused, not converted, even where the text is a number that
    // would fit.
    EXPECT_THROW(t->set("GRADE", Value("12")), TableError);
    EXPECT_THROW(t->set("TITLE", Value(12)), TableError);
    EXPECT_THROW(t->set("NOSUCH", Value(1)), TableError);
}

// Patches the first record of a sound file with spellings the engine does not write itself, such
// as a lower-case mark or a number at the left of its field. A date that is not a real day reads
// as blank: letters in the month, zeros throughout, or 31 February.
TEST_F(TableTest, ForeignSpellingsOfValuesAreRead) {
    make_sample();
    std::string dbf = slurp("JOBS.DBF");
    // The header length is at bytes 8 and 9, low byte first. Here it is 32 + 6 * 32 + 1 = 225, and
    // the first record starts there.
    const size_t hl = size_t(uint8_t(dbf[8]) | uint8_t(dbf[9]) << 8);
    struct Case { char mark; const char* grade; const char* date; bool marked; double g; bool date_blank; };
    const Case cases[] = {
        {'y', "7 ", "19991231", true, 7, false},
        {'t', " 7", "1999XX31", true, 7, true},
        {'N', "  ", "00000000", false, 0, true},
        {'?', "-1", "19990231", false, -1, true},
    };
    for (const auto& c : cases) {
        // Each case starts from the untouched bytes, so that one patch does not carry over into
        // the next.
        std::string b = dbf;
        b[hl + 1] = c.mark;
        b.replace(hl + 12, 2, c.grade);
        b.replace(hl + 21, 8, c.date);
        put("JOBS.DBF", b);
        auto t = Table::open("JOBS");
        EXPECT_EQ(t->get("MARKED"), Value(c.marked)) << c.mark;
        EXPECT_EQ(t->get("GRADE"), Value(c.g)) << c.grade;
        EXPECT_EQ(t->get("DATE1").date().blank(), c.date_blank) << c.date;
    }
}

// The phantom's number is the record count plus one, here 4. Movement past the end stops there
// however far it was meant to go, and it counts as one step on the way back.
TEST_F(TableTest, SkippingPastTheEndReachesTheBlankPhantomRecord) {
    make_sample();
    auto t = Table::open("JOBS");
    t->go_bottom();
    EXPECT_EQ(t->recno(), 3);
    EXPECT_FALSE(t->eof());
    t->skip();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 4);
    EXPECT_EQ(t->get("TITLE"), Value(std::string(10, ' ')));
    EXPECT_EQ(t->get("GRADE"), Value(0));
    EXPECT_EQ(t->get("REMARKS"), Value(""));
    t->set("TITLE", Value("IGNORED"));   // nothing to assign on the phantom
    t->skip();
    EXPECT_EQ(t->recno(), 4);
    t->skip(-1);
    EXPECT_EQ(t->recno(), 3);
    EXPECT_FALSE(t->eof());
    t->go_top();
    // Skipping back from the first record sets bof() but stays on record 1, so its fields can
    // still be read. The next skip forward goes to record 2 and clears the flag.
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1);
    EXPECT_EQ(t->get("TITLE"), Value("ENGINEER  "));
    t->skip();
    EXPECT_FALSE(t->bof());
    EXPECT_EQ(t->recno(), 2);
    t->go(10);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 4);
    t->go(2);
    // From 2, five steps would lead to 7 but end on the phantom at 4. Two steps back from there
    // give 2.
    t->skip(5);
    EXPECT_EQ(t->recno(), 4);
    t->skip(-2);
    EXPECT_EQ(t->recno(), 2);
    // Record 0 does not exist and leads to the phantom, just as a number past the end does.
    t->go(0);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->reccount(), 3);   // the phantom is never written
    // Closes the table first, so the count on the next line comes from the file and would show a
    // phantom written on closing.
    t.reset();
    EXPECT_EQ(Table::open("JOBS")->reccount(), 3);
}

TEST_F(TableTest, AnEmptyTableIsAtBothEnds) {
    Table::create("E", SAMPLE);
    auto t = Table::open("E");
    EXPECT_EQ(t->reccount(), 0);
    // With no records the phantom is number 1. The append below puts a real record under the same
    // number, and eof() goes false although recno() stays the same.
    EXPECT_EQ(t->recno(), 1);
    EXPECT_TRUE(t->eof());
    t->go_top();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    t->go_bottom();
    EXPECT_TRUE(t->eof());
    t->append_blank();
    EXPECT_EQ(t->recno(), 1);
    EXPECT_FALSE(t->eof());
}

// Records 6 to 10 pass. The pointer stays on record 3, which does not, until a movement is asked
// for; passes() tells whether the current record meets the filter.
TEST_F(TableTest, FilterLimitsEveryMovementAndLeavesThePointer) {
    auto t = make_ten();
    t->go(3);
    t->set_filter("GRADE > 5");
    EXPECT_EQ(t->recno(), 3);
    EXPECT_EQ(t->filter(), "GRADE > 5");
    EXPECT_FALSE(t->passes());
    t->go_top();
    EXPECT_EQ(t->recno(), 6);
    EXPECT_TRUE(t->passes());
    t->skip();
    EXPECT_EQ(t->recno(), 7);
    t->go_bottom();
    EXPECT_EQ(t->recno(), 10);
    t->skip();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 11);
    t->skip(-1);
    EXPECT_EQ(t->recno(), 10);
    t->go_top();
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 6);
    // From record 2, outside the filter, a skip finds the next record that passes, so one step
    // leads to 6.
    t->go(2);   // regardless of the filter
    EXPECT_EQ(t->recno(), 2);
    t->skip();
    EXPECT_EQ(t->recno(), 6);
    t->go(8);
    // Counting runs over the whole table but puts the pointer back on record 8.
    EXPECT_EQ(t->count(), 5);
    EXPECT_EQ(t->recno(), 8);

    EXPECT_TRUE(t->locate("GRADE = 9"));
    EXPECT_EQ(t->recno(), 9);
    // A search that finds nothing ends at eof() and does not return to where it began. The
    // replacement below starts from there and still reaches the five records that pass.
    EXPECT_FALSE(t->locate("GRADE = 2"));   // filtered out
    EXPECT_TRUE(t->eof());

    EXPECT_EQ(t->replace_all("MARKED", Value(true)), 5);
    t->set_filter("");
    EXPECT_EQ(t->filter(), "");
    EXPECT_EQ(t->count(), 10);
    // A logical field is a condition by itself, and its name may be in either case. Only records 6
    // to 10 were marked, because the replacement kept to the filter in force.
    t->set_filter("marked");
    EXPECT_EQ(t->count(), 5);
    t->go_top();
    EXPECT_EQ(t->recno(), 6);
}

TEST_F(TableTest, FilterOnAMemoFieldAndFiltersNothingPasses) {
    auto t = make_ten();
    t->set_filter("'KEY' $ REMARKS");
    EXPECT_EQ(t->count(), 5);
    t->go_top();
    EXPECT_EQ(t->recno(), 2);
    // Steps count passing records only: from 2, two steps go to 4 and then 6.
    t->skip(2);
    EXPECT_EQ(t->recno(), 6);
    t->set_filter("GRADE > 50");
    t->go_top();
    // When nothing passes, the table behaves like an empty one, with both end flags set.
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->count(), 0);
}

// The texts fail in different ways: an expression that breaks off, one whose result is a number,
// an unknown field, and a comparison of text with a number. Each is refused when the filter is set
// and not at the first movement, so the old filter can stay in force.
TEST_F(TableTest, ABadFilterTextIsATableErrorAndKeepsTheOldFilter) {
    auto t = make_ten();
    t->set_filter("GRADE < 3");
    for (const char* bad : {"GRADE >", "GRADE + 1", "NOSUCH = 1", "TITLE = 3"})
        EXPECT_THROW(t->set_filter(bad), TableError) << bad;
    EXPECT_EQ(t->filter(), "GRADE < 3");
    EXPECT_EQ(t->count(), 2);
    EXPECT_THROW(t->locate("GRADE"), TableError);
}

TEST_F(TableTest, ZapEmptiesTheTableAndItsMemoFile) {
    make_sample();
    auto t = Table::open("JOBS");
    t->zap();
    EXPECT_EQ(t->reccount(), 0);
    EXPECT_TRUE(t->eof());
    // Only the header block is left, so the next memo goes into block 1 again.
    EXPECT_EQ(slurp("JOBS.DBT").size(), 512u);
    t->append_blank();
    t->set("REMARKS", Value("after zap"));
    // The table is still open here. Without the flush the other reader might not see the new
    // record and memo.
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
    // This test comes first and wins: record 21 would be due a long memo by the next line, but as
    // a multiple of three it has none. Records 1, 11 and 31 get the long one.
    if (i % 3 == 0) return "";
    return i % 10 == 1 ? long_memo() : "memo " + std::to_string(i);
}

TEST_F(TableTest, AKilledWriterLeavesATableBothReadersAgreeOn) {
    // Records of 217 bytes and memos of one or three blocks: 3000 of them
    // run through several windows of both files.
    const std::vector<rt::FieldDef> fields = {{"N", 'N', 6, 0}, {"PAD", 'C', 200, 0}, {"REMARKS", 'M', 10, 0}};
    const int total = 3000;
    Table::create("K", fields);
    // The writer runs in a forked child, so that it can end without running destructors while the
    // test lives on to look at the files.
    ASSERT_EQ(plavik::test::exit_of_child([&] {
        auto t = Table::open("K");
        for (int i = 1; i <= total; ++i) {
            t->append_blank();
            t->set("N", Value(i));
            t->set("PAD", Value(std::string(1, 'P').append(std::to_string(i))));
            // Setting no memo at all leaves the reference blank and takes no block.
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
    // The count is stored low byte first; 2999 is more than one byte holds, so two are put
    // together.
    EXPECT_EQ(uint8_t(dbf[4]) | uint8_t(dbf[5]) << 8, total - 1);
    EXPECT_EQ(dbf.substr(header + (total - 1) * reclen, 7), "\x1A  3000");
    // The files were grown ahead and not cut back: zeros past their contents.
    EXPECT_GT(dbf.size(), header + total * reclen + 1);
    EXPECT_GT(dbt.size(), size_t(next) * 512);
    // From the first free block on there must be nothing but zeros; any other byte would be memo
    // text that the header does not account for.
    EXPECT_EQ(dbt.find_first_not_of('\0', size_t(next) * 512), std::string::npos);

    // Built from the same rule the writer used, for records 1 to 2999. Both readers are later held
    // to this one string, which is how they are shown to agree.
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
    // Opening alone cuts the files back. The table is still open when its size is taken: 2999
    // whole records and the end mark.
    EXPECT_EQ(slurp("K.DBF").size(), header + (total - 1) * reclen + 1);
    EXPECT_EQ(slurp("K.DBT").size(), size_t(next) * 512);
    EXPECT_EQ(python(dump, "K.DBF"), expected);
    std::string ours = std::to_string(total - 1) + "\n";
    // Prints the records in the format of the Python script above. The trailing blanks of PAD come
    // off because get() returns the full field width and the expected text has none.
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

// Parent and child share the open files after the fork. The child's closing must not cut, finish
// or otherwise alter them under the parent, whose 199 further records and memos would suffer for
// it.
TEST_F(TableTest, AForkedChildClosingItsCopyLeavesTheParentWriting) {
    Table::create("F", SAMPLE);
    auto t = Table::open("F");
    t->append_blank();
    t->set("REMARKS", Value("before"));
    plavik::test::exit_of_child([&] { t.reset(); });   // the child's copy closes, as on a child's exit
    for (int i = 2; i <= 200; ++i) {
        t->append_blank();
        // GRADE is two characters wide, so the number is kept below 100.
        t->set("GRADE", Value(i % 100));
        t->set("REMARKS", Value("after " + std::to_string(i)));
    }
    t.reset();
    t = Table::open("F");
    ASSERT_EQ(t->reccount(), 200);
    t->go(200);
    EXPECT_EQ(t->get("REMARKS"), Value("after 200"));
    // The header block and one block for each of the 200 memos, with nothing left over from
    // growing ahead.
    EXPECT_EQ(slurp("F.DBT").size(), 201u * 512);
}

TEST_F(TableTest, WritesSurviveMovingAroundAndClosing) {
    auto t = make_ten();
    for (int i = 1; i <= 10; ++i) {
        t->go(i);
        // Each change is made just before moving to another record, so the next go() must not lose
        // it.
        t->set("GRADE", Value(20 + i));
    }
    t->go(1);
    EXPECT_EQ(t->get("GRADE"), Value(21));   // read back through the cache
    t->go(10);
    t->set("TITLE", Value("LAST"));
    // The new TITLE has had no movement after it; closing has to write it.
    t.reset();
    t = Table::open("TEN");
    for (int i = 1; i <= 10; ++i) {
        t->go(i);
        EXPECT_EQ(t->get("GRADE"), Value(20 + i));
    }
    EXPECT_EQ(t->get("TITLE"), Value("LAST      "));
}

TEST_F(TableTest, ManyRecordsMoveBothWays) {
    Table::create("BIG", {{"N", 'N', 6, 0}, {"PAD", 'C', 200, 0}});
    auto t = Table::open("BIG");
    for (int i = 1; i <= 500; ++i) {
        t->append_blank();
        t->set(0, Value(i));
    }
    t.reset();
    t = Table::open("BIG");
    long sum = 0, n = 0;
    // bof() turns true only on the step back from record 1, so that record is still counted before
    // the loop ends.
    for (t->go_bottom(); !t->bof(); t->skip(-1)) {
        sum += long(t->get(0).number());
        ++n;
    }
    EXPECT_EQ(n, 500);
    EXPECT_EQ(sum, 500L * 501 / 2);
    t->set_filter("N > 120 .AND. N < 131");
    EXPECT_EQ(t->count(), 10);
    t->go_bottom();
    EXPECT_EQ(t->recno(), 130);
    // The filter leaves 121 to 130; nine steps back from the last lead to the first of them.
    t->skip(-9);
    EXPECT_EQ(t->recno(), 121);
}

// A damaged file: how to damage the sample, and what the error says.
struct Damage {
    const char* name;
    std::function<void(std::string& dbf, std::string& dbt)> harm;
    // Only a part of the error text; it is searched for, so the wording around it may change.
    const char* message;
    // Tells a file that could not be opened from one that was opened and found bad. The cases
    // below are of the second kind and keep the default.
    bool open_failure = false;
};

// Low byte first, the order of the lengths in the table header.
void put_u16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// The casts matter: where char is signed, a byte of 0x80 or more would become negative and spoil
// the upper bits of the result.
unsigned u16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

TEST_F(TableTest, DamagedTablesGiveAClearErrorAndNoCrash) {
    // Field descriptors: 32 bytes each from offset 32; TITLE is the second, GRADE the third.
    const size_t title = 32 + 32, grade = 32 + 64;
    // Within a descriptor the name starts at 0, the type is at 11 and the width at 16. The length
    // cases make the header disagree with its own fields: 225 becomes 257, or a record of 39 bytes
    // is stated as 40.
    const Damage cases[] = {
        {"empty file", [](std::string& d, std::string&) { d.clear(); }, "truncated"},
        {"cut in the header", [](std::string& d, std::string&) { d.resize(60); }, "truncated"},
        {"field type not CNLDM", [&](std::string& d, std::string&) { d[title + 11] = 'X'; }, "bad field descriptor"},
        {"zero length", [&](std::string& d, std::string&) { d[title + 16] = 0; }, "bad field descriptor"},
        {"oversized number", [&](std::string& d, std::string&) { d[grade + 16] = char(200); },
         "bad field descriptor"},
        {"empty field name", [&](std::string& d, std::string&) { d[title] = 0; }, "bad field descriptor"},
        {"header length too long", [](std::string& d, std::string&) { put_u16(d, 8, u16(d, 8) + 32); },
         "header length"},
        {"record length mismatch", [](std::string& d, std::string&) { put_u16(d, 10, u16(d, 10) + 1); },
         "record length"},
        {"not a dBASE III file", [](std::string& d, std::string&) { d[0] = 0x30; }, "not a dBASE III table"},
        {"header length 0", [](std::string& d, std::string&) { put_u16(d, 8, 0); }, "header length"},
        {"record length 1", [](std::string& d, std::string&) { put_u16(d, 10, 1); }, "record length"},
        {"memo file truncated", [](std::string&, std::string& m) { m.resize(100); }, "truncated"},
        {"memo file missing", [](std::string&, std::string& m) { m = "<none>"; }, "missing"},
    };
    make_sample();
    const std::string dbf0 = slurp("JOBS.DBF"), dbt0 = slurp("JOBS.DBT");
    for (const auto& c : cases) {
        std::string dbf = dbf0, dbt = dbt0;
        c.harm(dbf, dbt);
        put("JOBS.DBF", dbf);
        // The marker text stands for a file that should not exist; it is never written out.
        if (dbt == "<none>")
            std::remove("JOBS.DBT");
        else
            put("JOBS.DBT", dbt);
        try {
            auto t = Table::open("JOBS.DBF");
            // Reached only if open() let the damage through. The name of the case goes into the
            // message, since all cases share this line.
            ADD_FAILURE() << c.name << ": opened";
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
            EXPECT_EQ(e.open_failure(), c.open_failure) << c.name;
        }
    }
}

TEST_F(TableTest, AMemoWithoutItsEndIsAnErrorWhenRead) {
    make_sample();
    std::string dbt = slurp("JOBS.DBT");
    // Leaves 522 bytes. Block 1 still begins inside the file, so record 1's reference is accepted
    // on opening and the missing end is only found when the text is read. Record 2's block would
    // begin at byte 1024, past the end, and is counted as lost at once.
    dbt.resize(512 + 10);   // the short memo loses its end; the long one is gone
    put("JOBS.DBT", dbt);
    // Record 2 now points beyond the file: its memo is lost.
    auto t = Table::open("JOBS");
    EXPECT_EQ(t->repairs().lost_memos, 1);
    EXPECT_THROW(t->get("REMARKS"), TableError);
    t->go(2);
    EXPECT_EQ(t->get("REMARKS"), Value(""));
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
    // Overwrites the next free block number, four bytes at the start of the memo file, low byte
    // first.
    auto next_free = [](std::string& m, uint32_t v) {
        for (int i = 0; i < 4; ++i) m[size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    // REMARKS is at 29 in a record, so the first reference is at 225 + 29 and the second one
    // record further, at 225 + 39 + 29. The cut file keeps 225 + 39 + 5 bytes, which leaves one
    // whole record although the header states three.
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
                // Gives the same letters as the Python script, so that the string can be reused
                // for the comparison with dbfread at the end.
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
            // One change to an old record and one new record: the first rewrites damaged files in
            // place, the second needs a right record count and a right free block to land where it
            // should.
            t->set("TITLE", Value("CHANGED"));
            t->append_blank();
            t->set("REMARKS", Value("written after the repair"));
        }
        auto t = Table::open("JOBS");
        EXPECT_EQ(t->reccount(), c.records + 1) << c.name;
        EXPECT_EQ(t->repairs().stated_count, -1) << c.name;
        EXPECT_FALSE(t->repairs().memo_next) << c.name;
        // A lost text cannot be brought back, and the reference to it is left as it is, so it is
        // counted again on each open.
        EXPECT_EQ(t->repairs().lost_memos, c.lost) << c.name;
        t->go(c.records + 1);
        EXPECT_EQ(t->get("REMARKS").text(), "written after the repair") << c.name;
        t->go(1);
        EXPECT_EQ(t->get("TITLE").text(), "CHANGED   ") << c.name;
        t.reset();
        if (c.dbfread) {
            // The records found on the first open and the added one, which is short: "4 SL-S" for
            // a wrong count, "2 SS" for the cut file.
            EXPECT_EQ(python(read_py, "JOBS.DBF"), std::to_string(c.records + 1) + " " + memos + "S\n") << c.name;
        }
    }
}

// Memo texts are read through a map of the memo file that moves and grows
// with it: texts written after the map was made, texts that cross its end,
// and one longer than the map all read back whole, by get() and by a filter.
TEST_F(TableTest, MemoTextsReadBackWhileTheMemoFileGrows) {
    Table::create("GROW", SAMPLE);
    auto t = Table::open("GROW");
    auto text = [](int i) {
        // The other texts have 500 to 3499 letters, so they begin and end at ever different places
        // in the file.
        const size_t n = i == 7 ? (size_t(3) << 19) : size_t(500 + 37 * i % 3000);   // record 7: 1.5 MB
        // The number comes last, so a text cut short would lose the very part that the filters
        // look for.
        return std::string(n, char('A' + i % 26)) + " KEY" + std::to_string(i);
    };
    const int n = 900;   // about 2 MB of memo blocks
    for (int i = 1; i <= n; ++i) {
        t->append_blank();
        t->set("REMARKS", Value(text(i)));
        t->set("GRADE", Value(i % 2));
        if (i % 50 == 0) {   // the texts so far, while the file grows
            // Goes back to an older text and then returns to the last record, so that reading and
            // appending take turns while the file grows.
            t->go(i / 2);
            ASSERT_EQ(t->get("REMARKS").text(), text(i / 2)) << i;
            t->go(i);
        }
    }
    t->flush();
    for (int i = n; i >= 1; i -= 7) {
        t->go(i);
        ASSERT_EQ(t->get("REMARKS").text(), text(i)) << i;
    }
    t->set_filter("'KEY7' $ REMARKS");   // KEY7, KEY70..79, KEY700..799
    EXPECT_EQ(t->count(), 1 + 10 + 100);
    long back = 0;   // the same, read backwards
    for (t->go_bottom(); !t->bof(); t->skip(-1)) ++back;
    EXPECT_EQ(back, 1 + 10 + 100);
    // The added blank closes the number: "KEY7 " is found in record 7 but not in "KEY70 ". To
    // match, the 1.5 MB text has to be read to its very end.
    t->set_filter("'KEY7 ' $ REMARKS + ' '");
    t->go_top();
    EXPECT_EQ(t->recno(), 7);
}

TEST_F(TableTest, CreatingRefusesBadFieldLists) {
    // In turn: no fields, no name, a name of 11 characters, an unknown type, widths that are zero
    // or too large for the type, a date that is not 8 wide, and two names that differ only in
    // case.
    const std::vector<std::vector<rt::FieldDef>> bad = {
        {},
        {{"", 'C', 5, 0}},
        {{"TOOLONGNAME", 'C', 5, 0}},
        {{"A", 'X', 5, 0}},
        {{"A", 'C', 0, 0}},
        {{"A", 'C', 300, 0}},
        {{"A", 'N', 25, 0}},
        {{"A", 'D', 6, 0}},
        {{"A", 'C', 5, 0}, {"a", 'N', 5, 0}},
    };
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_THROW(Table::create("BAD", bad[i]), TableError) << i;
    EXPECT_THROW(Table::open("NOWHERE"), TableError);
    // The check above shows that the error is thrown; this second try is needed to look inside it.
    try {
        Table::open("NOWHERE");
    } catch (const TableError& e) {
        EXPECT_TRUE(e.open_failure());
    }
}

// An alias is taken from the file name unless one is given, is kept in capitals and is found in
// either case. The areas are independent: closing the one selected leaves the table in area 1
// open.
TEST_F(TableTest, WorkAreasHoldTablesUnderAliases) {
    make_sample("PLAVIK");
    Table::create("PLAVIK.INI", {{"PORT", 'N', 1, 0}});
    rt::WorkAreas w;
    EXPECT_EQ(w.selected(), 1);
    EXPECT_EQ(w.current(), nullptr);
    w.use("plavik");
    EXPECT_EQ(w.alias(), "PLAVIK");
    w.select(3);
    // The name brings its own extension, so .DBF is not added.
    w.use("plavik.ini", "settings");
    EXPECT_EQ(w.alias(), "SETTINGS");
    EXPECT_EQ(w.alias(1), "PLAVIK");
    ASSERT_NE(w.current(), nullptr);
    EXPECT_EQ(w.current()->fields()[0].name, "PORT");
    EXPECT_TRUE(w.select("plavik"));
    EXPECT_EQ(w.selected(), 1);
    EXPECT_EQ(w.current()->reccount(), 3);
    EXPECT_TRUE(w.select("Settings"));
    EXPECT_EQ(w.selected(), 3);
    // An unknown alias gives false and leaves the selection alone, so area 3 is still the current
    // one.
    EXPECT_FALSE(w.select("PLVHLP"));
    EXPECT_EQ(w.selected(), 3);
    w.close();
    EXPECT_EQ(w.current(), nullptr);
    EXPECT_EQ(w.alias(), "");
    EXPECT_FALSE(w.select("SETTINGS"));
    EXPECT_NE(w.area(1), nullptr);
    EXPECT_THROW(w.use("MISSING"), TableError);
    w.close_all();
    EXPECT_EQ(w.area(1), nullptr);
}

}  // namespace

// The first count is taken before any change, so the later ones show whether the number is kept up
// to date: 1000 multiples of three, 1001 with record 1 marked, and 1000 again once record 3 is
// cleared and a blank record added.
TEST_F(TableTest, CountingTrueValuesFollowsEveryChange) {
    // With a memo file the count comes from the check on open; without one,
    // from a pass of its own. Both must follow writes, appends and zap.
    for (const bool with_memo : {true, false}) {
        std::vector<rt::FieldDef> defs = {{"MARKED", 'L', 1, 0}, {"N", 'N', 5, 0}};
        if (with_memo) defs.push_back({"REMARKS", 'M', 10, 0});
        rt::Table::create("C.DBF", defs);
        {
            auto t = rt::Table::open("C");
            for (int i = 1; i <= 3000; ++i) {   // more records than the read-ahead holds
                t->append_blank();
                t->set("N", rt::Value(i));
                if (i % 3 == 0) t->set("MARKED", rt::Value(true));
            }
        }
        auto t = rt::Table::open("C");
        const int m = t->field_index("MARKED");
        EXPECT_EQ(t->count_true(m), 1000) << with_memo;
        t->go(1);
        t->set(m, rt::Value(true));             // held, not yet written
        EXPECT_EQ(t->count_true(m), 1001) << with_memo;
        t->go(3);
        t->set(m, rt::Value(false));
        t->append_blank();
        EXPECT_EQ(t->count_true(m), 1000) << with_memo;
        EXPECT_EQ(t->get("N").number(), 0) << "the appended record stays current";
        // Only a logical field can be counted; a number field is refused.
        EXPECT_THROW(t->count_true(t->field_index("N")), rt::TableError);
        t->zap();
        EXPECT_EQ(t->count_true(m), 0) << with_memo;
    }
}

TEST_F(TableTest, AValueTheFieldHoldsWritesNothing) {
    make_sample();
    std::string dbf = slurp("JOBS.DBF");
    // Bytes 1 to 3 of the header hold the year less 1900, the month and the day. An old date is
    // put there so that a write, which sets the current one, can be seen.
    dbf[1] = char(93), dbf[2] = char(1), dbf[3] = char(2);   // last written 01/02/1993
    put("JOBS.DBF", dbf);
    {
        auto t = rt::Table::open("JOBS");
        // Compared as stored, this is the same value: padded to ten characters it equals what the
        // field holds.
        t->set("TITLE", rt::Value("ENGINEER"));
        t->set("GRADE", rt::Value(12));
        t->set("MARKED", rt::Value(true));
        t->set("DATE1", rt::Value(rt::Date::from_ymd(1993, 3, 5)));
        // Leaving the record is a moment when a change would be written, so the test goes through
        // it before closing.
        t->go(2);
    }
    EXPECT_EQ(slurp("JOBS.DBF"), dbf) << "neither the record nor the header's date changed";
    {
        auto t = rt::Table::open("JOBS");
        t->set("GRADE", rt::Value(13));
    }
    const std::string after = slurp("JOBS.DBF");
    EXPECT_NE(after.substr(1, 3), dbf.substr(1, 3)) << "a change renews the date";
    auto t = rt::Table::open("JOBS");
    EXPECT_EQ(t->get("GRADE").number(), 13);
    EXPECT_EQ(t->get("TITLE"), rt::Value("ENGINEER  "));
}
