// The table engine: field encoding, movement with the phantom record,
// filters, damaged files, work areas.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "support/crash_points.h"
#include "table_fixture.h"

namespace {

TEST_F(TableTest, ATableWithoutMemoHasVersion3AndNoMemoFile) {
    Table::create("plain.dbf", {{"NAME", 'C', 5, 0}});
    // Byte 0 of the file is the version mark, and 0x03 stands for a table without a memo file.
    EXPECT_EQ(uint8_t(slurp("plain.dbf")[0]), 0x03);
    // Both spellings of the extension are tried, since on a case-sensitive file system a stray
    // memo file under one name would not be seen under the other.
    EXPECT_FALSE(std::ifstream("plain.dbt").good());
    EXPECT_FALSE(std::ifstream("plain.DBT").good());
}

TEST_F(TableTest, ValuesComeBackAsStoredAfterReopening) {
    make_sample();
    auto t = Table::open("jobs");   // any case, .DBF added
    // ASSERT, not EXPECT: the moves to records 2 and 3 below mean nothing if the count is wrong,
    // so the test stops here.
    ASSERT_EQ(t->reccount(), 3);
    EXPECT_EQ(t->recno(), 1);
    EXPECT_EQ(t->get("title"), Value("ENGINEER  "));   // full width, trailing blanks kept
    EXPECT_EQ(t->get("GRADE"), Value(12));
    EXPECT_EQ(t->get("PAY"), Value(1234.5));
    EXPECT_EQ(t->get("MARKED"), Value(true));
    EXPECT_EQ(t->get("DATE1"), Value(Date::from_ymd(1993, 3, 5)));
    EXPECT_EQ(t->get("REMARKS"), Value("short memo"));
    t->go(2);
    EXPECT_EQ(t->get("REMARKS"), Value(long_memo()));
    EXPECT_EQ(t->get("PAY"), Value(-3.25));
    t->go(3);
    EXPECT_EQ(t->get("GRADE"), Value(0));   // blank number
    EXPECT_EQ(t->get("DATE1"), Value(Date()));
    EXPECT_EQ(t->get("REMARKS"), Value(""));
    EXPECT_EQ(t->get("MARKED"), Value(false));
    // An empty memo is stored as ten blanks in the record, not as a pointer to an empty text, so
    // reading it needs nothing from the memo file.
    EXPECT_EQ(t->raw(t->field_index("REMARKS")), std::string(10, ' '));
    EXPECT_THROW(t->get("NOSUCH"), TableError);
}

TEST_F(TableTest, AssignmentCutsPadsAlignsAndOverflowsToAsterisks) {
    // raw is the exact content of the field in the record, so its length is the field's width: 10
    // for TITLE, 2 for GRADE, 7 for PAY with two decimals.
    struct Case { const char* field; Value v; const char* raw; };
    // Text is cut or padded on the right, numbers are rounded and set to the right. What no longer
    // fits becomes asterisks over the full width: -10 needs three places and GRADE has two, and
    // 99999.999 rounds to 100000.00, nine places in a field of seven. The test for width comes
    // after rounding, so 9.6 fits as "10". A small negative that rounds to zero loses its sign:
    // -0.001 gives "   0.00".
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
    // All cases write to the same record, so a value must also wipe out the one before it: "AB"
    // after "ABCDEFGHIJ" has to leave eight blanks, not the old tail.
    for (const auto& c : cases) {
        t->set(c.field, c.v);
        EXPECT_EQ(t->raw(t->field_index(c.field)), c.raw) << c.field;
    }
    t->set("GRADE", Value(123));
    EXPECT_EQ(t->get("GRADE"), Value(0));   // asterisks read as no number
    // Assignment does not convert between types: the text "12" is refused for a numeric field
    // although it looks like a number, and the number 12 for a character field.
    EXPECT_THROW(t->set("GRADE", Value("12")), TableError);
    EXPECT_THROW(t->set("TITLE", Value(12)), TableError);
    EXPECT_THROW(t->set("NOSUCH", Value(1)), TableError);
}

// A new record is filled in place; a field set a second time before it is
// written gets its blanks anew, of the first 64 fields and of those after.
TEST_F(TableTest, AFieldOfANewRecordSetTwiceHoldsTheSecondValueOnly) {
    std::vector<rt::FieldDef> fields;
    // Even fields are character, odd ones numeric, all four wide, numbered 0 to 69. The date and
    // memo that follow are fields 70 and 71, so the table reaches past the first 64.
    for (int i = 0; i < 70; ++i) fields.push_back({"F" + std::to_string(i), i % 2 ? 'N' : 'C', 4, 0});
    fields.push_back({"DAY", 'D', 8, 0});
    fields.push_back({"MEMO", 'M', 10, 0});
    Table::create("WIDE", fields);
    struct Case { int field; Value first, second; const char* raw; };
    // The first value is chosen so that remains of it would show: "LONGER" is cut to "LONG", and
    // "AB" written over it without fresh blanks would leave "ABNG". Field 63 goes from asterisks
    // (77777 in four places) to "  12". Fields 62 to 65 lie on both sides of the limit of 64, and
    // the last two cases end blank after a date and a memo were set.
    const Case cases[] = {
        {0, Value("LONGER"), Value("AB"), "AB  "},   {1, Value(1234), Value(5), "   5"},
        {62, Value("WXYZ"), Value(""), "    "},      {63, Value(77777), Value(12), "  12"},
        {64, Value("LONG"), Value("Q"), "Q   "},      {65, Value(999), Value(7), "   7"},
        {69, Value(1.5), Value(3), "   3"},          {70, Value(Date::from_ymd(2026, 1, 9)), Value(Date()), "        "},
        {71, Value("a remark"), Value(""), "          "},
    };
    {
        auto t = Table::open("WIDE");
        t->append_blank();
        for (const auto& c : cases) {
            t->set(c.field, c.first);
            t->set(c.field, c.second);
            EXPECT_EQ(t->raw(c.field), c.raw) << "field " << c.field;
        }
        t->append_blank();   // the same through the setters of each type
        t->set_text(0, "LONGER"), t->set_text(0, "AB");
        t->set_number(1, 1234), t->set_number(1, 5);
        t->set_text(64, "LONG"), t->set_text(64, "Q");
        t->set_number(65, 999), t->set_number(65, 7);
        t->set_date(70, Date::from_ymd(2026, 1, 9)), t->set_date(70, Date());
        t->set_text(71, "a remark"), t->set_text(71, "");
        t->commit();
    }
    // Reading after the first table object has gone checks what reached the file, not only the
    // record held in memory.
    auto t = Table::open("WIDE");
    for (long r = 1; r <= 2; ++r) {
        t->go(r);
        for (const auto& c : cases) {
            // The typed setters above left fields 62, 63 and 69 out, so in record 2 they must hold
            // the blanks of a new record.
            const bool unset = r == 2 && (c.field == 62 || c.field == 63 || c.field == 69);   // blank in record 2
            EXPECT_EQ(t->raw(c.field), unset ? "    " : c.raw) << "record " << r << ", field " << c.field;
        }
    }
}

TEST_F(TableTest, ForeignSpellingsOfValuesAreRead) {
    make_sample();
    std::string dbf = slurp("JOBS.DBF");
    // The header's length is stored low byte first in bytes 8 and 9. The first record starts at
    // that offset.
    const size_t hl = size_t(uint8_t(dbf[8]) | uint8_t(dbf[9]) << 8);
    struct Case { char mark; const char* grade; const char* date; bool marked; double g; bool date_blank; };
    // Accepted are lower-case marks and a number set to the left. A date with letters in it, of
    // zeros only or not in the calendar (31 February) reads as blank instead of raising an error,
    // and an unknown mark reads as false.
    const Case cases[] = {
        {'y', "7 ", "19991231", true, 7, false},
        {'t', " 7", "1999XX31", true, 7, true},
        {'N', "  ", "00000000", false, 0, true},
        {'?', "-1", "19990231", false, -1, true},
    };
    for (const auto& c : cases) {
        std::string b = dbf;
        // Offsets within record 1: byte 0 is the deletion flag, MARKED is byte 1, TITLE bytes 2 to
        // 11, GRADE 12 and 13, PAY 14 to 20, DATE1 21 to 28. A change to the sample's field list
        // moves them. The replacements have the length of what they replace, so the file keeps its
        // size.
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

TEST_F(TableTest, SkippingPastTheEndReachesTheBlankPhantomRecord) {
    make_sample();
    auto t = Table::open("JOBS");
    t->go_bottom();
    EXPECT_EQ(t->recno(), 3);
    EXPECT_FALSE(t->eof());
    // The phantom's number is one more than the record count, here 3 + 1 = 4, and a further skip
    // forward stays there.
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
    // Skipping back from the first record sets bof() but stays on record 1, whose fields can still
    // be read. The next skip forward clears the flag and goes to record 2.
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 1);
    EXPECT_EQ(t->get("TITLE"), Value("ENGINEER  "));
    t->skip();
    EXPECT_FALSE(t->bof());
    EXPECT_EQ(t->recno(), 2);
    // A record number out of range is no error: 10 is beyond the three records, and both it and 0
    // further down lead to the phantom.
    t->go(10);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recno(), 4);
    t->go(2);
    // Skipping too far stops at the phantom, so 2 + 5 gives 4, not 7, and skipping back counts
    // from there: 4 - 2 = 2.
    t->skip(5);
    EXPECT_EQ(t->recno(), 4);
    t->skip(-2);
    EXPECT_EQ(t->recno(), 2);
    t->go(0);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->reccount(), 3);   // the phantom is never written
    t.reset();
    EXPECT_EQ(Table::open("JOBS")->reccount(), 3);
}

