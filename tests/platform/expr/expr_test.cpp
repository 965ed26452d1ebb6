// The expression language: evaluation, binding, type check, literals, and
// robustness against any text.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/expr/expr.h"
#include "platform/table/table.h"
#include "support/headless.h"

namespace {

using rt::Date;
using rt::Value;

// Fills with blanks on the right up to width w. Longer text comes back uncut, and the size test
// keeps the unsigned subtraction from wrapping round.
std::string pad(const std::string& s, size_t w) { return s + std::string(w > s.size() ? w - s.size() : 0, ' '); }

// A record of a few fields of every type, looked up in any case. The fast
// text path can be switched off to exercise the fallback through field_value.
class FakeScope : public rt::ExprScope {
public:
    struct Field {
        // Must be stored in capitals, because field_index() raises only the name it is asked for.
        std::string name;
        char type;
        Value value;
    };
    std::vector<Field> fields;
    // When false, field_text() refuses and the expression has to fetch text through field_value().
    bool fast = true;
    Date today_ = Date::from_ymd(1993, 6, 15);
    // Runs parallel to fields and counts fetches by either path. It is mutable because the scope's
    // read methods are const.
    mutable std::vector<int> reads;   // reads per field

    void add(const std::string& name, char type, Value v) {
        fields.push_back({name, type, std::move(v)});
        reads.push_back(0);
    }
    // Lets a test change a value in place. The name must match exactly, an unknown one throws, and
    // the access is not counted as a read.
    Value& operator[](const std::string& name) {
        for (auto& f : fields)
            if (f.name == name) return f.value;
        throw std::out_of_range(name);
    }
    // Lengths must agree before letters are compared, so GRADE does not find GRADE1. The type is
    // written only on a match; a miss returns -1.
    int field_index(const std::string& name, char& type) const override {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name.size() != name.size()) continue;
            bool same = true;
            for (size_t k = 0; k < name.size(); ++k)
                same = same && std::toupper((unsigned char)name[k]) == fields[i].name[k];
            if (same) {
                type = fields[i].type;
                return int(i);
            }
        }
        return -1;
    }
    Value field_value(int i) const override {
        ++reads[i];
        return fields[i].value;
    }
    // Hands out a view into the stored value, good only until that value changes. A refusal
    // returns false without counting, so the fallback through field_value() is counted once, not
    // twice.
    bool field_text(int i, std::string_view& out) const override {
        if (!fast || !fields[i].value.is_text()) return false;
        ++reads[i];
        out = fields[i].value.text();
        return true;
    }
    Date today() const override { return today_; }
};

// One job: today is 06/15/93.
FakeScope job() {
    FakeScope s;
    s.add("MARKED", 'L', true);
    s.add("MGMT", 'L', false);
    s.add("GRADE1", 'N', 11);
    s.add("GRADE2", 'N', 13);
    s.add("DATE1", 'D', Date::from_ymd(1993, 6, 12));
    s.add("DATE2", 'D', Date::from_ymd(1999, 1, 1));
    // A default Date is the blank date that the date cases below rely on.
    s.add("DATE3", 'D', Date());
    // Character fields are stored at full width, as in a table record, so trailing blanks take
    // part in joins and substring tests.
    s.add("TITLE", 'C', pad("SENIOR ENGINEER", 38));
    s.add("AREA", 'C', pad("DENVER CO", 17));
    s.add("ADDR1", 'C', pad("DEPT OF ENERGY", 28));
    s.add("ADDR2", 'C', pad("1000 INDEPENDENCE AVE", 28));
    s.add("ADDR3", 'C', pad("", 28));
    s.add("REMARKS", 'M', "Apply by mail.\x8d\nNo calls.");
    s.add("M_FNAME", 'C', pad("", 64));
    return s;
}

Value eval(const std::string& text, const rt::ExprScope& s) { return rt::Expr::compile(text, s)->eval(s); }

struct Case {
    const char* text;
    Value want;
};

