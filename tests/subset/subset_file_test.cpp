// The subset file's bytes, its text dump and the names it may be saved under.
#include "subset/subset_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plavik {
namespace {

using namespace std::string_literals;

// Low byte first, as the subset file stores its numbers. The step through int16_t lets the
// damaged-file cases write negatives: le16(-2) gives the bytes fe ff, and le16(-32768) gives 00
// 80.
std::string le16(int v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    return std::string{char(u & 0xff), char(u >> 8)};
}

CritItem item(int kind, int op, rt::Value v, int conn = 0) { return CritItem{kind, op, std::move(v), conn}; }

// The 22 bytes are 2 for the expression length, 8 for the expression, 2 for the item count, then
// five 2-byte fields for the item: kind, operator, tag, number and connector.
TEST(SubsetFile, OneGradeConditionIsTwentyTwoBytes) {
    const SubFile f{"grade1>9", {item(3, 1, rt::Value(9))}};
    // The s suffix is needed on the pieces with zero bytes; as plain literals they would end at
    // the first zero.
    const std::string want = "\x08\x00"s + "grade1>9" + "\x01\x00"s + "\x03\x00"s + "\x01\x00"s +
                             "N\x00"s + "\x09\x00"s + "\x00\x00"s;
    const std::string bytes = encode_subfile(f);
    EXPECT_EQ(bytes.size(), 22u);
    EXPECT_EQ(bytes, want);
    const SubRead back = decode_subfile(want);
    ASSERT_TRUE(back.file) << back.error;
    EXPECT_EQ(*back.file, f);
}

// Two bytes of expression length and two of item count remain even when both are zero.
TEST(SubsetFile, EmptyListIsFourZeroBytes) {
    EXPECT_EQ(encode_subfile(SubFile{}), "\0\0\0\0"s);
    const SubRead back = decode_subfile("\0\0\0\0"s);
    ASSERT_TRUE(back.file);
    EXPECT_TRUE(back.file->items.empty());
    EXPECT_EQ(back.file->filt, "");
}

TEST(SubsetFile, TitleValueKeepsItsSeventeenBytes) {
    const std::string v = "ENGINEER         ";
    // The expression is 16 characters, so the tag starts at 2 + 16 + 2 + 4 = 24, after the two
    // lengths, the kind and the operator. The 23 bytes compared from there run to the end of the
    // item.
    const std::string bytes = encode_subfile(SubFile{"'ENGINEER'$title", {item(8, 1, rt::Value(v))}});
    // L, expression, N, kind, operator, tag, length 17, the padded text, connector.
    EXPECT_EQ(bytes.substr(2 + 16 + 2 + 4, 2 + 2 + 17 + 2), "C\x00"s + "\x11\x00"s + v + "\x00\x00"s);
}

TEST(SubsetFile, EveryKindRoundTrips) {
    const std::string word = "A 'Q\"[$]\x80\xe9\xff     ";   // quotes, brackets, $ and high bytes
    // The expression is deliberately unrelated to the items: decoding returns it as stored and
    // does not check it against them. Kind 15 is absent because the decoder refuses it.
    const SubFile f{"anything at all", {
        item(16, 0, rt::Value(0)),
        item(1, 2, rt::Value("")),
        item(2, 1, rt::Value(""), 1),
        item(3, 3, rt::Value(99), 2),
        item(4, 2, rt::Value(0), 3),
        item(5, 1, rt::Value(12), 4),
        item(6, 1, rt::Value(rt::Date::from_ymd(1935, 1, 1)), 1),     // 5 days before today
        item(7, 3, rt::Value(rt::Date::from_ymd(1993, 4, 30)), 1),    // absolute, 1900s
        item(6, 2, rt::Value(rt::Date::from_ymd(2026, 12, 23)), 1),   // absolute, 2000s
        item(7, 2, rt::Value(rt::Date()), 1),                         // a date left blank
        item(8, 1, rt::Value(word), 1), item(9, 2, rt::Value(word), 1),
        item(10, 1, rt::Value(word), 1), item(11, 2, rt::Value(word), 1),
        item(12, 1, rt::Value(word), 1), item(13, 2, rt::Value(word), 1),
        item(14, 1, rt::Value(word), 1),
        item(0, 0, rt::Value(0), 0),
        item(17, 0, rt::Value(0)),
    }};
    const SubRead back = decode_subfile(encode_subfile(f));
    ASSERT_TRUE(back.file) << back.error;
    EXPECT_EQ(*back.file, f);
}

TEST(SubsetFile, DatesOfBothCenturies) {
    struct Case { rt::Date d; std::string bytes; };
    // Dates in the 1900s take MM/DD/YY and those from 2000 on take YYYYMMDD, both eight bytes. A
    // two-digit year reads back as 19xx, so 2000 needs the long form. Relative dates are 1 January
    // of 1940 plus the offset: -5 gives 1935, +39 gives 1979.
    const std::vector<Case> cases = {
        {rt::Date::from_ymd(1935, 1, 1), "01/01/35"},    // relative -5
        {rt::Date::from_ymd(1901, 1, 1), "01/01/01"},    // relative -39
        {rt::Date::from_ymd(1979, 1, 1), "01/01/79"},    // relative +39
        {rt::Date::from_ymd(1999, 12, 31), "12/31/99"},
        {rt::Date::from_ymd(2000, 1, 1), "20000101"},
        {rt::Date::from_ymd(2026, 2, 28), "20260228"},
        {rt::Date(), "  /  /  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(subfile_date(c.d), c.bytes);
        // A blank date is a successful read holding an empty Date, which differs from the empty
        // optional that means refusal.
        const std::optional<rt::Date> back = read_subfile_date(c.bytes);
        ASSERT_TRUE(back) << c.bytes;
        EXPECT_EQ(*back, c.d) << c.bytes;
    }
    // These cover month 13 in both forms, 30 February, letters for digits, a blank among the eight
    // digits, and slashes in the wrong places although the length is eight.
    for (const std::string bad : {"13/01/93", "02/30/93", "ab/cd/ef", "2026133 ", "20261301", "1/1/1993"})
        EXPECT_FALSE(read_subfile_date(bad)) << bad;
}

TEST(SubsetFile, TagIsFoundInEitherByteInTheOrderCLDN) {
    // A file written with the letter in the second tag byte still reads.
    const std::string bytes = "\0\0"s + le16(1) + le16(3) + le16(1) + "\0N"s + le16(7) + le16(0);
    const SubRead r = decode_subfile(bytes);
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->items[0].value, rt::Value(7));
    // "NC": C is tested first, so the value is read as a text (and fits the title).
    const std::string nc = "\0\0"s + le16(1) + le16(8) + le16(1) + "NC"s + le16(1) + "X" + le16(0);
    // Were N tested first, the value would be a number and the title would be refused with "bad
    // value type". The one-character text also shows that reading does not insist on 17 bytes.
    const SubRead t = decode_subfile(nc);
    ASSERT_TRUE(t.file) << t.error;
    EXPECT_EQ(t.file->items[0].value, rt::Value("X"));
}

TEST(SubsetFile, ExtraBytesAfterTheLastItemAreIgnored) {
    // The item count decides where reading stops, not the end of the data.
    const std::string bytes = encode_subfile(SubFile{"", {item(1, 1, rt::Value(""))}}) + "junk";
    EXPECT_TRUE(decode_subfile(bytes).file);
}

TEST(SubsetFile, DamagedShapesAreRefused) {
    const std::string good = encode_subfile(SubFile{"grade1>9", {item(3, 1, rt::Value(9))}});
    // Builds a file with an empty expression and one item. The tag and value arrive as raw bytes,
    // so a case can pair a kind with a value it must not have.
    const auto one = [](int kind, int op, const std::string& tagval, int conn) {
        return "\0\0"s + le16(1) + le16(kind) + le16(op) + tagval + le16(conn);
    };
    struct Case { std::string name, bytes, error; };
    // The expected errors also fix the order of checks. "51 items" has no item bytes, so the count
    // must be judged before the items are read; "unknown tag" has no value bytes, so the tag must
    // be judged before the value. In "fewer items than counted", substr(12) skips the length,
    // expression and count of the good file, leaving one item where two are promised.
    std::vector<Case> cases = {
        {"nothing", "", "ends too soon"},
        {"one byte", "\x01"s, "ends too soon"},
        {"expression longer than the file", le16(40) + "grade1>9", "ends too soon"},
        {"negative expression length", le16(-2) + "ab" + le16(0), "ends too soon"},
        {"no item count", le16(0), "ends too soon"},
        {"51 items", le16(0) + le16(51), "over 50 items"},
        {"negative item count", le16(0) + le16(-1), "a negative count"},
        {"most negative item count", le16(0) + le16(-32768), "a negative count"},
        {"fewer items than counted", "\0\0"s + le16(2) + good.substr(12), "ends too soon"},
        {"kind 18", one(18, 0, "N\0"s + le16(0), 0), "bad condition"},
        {"kind -1", one(-1, 0, "N\0"s + le16(0), 0), "bad condition"},
        {"kind 15 (the Quit prompt)", one(15, 0, "N\0"s + le16(0), 0), "bad condition"},
        {"text on a grade", one(3, 1, "C\0"s + le16(1) + "9", 0), "bad value type"},
        {"number on a title", one(8, 1, "N\0"s + le16(9), 0), "bad value type"},
        {"date on a parenthesis", one(16, 0, "D\0"s + "01/01/93", 0), "bad value type"},
        {"logical on marked", one(1, 1, "L\0"s + "T", 0), "bad value type"},
        {"unknown tag", one(3, 1, "X\0"s, 0), "bad value type"},
        {"text length beyond the file", one(8, 1, "C\0"s + le16(17) + "SHORT", 0), "ends too soon"},
        {"negative text length", one(8, 1, "C\0"s + le16(-1), 0), "ends too soon"},
        {"date cut short", "\0\0"s + le16(1) + le16(6) + le16(1) + "D\0"s + "01/0", "ends too soon"},
        {"date that does not exist", one(6, 1, "D\0"s + "02/30/93", 0), "bad date"},
        {"no connector", "\0\0"s + le16(1) + le16(3) + le16(1) + "N\0"s + le16(9), "ends too soon"},
        {"operator 0 on a condition", one(3, 0, "N\0"s + le16(9), 0), "bad operator"},
        {"operator 3 on marked", one(1, 3, "C\0"s + le16(0), 0), "bad operator"},
        {"connector 5", one(3, 1, "N\0"s + le16(9), 5), "bad connector"},
        {"connector -1", one(3, 1, "N\0"s + le16(9), -1), "bad connector"},
    };
    // Tries all 22 proper prefixes, from no bytes to 21, so a cut inside a field or between two
    // fields gives the same error.
    for (size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), "ends too soon"});
    for (const Case& c : cases) {
        const SubRead r = decode_subfile(c.bytes);
        EXPECT_FALSE(r.file) << c.name;
        // Matching the exact text catches a case that is refused, but for the wrong reason.
        EXPECT_EQ(r.error, c.error) << c.name;
    }
}