TEST_F(TableTest, AnEmptyTableIsAtBothEnds) {
    Table::create("E", SAMPLE);
    auto t = Table::open("E");
    EXPECT_EQ(t->reccount(), 0);
    // The phantom of an empty table is record 1, the number the first appended record then takes.
    // Only eof() tells the two apart.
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

TEST_F(TableTest, FilterLimitsEveryMovementAndLeavesThePointer) {
    auto t = make_ten();
    t->go(3);
    // Setting a filter does not move the pointer. Record 3 stays current though it fails the
    // condition, which passes() reports, until the next movement.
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
    // The top under a filter is the first record that passes, so skipping back from 6 sets bof()
    // and stays on 6 rather than going on to 5.
    t->skip(-1);
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recno(), 6);
    t->go(2);   // regardless of the filter
    EXPECT_EQ(t->recno(), 2);
    // From a record that fails the filter, skip goes to the next one that passes: from 2 straight
    // to 6.
    t->skip();
    EXPECT_EQ(t->recno(), 6);
    t->go(8);
    // Counting runs over the table but puts the pointer back, here on record 8.
    EXPECT_EQ(t->count(), 5);
    EXPECT_EQ(t->recno(), 8);

    EXPECT_TRUE(t->locate("GRADE = 9"));
    EXPECT_EQ(t->recno(), 9);
    // locate() needs both its own condition and the filter to hold. A miss leaves the table at the
    // end, so a caller who wants the old record must go back to it.
    EXPECT_FALSE(t->locate("GRADE = 2"));   // filtered out
    EXPECT_TRUE(t->eof());

    // Only records that pass the filter are changed, and their number is returned. The filter on
    // the field itself below confirms it: five records, the first of them 6.
    EXPECT_EQ(t->replace_all("MARKED", Value(true)), 5);
    t->set_filter("");
    EXPECT_EQ(t->filter(), "");
    EXPECT_EQ(t->count(), 10);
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
    // The count given to skip() is of passing records: from 2, two steps under this filter end on
    // 6.
    t->skip(2);
    EXPECT_EQ(t->recno(), 6);
    t->set_filter("GRADE > 50");
    // When no record passes, the table behaves like an empty one, at both ends at once.
    t->go_top();
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->count(), 0);
}