void check_cases(const std::vector<Case>& cases) {
    // Every case runs once with the fast text path and once without it, on a fresh record each
    // time, so both paths must give the same answers.
    for (bool fast : {true, false}) {
        FakeScope s = job();
        s.fast = fast;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (fast ? " (fast)" : " (field_value)"));
            // A case that fails to compile is reported and the loop goes on, so one bad expression
            // does not hide the others.
            try {
                EXPECT_EQ(eval(c.text, s), c.want);
            } catch (const rt::ExprError& e) {
                ADD_FAILURE() << "ExprError: " << e.what();
            }
        }
    }
}

// Equality ignores the blanks that fill a field but not missing text: the 38-wide title equals
// 'SENIOR ENGINEER' and not 'SENIOR'. In date()--2 the second minus is the sign of the number, so
// June 15 becomes June 17.
TEST(Expr, NumbersFieldsAndComparisons) {
    check_cases({
        {"grade1>9", true},
        {"grade1<9", false},
        {"grade1=11", true},
        {"GRADE1=11", true},
        {"Grade2 > 12.5", true},
        {"grade2<13", false},
        {"grade1", 11.0},
        {"grade1>-1", true},
        {"date()--2", Date::from_ymd(1993, 6, 17)},
        {"marked", true},
        {"mgmt", false},
        {"title='SENIOR ENGINEER'", true},
        {"title='SENIOR'", false},
        {"remarks", "Apply by mail.\x8d\nNo calls."},
    });
}

// ADDR1 holds 14 characters in a width of 28, so the join leaves 14 blanks between ENERGY and
// 1000; a single blank there finds nothing.
TEST(Expr, SubstringTest) {
    check_cases({
        {"'ENGINEER'$title", true},
        {"'engineer'$title", false},          // case-sensitive
        {"''$title", false},                  // an empty word is in nothing
        {".not.''$title", true},
        {"'ENGINEER      '$title", true},     // a field keeps its full width
        {"'DENVER'$AREA", true},
        {"'No calls'$remarks", true},         // a memo gives its text
        {"'mail.\x8d\nNo'$remarks", true},
        {"'X'$title", false},
        {"\"ENGINEER\"$title", true},
        {"[ENGINEER]$title", true},
        // Joined fields, each at its full width: the blanks of ADDR1 stand
        // between ENERGY and 1000.
        {"'ENERGY" "              " "1000'$addr1+addr2+addr3", true},
        {"'ENERGY 1000'$addr1+addr2+addr3", false},
        {"'AVE'$addr1+addr2+addr3", true},
        {"'A'+'B'$'xxABxx'", true},           // + binds tighter than $
        {"title$title", true},
        {"area$title", false},
    });
}

// DATE1 is June 12 and today June 15, so date1>date()-5 compares with June 10 and holds, while
// date()-2 gives June 13 and fails. Since a blank date makes a comparison false, .not. in front of
// it gives true, and adding days to a blank date leaves it blank.
TEST(Expr, Dates) {
    check_cases({
        {"date()", Date::from_ymd(1993, 6, 15)},
        {"date()-5", Date::from_ymd(1993, 6, 10)},
        {"date()+3", Date::from_ymd(1993, 6, 18)},
        {"3+date()", Date::from_ymd(1993, 6, 18)},
        {"date()+20-5", Date::from_ymd(1993, 6, 30)},
        {"date1>date()-5", true},
        {"date1>date()-2", false},
        {"date1=date()-3", true},
        {"date1<date()", true},
        {"date2=ctod(\"01/01/99\")", true},
        {"ctod(\"01/01/05\")", Date::from_ymd(1905, 1, 1)},     // two-digit years are 19yy
        {"ctod(\"02/30/93\")", Date()},
        {"date1>ctod(\"06/11/93\")", true},
        {"date1<ctod(\"06/12/93\")", false},
        // A blank date matches no comparison, in either place, with any date.
        {"date3<date1", false},
        {"date3>date1", false},
        {"date3=date1", false},
        {"date1<date3", false},
        {"date1>date3", false},
        {"date3=date3", false},
        {"date3<date()", false},
        {"date3>ctod(\"01/01/90\")", false},
        {"date3=ctod(\"  /  /  \")", false},
        {"date1=ctod(\"02/30/93\")", false},   // no such day: blank
        {".not.date3<date()", true},
        {"marked.and..not.date3>date()", true},
        {"date3+5<date()", false},
        {"date3+5", Date()},
        {"ctod('12/31/93')-365", Date::from_ymd(1992, 12, 31)},
    });
}