TEST(SubsetFile, DumpLines) {
    const SubFile f{"grade1>9.AND.'ENGINEER'$title", {
        item(3, 1, rt::Value(9)),
        item(8, 1, rt::Value("ENGINEER         "), 1),
        item(7, 3, rt::Value(rt::Date::from_ymd(1935, 1, 1)), 2),
        item(6, 2, rt::Value(rt::Date::from_ymd(2026, 12, 23)), 1),
    }};
    // Item numbers start at 1. Dates from 2000 on show as 12/23/2026 here, unlike the 20261223
    // stored in the file, while 1935 keeps its two-digit year.
    const std::vector<std::string> want = {
        "m_filt=grade1>9.AND.'ENGINEER'$title",
        "m_highest=          4",
        "m_type= N", "word1[1]=          3", "word2[1]=          1", "word3[1]=          9", "word4[1]=          0",
        "m_type= C", "word1[2]=          8", "word2[2]=          1", "word3[2]= ENGINEER         ", "word4[2]=          1",
        "m_type= D", "word1[3]=          7", "word2[3]=          3", "word3[3]= 01/01/35", "word4[3]=          2",
        "m_type= D", "word1[4]=          6", "word2[4]=          2", "word3[4]= 12/23/2026", "word4[4]=          1",
    };
    EXPECT_EQ(subfile_dump(f), want);
    // Index 5 is the first item's value, after the two heading lines, m_type, word1 and word2. The
    // item is dumped directly because the decoder refuses a logical value on this kind.
    EXPECT_EQ(subfile_dump(SubFile{"", {item(1, 1, rt::Value(true))}})[5], "word3[1]= .T.");
}

TEST(SubsetFile, SaveNames) {
    // An empty result means the name is accepted. Trailing blanks and bytes from 0x80 up are
    // allowed.
    for (const std::string ok : {"AUTOEXEC", "A       ", "MY-JOBS1", "\x80\x9a", "_X$!"})
        EXPECT_EQ(subset_name_error(ok), "") << ok;
    // Blanks are refused when they lead, stand inside or make up the whole name. Dots, slashes and
    // colons are refused too, so a name cannot carry a path or an extension.
    for (const std::string bad : {"", "        ", "../X", "A/B", "A.B", "..", "A B", " AB",
                                  "A\x01", "A\x7f", "A*", "A?", "A\\B", "A:B", "A|B", "A\"B"})
        EXPECT_NE(subset_name_error(bad), "") << bad;
}

}  // namespace
}  // namespace plavik