TEST_F(TableTest, ABadFilterTextIsATableErrorAndKeepsTheOldFilter) {
    auto t = make_ten();
    t->set_filter("GRADE < 3");
    // In turn: an expression cut short, one that gives a number instead of true or false, an
    // unknown field, and a comparison of text with a number. All are refused when the filter is
    // set, before a record is tested.
    for (const char* bad : {"GRADE >", "GRADE + 1", "NOSUCH = 1", "TITLE = 3"})
        EXPECT_THROW(t->set_filter(bad), TableError) << bad;
    // Both the text and the effect of the old filter must remain: records 1 and 2 still pass.
    EXPECT_EQ(t->filter(), "GRADE < 3");
    EXPECT_EQ(t->count(), 2);
    EXPECT_THROW(t->locate("GRADE"), TableError);
}

TEST_F(TableTest, AForkedChildClosingItsCopyLeavesTheParentWriting) {
    Table::create("F", SAMPLE);
    auto t = Table::open("F");
    t->append_blank();
    t->set("REMARKS", Value("before"));
    // The first record may still be held in memory when the process forks, so both processes have
    // a copy of the same state. Closing the child's copy must not disturb what the parent goes on
    // to write.
    plavik::test::exit_of_child([&] { t.reset(); });   // the child's copy closes, as on a child's exit
    for (int i = 2; i <= 200; ++i) {
        t->append_blank();
        // The remainder keeps the number within GRADE's two digits.
        t->set("GRADE", Value(i % 100));
        t->set("REMARKS", Value("after " + std::to_string(i)));
    }
    t.reset();
    t = Table::open("F");
    ASSERT_EQ(t->reccount(), 200);
    t->go(200);
    EXPECT_EQ(t->get("REMARKS"), Value("after 200"));
    // One block of 512 bytes for the memo file's header and one for each of the 200 short texts. A
    // lost or doubled block would show in the size.
    EXPECT_EQ(slurp("F.DBT").size(), 201u * 512);
}