// The first case tells the binding apart: with .or. taken first, marked.or.mgmt.and.mgmt would end
// as true and false, which is false.
TEST(Expr, LogicAndBinding) {
    check_cases({
        // marked is true, mgmt false.
        {"marked.or.mgmt.and.mgmt", true},        // A or (B and C)
        {"mgmt.and.mgmt.or.marked", true},
        {"(marked.or.mgmt).and.mgmt", false},
        {".not.marked.or.marked", true},          // .not. binds tighter than .or.
        {".not.marked.and.marked", false},
        {".not.grade1>20", true},                 // ...and looser than comparisons
        {".not.'X'$title", true},
        {"marked.AND..NOT.mgmt", true},
        {"marked.AnD..nOt.mgmt", true},
        {".NOT..NOT.marked", true},
        {"mgmt.OR..NOT.(marked.AND.grade1>9)", false},
        {" marked .and. grade1 > 9 ", true},
        {"grade1>9.AND.(.not.marked.OR.date1>date()-5)", true},
    });
}

TEST(Expr, EntryCheckFunctions) {
    const std::string name = testing::TempDir() + "expr_test_file.txt";
    std::FILE* f = std::fopen(name.c_str(), "w");
    ASSERT_TRUE(f);
    // An empty file is enough, because file() is asked only whether the name exists.
    std::fclose(f);
    FakeScope s = job();
    EXPECT_EQ(eval("empty(m_fname) .or.file(m_fname)", s), Value(true));
    s["M_FNAME"] = pad("/nonexistent/dir/x.txt", 64);
    EXPECT_EQ(eval("empty(m_fname) .or.file(m_fname)", s), Value(false));
    // The name is padded to the field's 64 columns, so file() has to disregard the trailing
    // blanks.
    s["M_FNAME"] = pad(name, 64);
    EXPECT_EQ(eval("empty(m_fname) .or.file(m_fname)", s), Value(true));
    std::remove(name.c_str());
    // The same name now gives false, so file() must look at the disk at every evaluation.
    EXPECT_EQ(eval("file(m_fname)", s), Value(false));

    check_cases({
        {"empty(mgmt)", true},
        {"empty(marked)", false},
        {"empty(grade1)", false},
        {"empty(date3)", true},
        {"empty(date1)", false},
        {"empty(addr3)", true},
        {"empty(title)", false},
        {"EMPTY('  ')", true},
    });
}

TEST(Expr, ShortCircuitLeavesTheMemoUnread) {
    FakeScope s = job();
    char t;
    // The index doubles as the position in reads, which is how the test sees whether the memo was
    // fetched.
    const int remarks = s.field_index("remarks", t);
    // A true left side settles .or. and a false one settles .and., so the memo on the right must
    // stay unread.
    auto e = rt::Expr::compile("marked.or.'X'$remarks", s);
    EXPECT_TRUE(e->test(s));
    EXPECT_EQ(s.reads[remarks], 0);
    e = rt::Expr::compile("mgmt.and.'X'$remarks", s);
    EXPECT_FALSE(e->test(s));
    EXPECT_EQ(s.reads[remarks], 0);
    // An empty word is in nothing, so the answer is known without fetching the text to search.
    e = rt::Expr::compile("''$remarks", s);
    EXPECT_FALSE(e->test(s));
    EXPECT_EQ(s.reads[remarks], 0);
}

TEST(Expr, TodayIsAskedAtEachEvaluation) {
    FakeScope s = job();
    // Compiled once and tested on two days: June 12 is later than June 10, but not later than June
    // 25 once today is June 30. A date fixed at compile time would fail the second test.
    auto e = rt::Expr::compile("date1>date()-5", s);
    EXPECT_TRUE(e->test(s));
    s.today_ = Date::from_ymd(1993, 6, 30);   // the same filter, a later day
    EXPECT_FALSE(e->test(s));
}

