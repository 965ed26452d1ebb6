// Jobs as CSV and JSON rows: the awkward values of a table (quotes, commas,
// line ends and soft breaks in remarks, code page 437 letters, blank numbers
// and dates) written exactly, and read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/job_rows.h"
#include "data/tables.h"
#include "platform/table/table.h"
#include "support/headless.h"

namespace plavik::cli {
namespace {

using test::Headless;

// Pins the exact text of CSV and JSON output for a two-record table. SetUp fills and flushes the
// table through one handle; written() opens it again by name and drives a writer in order: begin
// with the field list, a row for each record, then end, while the sink gathers the pieces into one
// string. The tests outside the fixture need no table: they give the writers a bare field list or
// call the text helpers directly.
class Rows : public Headless {
protected:
    // Two jobs: the first full of awkward values, the second blank but for
    // its title.
    void SetUp() override {
        Headless::SetUp();
        create_jobs();
        auto t = rt::Table::open("PLAVIK.DBF");
        t->append_blank();
        t->set("MARKED", rt::Value(true));
        t->set("TITLE", rt::Value("CLERK \"TYPING\", GS-4"));
        t->set("AREA", rt::Value("M\x9aNCHEN"));              // Ü
        t->set("GRADE1", rt::Value(4));
        t->set("GRADE2", rt::Value(5));
        t->set("NO_JOBS", rt::Value(12));
        t->set("DATE1", rt::Value(rt::Date::from_ymd(2026, 12, 18)));
        // The literal is split because a hex escape takes in every hex digit after it: \xe1E would
        // be read as one value too large for a char.
        t->set("ADDR1", rt::Value("CAF\x82 STRA\xe1" "E"));    // é, ß
        t->set("CONTACT", rt::Value("  LEADING BLANKS"));
        // 8D and a blank make a soft break: the first is expected to read as one space, the last,
        // with nothing after it, to disappear. The CR LF between them is data and stays.
        t->set("REMARKS", rt::Value("FIRST LINE\x8d SECOND, \"QUOTED\"\r\nHARD LINE\x8d "));
        t->set("ORDER", rt::Value(1));
        t->append_blank();
        t->set("TITLE", rt::Value("PLAIN"));
        t->flush();
    }

    std::string written(Format f) {
        std::string out;
        auto t = rt::Table::open("PLAVIK.DBF");
        const auto w = make_row_writer(f, [&out](std::string_view s) { out.append(s); });
        w->begin(t->fields());
        for (t->go_top(); !t->eof(); t->skip()) w->row(record_cells(*t));
        w->end();
        return out;
    }
};

TEST_F(Rows, CsvQuotesWhatNeedsItEndsLinesWithCrLfAndWritesUtf8) {
    const std::string header =
        "MARKED,TITLE,AREA,MGMT,GRADE1,GRADE2,ANNOUNCENO,NO_JOBS,DATE1,DATE2,ADDR1,ADDR2,ADDR3,ADDR4,ADDR5,"
        "PHONE,CONTACT,REMARKS,ORDER\r\n";
    const std::string first =
        "true,\"CLERK \"\"TYPING\"\", GS-4\",M\xc3\x9cNCHEN,false,4,5,,12,2026-12-18,,CAF\xc3\xa9 STRA\xc3\x9f" "E,,,,,,"
        "  LEADING BLANKS,\"FIRST LINE SECOND, \"\"QUOTED\"\"\r\nHARD LINE\",1\r\n";
    // Logicals never set still read false, while blank text, numbers and dates leave nothing
    // between the commas; 19 fields keep their 18 commas.
    const std::string second = "false,PLAIN,,false,,,,,,,,,,,,,,,\r\n";
    EXPECT_EQ(written(Format::Csv), header + first + second);
}

TEST_F(Rows, JsonIsAnArrayOfObjectsWithNumbersLogicalsAndNullForBlanks) {
    const std::string text = written(Format::Json);
    const nlohmann::json j = nlohmann::json::parse(text);
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 2u);
    const nlohmann::json& a = j[0];
    EXPECT_EQ(a["MARKED"], true);
    EXPECT_EQ(a["TITLE"], "CLERK \"TYPING\", GS-4");
    EXPECT_EQ(a["AREA"], "M\xc3\x9cNCHEN");
    EXPECT_EQ(a["GRADE1"], 4);
    // The library compares numbers by value, so 4.0 would pass the line above; this one holds the
    // output to an integer.
    EXPECT_TRUE(a["GRADE1"].is_number_integer());
    EXPECT_TRUE(a["ANNOUNCENO"].is_string());
    EXPECT_EQ(a["DATE1"], "2026-12-18");
    EXPECT_TRUE(a["DATE2"].is_null());
    EXPECT_EQ(a["REMARKS"], "FIRST LINE SECOND, \"QUOTED\"\r\nHARD LINE");
    const nlohmann::json& b = j[1];
    EXPECT_EQ(b["MARKED"], false);
    EXPECT_TRUE(b["GRADE1"].is_null());
    EXPECT_TRUE(b["ORDER"].is_null());
    EXPECT_EQ(b["REMARKS"], "");
    // The fields in the table's order, one object a line.
    EXPECT_EQ(text.substr(0, 13), "[\n{\"MARKED\":t");
    EXPECT_EQ(text.substr(text.size() - 4), "}\n]\n");
    // Four line ends: after the opening bracket, after each of the two objects, after the closing
    // bracket. The CR LF in REMARKS adds none, being escaped inside its JSON string.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST(RowsEmpty, NoJobsGiveTheHeaderRowOrAnEmptyArray) {
    std::string csv, json;
    const std::vector<rt::FieldDef> fields = {{"TITLE", 'C', 38, 0}, {"ORDER", 'N', 4, 0}};
    auto c = make_row_writer(Format::Csv, [&csv](std::string_view s) { csv.append(s); });
    c->begin(fields);
    c->end();
    auto j = make_row_writer(Format::Json, [&json](std::string_view s) { json.append(s); });
    j->begin(fields);
    j->end();
    EXPECT_EQ(csv, "TITLE,ORDER\r\n");
    EXPECT_EQ(json, "[]\n");
}

TEST(CsvField, QuotedOnlyWhenItMustBe) {
    EXPECT_EQ(csv_field("plain text"), "plain text");
    EXPECT_EQ(csv_field(""), "");
    EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
    // Of the three closing quotes, two are the doubled one after x and the last ends the field.
    EXPECT_EQ(csv_field("say \"x\""), "\"say \"\"x\"\"\"");
    EXPECT_EQ(csv_field("a\nb"), "\"a\nb\"");
    EXPECT_EQ(csv_field("a\rb"), "\"a\rb\"");
}

TEST(MemoText, SoftBreaksReadAsASpaceAndTheRestStays) {
    // The line feed after the second break goes with it, so one space results, not a space and a
    // new line.
    EXPECT_EQ(memo_to_utf8("A\x8d B\x8d\nC"), "A B C");
    EXPECT_EQ(memo_to_utf8("TRAILING\x8d "), "TRAILING");
    EXPECT_EQ(memo_to_utf8("NA\x8dVE"), "NA\xc3\xacVE");   // 141 alone is the letter ì
    EXPECT_EQ(memo_to_utf8("TAB\tAND\r\nLINE"), "TAB\tAND\r\nLINE");
    EXPECT_EQ(text_to_utf8("\x80\xff~"), "\xc3\x87\xc2\xa0~");   // Ç, no-break space
}

}  // namespace
}  // namespace plavik::cli