TEST_F(TableTest, WritesSurviveMovingAroundAndClosing) {
    auto t = make_ten();
    for (int i = 1; i <= 10; ++i) {
        t->go(i);
        t->set("GRADE", Value(20 + i));
    }
    t->go(1);
    EXPECT_EQ(t->get("GRADE"), Value(21));   // read back through the cache
    t->go(10);
    t->set("TITLE", Value("LAST"));
    t.reset();
    t = Table::open("TEN");
    for (int i = 1; i <= 10; ++i) {
        t->go(i);
        EXPECT_EQ(t->get("GRADE"), Value(20 + i));
    }
    // The loop ended on record 10, so this reads the change made just before closing, with no
    // movement after it to write it out.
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
    // bof() ends the loop: the skip back from record 1 stays on it and sets the flag, so record 1
    // is counted once and n comes to 500.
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
    // The filter leaves 121 to 130, so nine steps back from the last reach the first without
    // setting off its limit.
    t->skip(-9);
    EXPECT_EQ(t->recno(), 121);
}

// A damaged file: how to damage the sample, and what the error says.
struct Damage {
    const char* name;
    // Changes copies of the two files' contents in place; a case uses whichever of the two it
    // needs.
    std::function<void(std::string& dbf, std::string& dbt)> harm;
    const char* message;
    // Tells an error in the contents from a file that could not be opened. The cases below leave
    // it false, even the one with a missing memo file.
    bool open_failure = false;
};