// type_of() answers 'U' where compile() would throw, so text still being put together can be
// checked without catching anything. A memo counts as character type.
TEST(Expr, TypeOf) {
    FakeScope s = job();
    const std::vector<std::pair<const char*, char>> cases = {
        {"grade1", 'N'}, {"title", 'C'}, {"remarks", 'C'}, {"date1", 'D'},
        {"marked", 'L'}, {"date()-5", 'D'}, {"title+area", 'C'}, {"'x'", 'C'},
        {"12.5", 'N'}, {"grade1>9.AND.(.not.marked.OR.date1>date()-5)", 'L'},
        {"(((marked)))", 'L'},
        // Not expressions of the language.
        {"", 'U'}, {"   ", 'U'}, {"nosuch", 'U'}, {"nosuch()", 'U'}, {"'abc", 'U'},
        {"[abc", 'U'}, {".t.", 'U'}, {".xor.", 'U'}, {"date(1)", 'U'}, {"ctod(5)", 'U'},
        {"file(5)", 'U'}, {"empty()", 'U'}, {"grade1 9", 'U'}, {"$title", 'U'}, {"grade1>", 'U'},
        {"grade1#9", 'U'}, {"grade1>=9", 'U'}, {"-grade1", 'U'}, {"- -5", 'U'}, {"title,area", 'U'},
        // Type mismatches.
        {"grade1>'9'", 'U'}, {"marked>mgmt", 'U'}, {"marked=mgmt", 'U'}, {"title<area", 'U'},
        {"'a'-'b'", 'U'}, {"date()+date()", 'U'}, {"date()-'x'", 'U'}, {"5-date()", 'U'},
        {"grade1$title", 'U'}, {"'x'$grade1", 'U'}, {".not.grade1", 'U'}, {"marked.and.5", 'U'},
        {"title.or.marked", 'U'}, {"marked+title", 'U'}, {"date1>5", 'U'}, {"date()+'1'", 'U'},
        // Criteria that are not yet complete: empty, a connector first, two
        // pieces run together, a connector inside a parenthesis, unbalanced
        // or empty parentheses.
        {".AND.grade1>9", 'U'}, {".OR..NOT.marked", 'U'}, {"markedmgmt", 'U'},
        {"grade1>9'X'$title", 'U'}, {"marked.not.mgmt", 'U'}, {"grade1>9(marked)", 'U'},
        {"(marked)mgmt", 'U'}, {"(.AND.marked)", 'U'}, {"(marked.AND.)", 'U'},
        {"(marked", 'U'}, {"marked)", 'U'}, {"((marked)", 'U'}, {"()", 'U'},
        {"marked.AND.()", 'U'}, {"marked.AND.", 'U'}, {"date1>date()-", 'U'},
        {"date1>ctod(\"01/01/93\"", 'U'},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(rt::type_of(text, s), want) << text;
}

// The three failures are an unknown name, operands of different types and a missing operand.
TEST(Expr, CompileReportsErrors) {
    FakeScope s = job();
    EXPECT_THROW(rt::Expr::compile("nosuch>1", s), rt::ExprError);
    EXPECT_THROW(rt::Expr::compile("grade1>'1'", s), rt::ExprError);
    EXPECT_THROW(rt::Expr::compile("grade1>", s), rt::ExprError);
    EXPECT_EQ(rt::Expr::compile("grade1>1", s)->type(), 'L');
}

// The example criterion over a few jobs: those with a grade above 9 that are
// unmarked or opened within the last five days.
const char* const kExample = "grade1>9.AND.(.not.marked.OR.date1>date()-5)";
struct ExampleJob {
    bool marked;
    int grade1;
    // Counted back from today, so a negative number is a date still to come.
    int days_ago;
    bool passes;
};
// The rows sit on the limits: a marked job opened 4 days ago passes and one of 5 days fails,
// because the comparison is strict; grade 9 fails for the same reason.
const std::vector<ExampleJob> kExampleJobs = {
    {false, 10, 30, true},  {true, 10, 30, false}, {true, 10, 4, true},
    {true, 10, 5, false},   {false, 9, 0, false},  {true, 12, -3, true},
    {false, 99, 100, true}, {true, 0, 0, false},
};

TEST(Expr, ExampleCriterionOverRecords) {
    FakeScope s = job();
    // One compiled expression serves all the records, so it must read the fields afresh at each
    // test.
    auto e = rt::Expr::compile(kExample, s);
    ASSERT_EQ(e->type(), 'L');
    int count = 0;
    for (const auto& r : kExampleJobs) {
        s["MARKED"] = r.marked;
        s["GRADE1"] = r.grade1;
        s["DATE1"] = s.today_ - r.days_ago;
        EXPECT_EQ(e->test(s), r.passes) << r.marked << " " << r.grade1 << " " << r.days_ago;
        count += e->test(s);
    }
    EXPECT_EQ(count, 4);
}

// Substring tests agree with a plain search, for constant words and for
// words taken from a field, over texts of a small alphabet.
TEST(Expr, SubstringAgreesWithPlainSearch) {
    FakeScope s = job();
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(99);
    auto text = [&](int max) {
        std::string t(rng() % (max + 1), ' ');
        // Two of the four letters are a, which makes partial and repeated matches frequent; those
        // are the cases a fast search is likeliest to get wrong.
        for (auto& c : t) c = "ab a"[rng() % 4];
        return t;
    };
    // Compiled before the loop sets any text, so the word must come from AREA at each evaluation,
    // unlike the literal that is compiled anew every time.
    auto by_field = rt::Expr::compile("area$title", s);
    for (int i = 0; i < 20000; ++i) {
        const std::string needle = text(6), hay = text(40);
        // std::string::find reports an empty word at position 0, but the language says it is in
        // nothing, so that case is excluded by hand.
        const bool want = !needle.empty() && hay.find(needle) != std::string::npos;
        s["TITLE"] = hay;
        s["AREA"] = needle;
        ASSERT_EQ(rt::Expr::compile(rt::quote_literal(needle) + "$title", s)->test(s), want) << needle << "|" << hay;
        ASSERT_EQ(by_field->test(s), want) << needle << "|" << hay;
    }
}

// Any text whatever, made a literal, reads back as itself and stays one value.
TEST(Expr, QuoteLiteralRoundTrip) {
    // Several of these hold an apostrophe, a double quote and a closing bracket together, so none
    // of the three literal forms can enclose them whole.
    std::vector<std::string> texts = {
        "", "'", "\"", "]", "[", "''", "'\"", "'\"]", "it's \"x\" [y]", "''''\"\"]]",
        "]'\"", "'+'", "')+(.t.", std::string("a\0b'\"]", 7), ".and.", "ENGINEER",
        "   lead", "'$title.or.'",
    };
    std::string all;
    // The counter is an int because a char could never reach 256; the text ends up with every byte
    // value, zero included.
    for (int c = 0; c < 256; ++c) all += char(c);
    texts.push_back(all);
    std::mt19937 rng(12345);
    const char raw[] = "'\"[]()+$.aZ \0\xff";
    // The explicit length keeps the zero byte inside the array and drops only the terminator.
    const std::string tricky(raw, sizeof raw - 1);
    // Odd rounds draw from all byte values, even rounds only from the characters that matter to
    // the parser.
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        const int n = rng() % 24;
        for (int k = 0; k < n; ++k)
            t += i % 2 ? char(rng() % 256) : tricky[rng() % tricky.size()];
        texts.push_back(t);
    }
    FakeScope s = job();
    // The title itself holds quotes and brackets, so some of the awkward texts are really found in
    // it.
    s["TITLE"] = pad("it's \"x\" [y] ENGINEER", 38);
    const std::string title = s["TITLE"].text();
    for (const auto& t : texts) {
        const std::string q = rt::quote_literal(t);
        SCOPED_TRACE(q);
        try {
            auto e = rt::Expr::compile(q, s);
            ASSERT_EQ(e->type(), 'C');
            EXPECT_EQ(e->eval(s).text(), t);
            const bool in = !t.empty() && title.find(t) != std::string::npos;
            EXPECT_EQ(rt::Expr::compile(q + "$title", s)->test(s), in);
            // Checks that the quoted text still acts as one operand between .not. and $, even if
            // it is made of pieces joined with +, which binds tighter than $.
            EXPECT_EQ(rt::Expr::compile(".not." + q + "$title", s)->test(s), !in);
        } catch (const rt::ExprError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(rt::quote_literal("ENGINEER"), "'ENGINEER'");
}

// Compiling must answer or throw ExprError; what compiles must evaluate.
void try_text(const std::string& text, const rt::ExprScope& s) {
    std::unique_ptr<rt::Expr> e;
    // Only ExprError is an accepted refusal; any other exception leaves this function and fails
    // the test.
    try {
        e = rt::Expr::compile(text, s);
    } catch (const rt::ExprError&) {
        EXPECT_EQ(rt::type_of(text, s), 'U');
        return;
    }
    EXPECT_EQ(rt::type_of(text, s), e->type());
    // The value does not matter here, only that evaluating a compiled expression neither throws
    // nor crashes.
    e->eval(s);
}

TEST(Expr, RandomBytesAndTokenSoup) {
    FakeScope s = job();
    std::mt19937 rng(777);
    for (int i = 0; i < 5000; ++i) {
        std::string t(rng() % 60, '\0');
        for (auto& c : t) c = char(rng() % 256);
        try_text(t, s);
    }
    // Whole tokens are mixed with unclosed quotes, brackets and calls, so that some mixtures
    // compile and others break at varied points.
    const std::vector<std::string> soup = {
        "(", ")", ".and.", ".OR.", ".not.", "grade1", "title", "remarks", "date1", "marked",
        "'X'", "\"Y\"", "[Z]", "''", "$", ">", "<", "=", "+", "-", "date()", "ctod(\"01/01/93\")",
        "ctod(", "5", "9.", ".5", "empty(", "file(", ",", "'", "\"", "[", "]", " ", "addr1",
    };
    int valid = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string t;
        const int n = 1 + rng() % 12;
        for (int k = 0; k < n; ++k) t += soup[rng() % soup.size()];
        try_text(t, s);
        valid += rt::type_of(t, s) != 'U';
    }
    EXPECT_GT(valid, 100);   // the soup reaches past the parser's first checks
}

TEST(Expr, DeepNestingAndLongTexts) {
    FakeScope s = job();
    // Used both as a nesting depth, which must be refused, and as the length of flat chains, which
    // must work.
    const int deep = 200000;
    auto rep = [](const std::string& x, int n) {
        std::string r;
        r.reserve(x.size() * n);
        for (int i = 0; i < n; ++i) r += x;
        return r;
    };
    // Nesting this deep must give 'U' instead of exhausting the stack, while the 100 levels tried
    // below must still be accepted; any limit on depth has to lie between the two.
    EXPECT_EQ(rt::type_of(rep("(", deep) + "marked" + rep(")", deep), s), 'U');
    EXPECT_EQ(rt::type_of(rep("(", deep), s), 'U');
    EXPECT_EQ(rt::type_of(rep(".not.", deep) + "marked", s), 'U');
    EXPECT_EQ(rt::type_of(rep("empty(", deep), s), 'U');
    EXPECT_EQ(rt::type_of(rep("(", 100) + "marked" + rep(")", 100), s), 'L');
    EXPECT_EQ(rt::type_of(rep(".not.", 100) + "marked", s), 'L');
    // Long flat chains are fine and evaluate.
    auto e = rt::Expr::compile("marked" + rep(".and.marked", deep), s);
    EXPECT_TRUE(e->test(s));
    e = rt::Expr::compile("mgmt" + rep(".or.mgmt", deep) + ".or.grade1>1", s);
    EXPECT_TRUE(e->test(s));
    e = rt::Expr::compile("date()" + rep("+1", deep), s);
    // Each +1 moves the date by one day, so the result is 200000 days after June 15, 1993.
    EXPECT_EQ(e->eval(s), Value(Date::from_ymd(1993, 6, 15) + deep));
    e = rt::Expr::compile(rep("'a'+", deep) + "title", s);
    // Each 'a' adds one character in front of the 38 of the title.
    EXPECT_EQ(e->eval(s).text().size(), size_t(deep) + 38);
    const std::string big(5'000'000, 'x');
    EXPECT_EQ(rt::type_of("'" + big + "'", s), 'C');
    EXPECT_EQ(rt::type_of("'" + big, s), 'U');
    // A number of 400 digits is beyond the range of a double and is refused when compiling. One of
    // 30 digits fits a double, so it compiles as a date, but no such day exists and the result is
    // blank.
    EXPECT_EQ(rt::type_of("date()+" + std::string(400, '9'), s), 'U');   // no such number
    EXPECT_EQ(rt::type_of("date()+" + std::string(30, '9'), s), 'D');
    EXPECT_EQ(rt::Expr::compile("date()+" + std::string(30, '9'), s)->eval(s), Value(Date()));
}

}  // namespace

// The same criterion as the filter of a real table.
namespace {

class TableFilter : public plavik::test::Headless {
protected:
    // Creates the table and opens it empty; the caller owns it. ORDER is not part of the criterion
    // and is there to receive the numbering.
    std::unique_ptr<rt::Table> jobs() {
        rt::Table::create("JOBS", {{"MARKED", 'L', 1, 0},
                                   {"GRADE1", 'N', 2, 0},
                                   {"DATE1", 'D', 8, 0},
                                   {"TITLE", 'C', 38, 0},
                                   {"REMARKS", 'M', 10, 0},
                                   {"ORDER", 'N', 4, 0}});
        return rt::Table::open("JOBS");
    }
};

TEST_F(TableFilter, ExampleCriterionCountsAndNumbers) {
    const Date today = Date::from_ymd(1993, 6, 15);
    // The filter's date() takes its day from this clock, so it must be the day that the DATE1
    // values are counted from.
    keys().set_today(today);
    auto t = jobs();
    for (const auto& r : kExampleJobs) {
        t->append_blank();
        t->set("MARKED", r.marked);
        t->set("GRADE1", r.grade1);
        t->set("DATE1", today - r.days_ago);
        t->set("ORDER", 0);
    }
    t->set_filter(kExample);
    EXPECT_EQ(t->count(), 4);
    long n = 0;
    // With the filter set, go_top() and skip() stop only at passing records. Writing ORDER cannot
    // change which records pass, so the walk is not disturbed.
    for (t->go_top(); !t->eof(); t->skip()) t->set("ORDER", ++n);
    // The filter is cleared so that every record can be checked by its number, those that failed
    // included.
    t->set_filter("");
    long want = 0;
    for (size_t i = 0; i < kExampleJobs.size(); ++i) {
        t->go(long(i) + 1);
        // The expected number goes up only on passing rows, giving 1 to 4 in record order; the
        // others must keep the 0 they were given.
        EXPECT_EQ(t->get("ORDER").number(), kExampleJobs[i].passes ? ++want : 0) << "record " << i + 1;
    }
}

// A memo condition sees the text the record holds now: after an assignment,
// and after the table was emptied and filled again.
TEST_F(TableFilter, MemoConditionsSeeTheCurrentText) {
    auto t = jobs();
    t->append_blank();
    t->set("REMARKS", std::string("URGENT reply"));
    t->append_blank();
    // The word stands in TITLE and the memo is empty, so this record must fail.
    t->set("TITLE", std::string("URGENT"));
    // The same memo test appears twice, so a text kept from the first must not outlive a change to
    // the record.
    t->set_filter("'URGENT'$remarks.or.'URGENT'$remarks");
    t->go(1);
    EXPECT_TRUE(t->passes());
    t->set("REMARKS", std::string("calm"));
    // The record has not moved since the last test, so a memo remembered by record number alone
    // would give the old answer here.
    EXPECT_FALSE(t->passes());
    t->go(2);
    EXPECT_FALSE(t->passes());
    t->go(1);
    t->set("REMARKS", std::string("URGENT again"));
    EXPECT_TRUE(t->passes());
    EXPECT_EQ(t->count(), 1);
    t->go(1);
    EXPECT_TRUE(t->passes());
    t->zap();
    // The new record has number 1 again, as the one with "URGENT again" had, but an empty memo;
    // text kept from before zap() would make it pass.
    t->append_blank();
    EXPECT_FALSE(t->passes());
    EXPECT_EQ(t->count(), 0);
}

}  // namespace