// Stores a 16-bit number low byte first, the order used in the table's header.
void put_u16(std::string& b, size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

TEST_F(TableTest, DamagedTablesGiveAClearErrorAndNoCrash) {
    // Field descriptors: 32 bytes each from offset 32; TITLE is the second, GRADE the third.
    const size_t title = 32 + 32, grade = 32 + 64;
    // Within a descriptor the name starts at byte 0, the type is byte 11 and the length byte 16.
    // The lengths in the header are made wrong in both directions, since one too long would shift
    // the records and one too short would cut into them.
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
        // Fresh copies for each case, so that one damage does not carry over into the next.
        std::string dbf = dbf0, dbt = dbt0;
        c.harm(dbf, dbt);
        put("JOBS.DBF", dbf);
        if (dbt == "<none>")
            std::remove("JOBS.DBT");
        else
            put("JOBS.DBT", dbt);
        // A try block instead of EXPECT_THROW, because the message and the kind of error are
        // checked too.
        try {
            auto t = Table::open("JOBS.DBF");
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
    // 512 bytes of header and the ten letters of "short memo": the text is whole but the mark that
    // ends it is cut off.
    dbt.resize(512 + 10);   // the short memo loses its end; the long one is gone
    put("JOBS.DBT", dbt);
    // Record 2 now points beyond the file: its memo is lost.
    auto t = Table::open("JOBS");
    // The two damages are met at different times: a pointer beyond the file is found on opening
    // and its memo then reads as empty, while a text without its end raises an error only when it
    // is read.
    EXPECT_EQ(t->repairs().lost_memos, 1);
    EXPECT_THROW(t->get("REMARKS"), TableError);
    t->go(2);
    EXPECT_EQ(t->get("REMARKS"), Value(""));
}

// Memo texts are read through a map of the memo file that moves and grows
// with it: texts written after the map was made, texts that cross its end,
// and one longer than the map all read back whole, by get() and by a filter.
TEST_F(TableTest, MemoTextsReadBackWhileTheMemoFileGrows) {
    Table::create("GROW", SAMPLE);
    auto t = Table::open("GROW");
    // Each text can be made again from its record number, so none has to be kept for comparing.
    // The key stands at the end, so finding it takes the whole text. Lengths vary from 500 to 3499
    // letters before the key: record 100 has 500 + 3700 % 3000 = 1200.
    auto text = [](int i) {
        const size_t n = i == 7 ? (size_t(3) << 19) : size_t(500 + 37 * i % 3000);   // record 7: 1.5 MB
        return std::string(n, char('A' + i % 26)) + " KEY" + std::to_string(i);
    };
    const int n = 900;   // about 2 MB of memo blocks
    for (int i = 1; i <= n; ++i) {
        t->append_blank();
        t->set("REMARKS", Value(text(i)));
        t->set("GRADE", Value(i % 2));
        if (i % 50 == 0) {   // the texts so far, while the file grows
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
    // The blank added to the memo lets "KEY7 " match where the text ends in KEY7, while KEY70 or
    // KEY700 have a digit in that place. Only record 7 is left, found at the far end of its 1.5
    // MB.
    t->set_filter("'KEY7 ' $ REMARKS + ' '");
    t->go_top();
    EXPECT_EQ(t->recno(), 7);
}

TEST_F(TableTest, CreatingRefusesBadFieldLists) {
    // A name has 1 to 10 characters (the third list has 11), a date is 8 wide, and names that
    // differ only in case count as the same field.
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
    // The line above has already checked that this throws; here the error must also say that the
    // file could not be opened.
    try {
        Table::open("NOWHERE");
    } catch (const TableError& e) {
        EXPECT_TRUE(e.open_failure());
    }
}

TEST_F(TableTest, WorkAreasHoldTablesUnderAliases) {
    make_sample("PLAVIK");
    Table::create("PLAVIK.INI", {{"PORT", 'N', 1, 0}});
    rt::WorkAreas w;
    EXPECT_EQ(w.selected(), 1);
    EXPECT_EQ(w.current(), nullptr);
    // Without an alias of its own the area takes the file's name in capitals. A given alias is put
    // in capitals too, and looking one up ignores case.
    w.use("plavik");
    EXPECT_EQ(w.alias(), "PLAVIK");
    w.select(3);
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
    // An unknown alias returns false and leaves the selected area as it was.
    EXPECT_FALSE(w.select("PLVHLP"));
    EXPECT_EQ(w.selected(), 3);
    // Closes only the selected area, 3, and frees its alias; the table in area 1 stays open until
    // close_all().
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
                // Every third record is true, 1000 of 3000.
                if (i % 3 == 0) t->set("MARKED", rt::Value(true));
            }
        }
        auto t = rt::Table::open("C");
        const int m = t->field_index("MARKED");
        EXPECT_EQ(t->count_true(m), 1000) << with_memo;
        t->go(1);
        t->set(m, rt::Value(true));             // held, not yet written
        EXPECT_EQ(t->count_true(m), 1001) << with_memo;
        // Moving away from record 1 while its change is held must not lose or double it: 1001,
        // less one for record 3, is 1000. The appended record is blank, so it counts as false.
        t->go(3);
        t->set(m, rt::Value(false));
        t->append_blank();
        EXPECT_EQ(t->count_true(m), 1000) << with_memo;
        EXPECT_EQ(t->get("N").number(), 0) << "the appended record stays current";
        // Only a logical field can be counted; a numeric one is refused.
        EXPECT_THROW(t->count_true(t->field_index("N")), rt::TableError);
        t->zap();
        EXPECT_EQ(t->count_true(m), 0) << with_memo;
    }
}

TEST_F(TableTest, AValueTheFieldHoldsWritesNothing) {
    make_sample();
    std::string dbf = slurp("JOBS.DBF");
    // Bytes 1 to 3 of the header hold the date of the last write as year less 1900, month and day.
    // An old date is put in so that a rewritten header shows.
    dbf[1] = char(93), dbf[2] = char(1), dbf[3] = char(2);   // last written 01/02/1993
    put("JOBS.DBF", dbf);
    {
        auto t = rt::Table::open("JOBS");
        // Compared as the field would store it: "ENGINEER" padded to ten characters is what record
        // 1 already holds, so nothing changes.
        t->set("TITLE", rt::Value("ENGINEER"));
        t->set("GRADE", rt::Value(12));
        t->set("MARKED", rt::Value(true));
        t->set("DATE1", rt::Value(rt::Date::from_ymd(1993, 3, 5)));
        // Leaving the record, and then closing, are the points where a changed record would be
        // written.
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
