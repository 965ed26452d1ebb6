// The criterion's item list, its sentence and filter expression, the
// validity test and the apply step on small jobs tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "base/globals.h"
#include "data/tables.h"
#include "subset/criterion.h"
#include "subset/criterion_helpers.h"
#include "subset/subset_state.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

using rt::Date;
using rt::Value;

// As long as the text word17 pads to, so it stands for a word left blank. The trailing blanks are
// cut when the item is rendered, which leaves the empty literal ''.
const std::string BLANKS17(17, ' ');
// A relative date is stored as an ordinary date in a reserved stretch. The cases below render
// 12/31/1989 as 49 days from today, which puts today itself on 11/12/1989 and rel(-5) on
// 11/07/1989, while 01/01/1990 already renders as an absolute date.
Date rel(int n) { return crit_relative_date(n); }

// What a rebuild gives must be what the operations left.
void expect_rebuilt() {
    Globals& g = globals();
    // The results are saved before REDO, which works on these same globals; without the copies the
    // checks would compare the rebuilt values with themselves.
    const std::string s = g.M_SENTENCE, f = g.M_FILT;
    const int parens = g.M_PARENS;
    const auto p1 = g.POS1, p2 = g.POS2;
    REDO();
    EXPECT_EQ(g.M_SENTENCE, s);
    EXPECT_EQ(g.M_FILT, f);
    EXPECT_EQ(g.M_PARENS, parens);
    // Positions are compared for slots 1 to M_HIGHEST only. Slots past the end of the list take no
    // part in the check.
    for (int i = 1; i <= g.M_HIGHEST; ++i) {
        EXPECT_EQ(g.POS1[size_t(i)], p1[size_t(i)]) << i;
        EXPECT_EQ(g.POS2[size_t(i)], p2[size_t(i)]) << i;
    }
}

TEST(Criterion, TheWorkedExample) {
    reset_globals();
    // The item after "(" has connector 0, because the AND belongs to the parenthesis. The date
    // carries its own OR, and the closing parenthesis has no connector.
    build({cond(kind::GRADE1, 1, Value(9)), paren(kind::LPAREN, 1), cond(kind::MARKED, 2, Value("")),
           cond(kind::DATE1, 3, Value(rel(-5)), 2), paren(kind::RPAREN)});
    EXPECT_EQ(globals().M_SENTENCE,
              "the lowest grade is greater than 9 AND (the job has not been marked OR the job opening is "
              "after 5 days before today)");
    EXPECT_EQ(globals().M_FILT, "grade1>9.AND.(.not.marked.OR.date1>date()-5)");
    // "(" counts +1 and ")" counts -1, so a closed group brings the balance back to 0.
    EXPECT_EQ(globals().M_PARENS, 0);
    EXPECT_EQ(globals().M_HIGHEST, 5);
    EXPECT_EQ(globals().M_CURRENT, 5);
    // Each item's phrase sits where POS1 and POS2 say.
    const std::vector<std::string> phrases = {"the lowest grade is greater than 9", " AND (",
                                              "the job has not been marked",
                                              " OR the job opening is after 5 days before today", ")"};
    // POS1 is a start counted from 1 and POS2 a length, hence the -1 for substr. The first phrase
    // has 34 characters, so " AND (" has POS1 35 and POS2 6, and the third phrase starts at 41.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(globals().M_SENTENCE.substr(size_t(globals().POS1[size_t(i)] - 1), size_t(globals().POS2[size_t(i)])),
                  phrases[size_t(i - 1)])
            << i;
    expect_rebuilt();
}

// Every kind and every operator as the first item, then every connector.
TEST(Criterion, PhraseAndPieceOfEveryKindAndOperator) {
    struct Case { CritItem it; std::string phrase, piece; };
    // The same value is rendered twice, as words for the sentence and as an expression for the
    // filter. For text items op 1 is "contains" and op 2 its negation; for numbers 1, 2, 3 are
    // greater, less, equal, but for dates they are before, on, after.
    const std::vector<Case> cases = {
        {cond(kind::MARKED, 1, Value("")), "the job has been marked", "marked"},
        {cond(kind::MARKED, 2, Value("")), "the job has not been marked", ".not.marked"},
        {cond(kind::MGMT, 1, Value("")), "the job is a management position", "mgmt"},
        {cond(kind::MGMT, 2, Value("")), "the job is not a management position", ".not.mgmt"},
        {cond(kind::GRADE1, 1, Value(9)), "the lowest grade is greater than 9", "grade1>9"},
        {cond(kind::GRADE1, 2, Value(12)), "the lowest grade is less than 12", "grade1<12"},
        {cond(kind::GRADE1, 3, Value(0)), "the lowest grade is equal to 0", "grade1=0"},
        {cond(kind::GRADE2, 1, Value(15)), "the highest grade is greater than 15", "grade2>15"},
        {cond(kind::GRADE2, 2, Value(7)), "the highest grade is less than 7", "grade2<7"},
        {cond(kind::GRADE2, 3, Value(99)), "the highest grade is equal to 99", "grade2=99"},
        {cond(kind::NO_JOBS, 1, Value(1)), "the number of available jobs is greater than 1", "no_jobs>1"},
        {cond(kind::NO_JOBS, 2, Value(5)), "the number of available jobs is less than 5", "no_jobs<5"},
        {cond(kind::NO_JOBS, 3, Value(99)), "the number of available jobs is equal to 99", "no_jobs=99"},
        {cond(kind::DATE1, 1, Value(rel(0))), "the job opening is before today", "date1<date()"},
        {cond(kind::DATE1, 2, Value(rel(-1))), "the job opening is on 1 days before today", "date1=date()-1"},
        {cond(kind::DATE1, 3, Value(rel(1))), "the job opening is after 1 days from today", "date1>date()+1"},
        {cond(kind::DATE2, 1, Value(rel(39))), "the job closing is before 39 days from today", "date2<date()+39"},
        {cond(kind::DATE2, 2, Value(rel(-39))), "the job closing is on 39 days before today", "date2=date()-39"},
        {cond(kind::DATE2, 3, Value(Date::from_ymd(1993, 6, 15))), "the job closing is after 06/15/93",
         "date2>ctod(\"06/15/93\")"},
        // 12/31/89 is a relative date: 49 days from today.
        {cond(kind::DATE2, 1, Value(Date::from_ymd(1989, 12, 31))), "the job closing is before 49 days from today",
         "date2<date()+49"},
        {cond(kind::DATE1, 3, Value(Date::from_ymd(1990, 1, 1))), "the job opening is after 01/01/90",
         "date1>ctod(\"01/01/90\")"},
        {cond(kind::DATE1, 2, Value(Date::from_ymd(1999, 12, 31))), "the job opening is on 12/31/99",
         "date1=ctod(\"12/31/99\")"},
        // From 2000 on the year is written in full.
        {cond(kind::DATE1, 2, Value(Date::from_ymd(2027, 3, 4))), "the job opening is on 03/04/2027",
         "date1=ctod(\"03/04/2027\")"},
        {cond(kind::DATE2, 3, Value(Date::from_ymd(2000, 1, 1))), "the job closing is after 01/01/2000",
         "date2>ctod(\"01/01/2000\")"},
        {cond(kind::TITLE, 1, Value(word17("ENGINEER"))), "the Job title contains the word \"ENGINEER\"",
         "'ENGINEER'$title"},
        {cond(kind::TITLE, 2, Value(word17("CLERK"))), "the Job title does not contain the word \"CLERK\"",
         ".not.'CLERK'$title"},
        {cond(kind::AREA, 1, Value(word17("DENVER"))), "the geographical areas contains the word \"DENVER\"",
         "'DENVER'$area"},
        {cond(kind::AREA, 2, Value(word17("DC"))), "the geographical areas does not contain the word \"DC\"",
         ".not.'DC'$area"},
        {cond(kind::AGENCY, 1, Value(word17("NAVY"))), "the addresses contains the word \"NAVY\"",
         "'NAVY'$addr1+addr2+addr3+addr4+addr5"},
        {cond(kind::AGENCY, 2, Value(word17("ARMY"))), "the addresses does not contain the word \"ARMY\"",
         ".not.'ARMY'$addr1+addr2+addr3+addr4+addr5"},
        {cond(kind::ANNOUNCE, 1, Value(word17("DE-93"))), "the announcement number contains the word \"DE-93\"",
         "'DE-93'$announceno"},
        {cond(kind::ANNOUNCE, 2, Value(word17("NV"))), "the announcement number does not contain the word \"NV\"",
         ".not.'NV'$announceno"},
        {cond(kind::CONTACT, 1, Value(word17("SMITH"))), "the contact name field contains the word \"SMITH\"",
         "'SMITH'$contact"},
        {cond(kind::CONTACT, 2, Value(word17("JONES"))),
         "the contact name field does not contain the word \"JONES\"", ".not.'JONES'$contact"},
        {cond(kind::PHONE, 1, Value(word17("(202)"))), "the phone number contains the characters \"(202)\"",
         "'(202)'$phone"},
        {cond(kind::PHONE, 2, Value(word17("555"))), "the phone number does not contain the characters \"555\"",
         ".not.'555'$phone"},
        {cond(kind::REMARKS, 1, Value(word17("TRAVEL"))), "the remarks field contains the word \"TRAVEL\"",
         "'TRAVEL'$remarks"},
        {cond(kind::REMARKS, 2, Value(word17("TEMP"))), "the remarks field does not contain the word \"TEMP\"",
         ".not.'TEMP'$remarks"},
        // Leading blanks stay, trailing ones go; a blank value is an empty word.
        {cond(kind::TITLE, 1, Value(word17("  LEAD"))), "the Job title contains the word \"  LEAD\"",
         "'  LEAD'$title"},
        {cond(kind::TITLE, 1, Value(BLANKS17)), "the Job title contains the word \"\"", "''$title"},
        {paren(kind::LPAREN), "(", "("},
        {paren(kind::RPAREN), ")", ")"},
        {paren(kind::EMPTY), "", ""},
    };
    for (const Case& c : cases) {
        // The state is reset for each case, so nothing an earlier item left behind can supply the
        // expected text.
        reset_globals();
        build({c.it});
        EXPECT_EQ(globals().M_SENTENCE, c.phrase);
        EXPECT_EQ(globals().M_FILT, c.piece);
        EXPECT_EQ(globals().POS1[1], 1);
        // An empty slot has a start but no width: POS1 is 1 and POS2 is 0. Code that takes the
        // last character of a phrase has to allow for that.
        EXPECT_EQ(globals().POS2[1], int(c.phrase.size()));
    }
    // The connectors, on a condition and on a parenthesis.
    struct Conn { CritItem it; std::string sentence, filt; };
    const CritItem first = cond(kind::MARKED, 1, Value(""));
    // A connector is put in front of the piece without merging the dots, so AND NOT gives
    // ".AND..NOT.". With a negated condition behind it, as in the fourth case, both negations stay
    // in the expression.
    const std::vector<Conn> conns = {
        {cond(kind::MGMT, 1, Value(""), 1), "the job has been marked AND the job is a management position",
         "marked.AND.mgmt"},
        {cond(kind::MGMT, 1, Value(""), 2), "the job has been marked OR the job is a management position",
         "marked.OR.mgmt"},
        {cond(kind::MGMT, 1, Value(""), 3), "the job has been marked AND NOT the job is a management position",
         "marked.AND..NOT.mgmt"},
        {cond(kind::MGMT, 2, Value(""), 4), "the job has been marked OR NOT the job is not a management position",
         "marked.OR..NOT..not.mgmt"},
        {paren(kind::LPAREN, 3), "the job has been marked AND NOT (", "marked.AND..NOT.("},
    };
    for (const Conn& c : conns) {
        reset_globals();
        build({first, c.it});
        EXPECT_EQ(globals().M_SENTENCE, c.sentence);
        EXPECT_EQ(globals().M_FILT, c.filt);
        // The first phrase has 23 characters, so the second starts at 24, on the blank before its
        // connector word. The connector belongs to the item it precedes, and the length is
        // therefore the whole sentence less 23.
        EXPECT_EQ(globals().POS1[2], 24);
        EXPECT_EQ(globals().POS2[2], int(c.sentence.size()) - 23);
    }
}

TEST(Criterion, ANumberThatIsNoNumberLeavesThePieceWithoutIt) {
    reset_globals();
    // Text that gives no number adds nothing to either rendering; it is not turned into 0, which
    // would be a real condition on the grade.
    build({cond(kind::GRADE1, 1, Value("x"))});
    EXPECT_EQ(globals().M_SENTENCE, "the lowest grade is greater than ");
    EXPECT_EQ(globals().M_FILT, "grade1>");
}

TEST(Criterion, OptsReturnsTheWordAndSetsTheSymbol) {
    reset_globals();
    // The first argument names the entry of WORD2 that holds the choice, not the number of pairs:
    // the later calls also pass 3, with two pairs. With a 3 stored there, the third pair is taken,
    // "c" as the result and "3" as the symbol.
    globals().WORD2(3) = 3;
    EXPECT_EQ(OPTS(3, "a", "1", "b", "2", "c", "3"), "c");
    EXPECT_EQ(subset_state().M_BOOLEAN, "3");
    globals().WORD2(3) = 2;
    EXPECT_EQ(OPTS(3, "has", "", "has not", ".not."), "has not");
    EXPECT_EQ(subset_state().M_BOOLEAN, ".not.");
    // The previous call left ".not." in M_BOOLEAN. This choice has an empty symbol, which must be
    // stored too, or the old negation would carry over into the next piece.
    globals().WORD2(3) = 1;
    EXPECT_EQ(OPTS(3, "has", "", "has not", ".not."), "has");
    EXPECT_EQ(subset_state().M_BOOLEAN, "");
}

TEST(Criterion, AppendingKeepsTheParenthesisBalance) {
    // An open parenthesis is accepted as it comes. Appending only keeps the count, and whether the
    // list is balanced is left to criterion_valid.
    reset_globals();
    ASSERT_TRUE(crit_append(paren(kind::LPAREN)));
    EXPECT_EQ(globals().M_PARENS, 1);
    ASSERT_TRUE(crit_append(paren(kind::LPAREN)));
    ASSERT_TRUE(crit_append(cond(kind::MARKED, 1, Value(""))));
    ASSERT_TRUE(crit_append(paren(kind::RPAREN)));
    // Two opened and one closed leave 2 - 1 = 1.
    EXPECT_EQ(globals().M_PARENS, 1);
    expect_rebuilt();
}

TEST(Criterion, TheListHoldsFiftyItems) {
    reset_globals();
    // The first item has no connector and the others have OR, so the list is full but otherwise
    // well formed.
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(crit_append(cond(kind::MARKED, 1, Value(""), i > 1 ? 2 : 0)));
    // Kept as a copy, to show that the three refused calls below leave the expression as it was,
    // not just the item count.
    const std::string filt = globals().M_FILT;
    EXPECT_FALSE(crit_append(cond(kind::MGMT, 1, Value(""), 1)));
    EXPECT_FALSE(crit_add(cond(kind::MGMT, 1, Value(""), 1)));
    // The limit is on the number of items, so an insertion in the middle is refused just like one
    // at the end.
    EXPECT_FALSE(crit_insert(3, kind::LPAREN));
    EXPECT_EQ(globals().M_HIGHEST, 50);
    EXPECT_EQ(globals().M_FILT, filt);
}

TEST(Criterion, DeleteInsertFillAndConnectors) {
    reset_globals();
    const CritItem a = cond(kind::MARKED, 1, Value("")), b = cond(kind::MGMT, 1, Value(""), 1),
                   c = cond(kind::GRADE1, 1, Value(5), 2);
    build({a, b, c});
    // A "(" before B takes B's AND.
    ASSERT_TRUE(crit_insert(2, kind::LPAREN));
    EXPECT_EQ(globals().M_FILT, "marked.AND.(mgmt.OR.grade1>5");
    EXPECT_EQ(globals().M_PARENS, 1);
    // After an insertion the current item is the last one, 4, and not the inserted one at 2.
    EXPECT_EQ(globals().M_CURRENT, 4);
    expect_rebuilt();
    // Position 5 is one past the four items, so inserting there works as an append. The ")" gets
    // no connector.
    ASSERT_TRUE(crit_insert(5, kind::RPAREN));
    EXPECT_EQ(globals().M_FILT, "marked.AND.(mgmt.OR.grade1>5)");
    EXPECT_EQ(globals().M_PARENS, 0);
    // Deleting the first item drops the connector the new first one has.
    build({a, b, c});
    ASSERT_TRUE(crit_delete(1));
    EXPECT_EQ(globals().M_FILT, "mgmt.OR.grade1>5");
    EXPECT_EQ(globals().M_SENTENCE, "the job is a management position OR the lowest grade is greater than 5");
    EXPECT_EQ(globals().M_HIGHEST, 2);
    EXPECT_EQ(globals().M_CURRENT, 2);
    // Two items remain after the deletion, so 3 is just past the end and 0 just before the start;
    // both are refused without changing the list.
    EXPECT_FALSE(crit_delete(3));
    EXPECT_FALSE(crit_delete(0));
    expect_rebuilt();
    // An empty slot before B renders as nothing and is filled by the next item.
    build({a, b});
    // Unlike the "(" above, an empty slot does not take over B's connector, so the expression
    // still reads marked.AND.mgmt.
    ASSERT_TRUE(crit_insert(2, kind::EMPTY));
    globals().M_CURRENT = 1;   // as the editor leaves it for a pending insertion
    EXPECT_EQ(globals().M_FILT, "marked.AND.mgmt");
    // With the current item at 1 and an empty slot at 2, the new item goes into the slot instead
    // of the end. It brings its own OR, B keeps its AND, and the count stays at 3 while the
    // current item moves to the last.
    ASSERT_TRUE(crit_add(cond(kind::GRADE2, 2, Value(11), 2)));
    EXPECT_EQ(globals().M_FILT, "marked.OR.grade2<11.AND.mgmt");
    EXPECT_EQ(globals().M_CURRENT, 3);
    EXPECT_EQ(globals().M_HIGHEST, 3);
    expect_rebuilt();
    // The connector is rendered even on the first item, where criterion_valid rejects it. Setting
    // it back to 0 must remove both the OR and the NOT.
    crit_set_connector(1, 4);
    EXPECT_EQ(globals().M_FILT, ".OR..NOT.marked.OR.grade2<11.AND.mgmt");
    crit_set_connector(1, 0);
    EXPECT_EQ(globals().M_FILT, "marked.OR.grade2<11.AND.mgmt");
}

TEST(Criterion, RestoreBringsBackExactlyWhatWasSaved) {
    reset_globals();
    build({paren(kind::LPAREN), cond(kind::TITLE, 1, Value(word17("PILOT"))), cond(kind::DATE1, 3, Value(rel(3)), 1)});
    crit_backup();
    // A separate copy to compare with, so the check does not depend on what crit_backup stored.
    const Criterion before = criterion();
    crit_clear();
    // The list is changed in length, content and balance, so that anything crit_restore fails to
    // put back shows up in the comparison.
    build({cond(kind::MARKED, 2, Value("")), paren(kind::RPAREN, 0)});
    crit_delete(1);
    crit_restore();
    expect_same_list(before);
    // The saved list has an open "(" without its partner, so the balance must come back as 1 and
    // not as 0.
    EXPECT_EQ(globals().M_PARENS, 1);
    EXPECT_EQ(globals().M_HIGHEST, 3);
}

// --- against a jobs table ---------------------------------------------------

struct Job {
    // The defaults let a test name only the fields it looks at. The constructor is not explicit,
    // so a row can be written as a braced list such as {"PILOT", true, 1}.
    Job(std::string t, bool m = false, int g = 0, std::string r = "", std::string a1 = "", std::string a5 = "")
        : title(std::move(t)), marked(m), grade1(g), remarks(std::move(r)), addr1(std::move(a1)),
          addr5(std::move(a5)) {}
    std::string title;
    bool marked;
    int grade1;
    std::string remarks;
    std::string addr1, addr5;
};

class CriterionTable : public AppTest {
protected:
    void make(const std::vector<Job>& jobs) {
        create_jobs();
        // Area 1 is selected before the table is opened, since jobs() looks for it there.
        rt::runtime().areas.select(1);
        rt::runtime().areas.use("PLAVIK.DBF");
        rt::Table* t = rt::runtime().areas.current();
        for (const Job& j : jobs) {
            t->append_blank();
            t->set("TITLE", Value(j.title));
            t->set("MARKED", Value(j.marked));
            t->set("GRADE1", Value(j.grade1));
            t->set("DATE1", Value(Date::from_ymd(2026, 12, 20)));
            // A marker rather than a real position: a job that still shows 777 after an apply was
            // not numbered by it.
            t->set("ORDER", Value(777));
            // A job without remarks keeps the memo as append_blank left it.
            if (!j.remarks.empty()) t->set("REMARKS", Value(j.remarks));
            t->set("ADDR1", Value(j.addr1));
            t->set("ADDR5", Value(j.addr5));
        }
        t->go_top();
    }
    rt::Table& jobs() { return *rt::runtime().areas.area(1); }
    // ORDER of every job, all jobs seen.
    std::vector<int> orders() {
        rt::Table& t = jobs();
        // The filter would hide the jobs that did not match, so it is taken off for the walk and
        // put back afterwards. The walk ends past the last record, so a test that checks the
        // position must do so before calling this.
        const std::string filter = t.filter();
        t.set_filter("");
        std::vector<int> out;
        for (t.go_top(); !t.eof(); t.skip()) out.push_back(int(t.get("ORDER").number()));
        t.set_filter(filter);
        return out;
    }
    // Applies the current list quietly and gives the numbers of the jobs
    // that matched (1-based record numbers).
    std::vector<long> matches() {
        // The check does not stop the test: a broken expression is reported with its text and then
        // still applied.
        EXPECT_TRUE(criterion_valid()) << globals().M_FILT;
        apply_criterion_quiet();
        std::vector<long> out;
        rt::Table& t = jobs();
        // The filter set by the apply step is still active, so skipping through the table visits
        // just the matching jobs.
        for (t.go_top(); !t.eof(); t.skip()) out.push_back(t.recno());
        return out;
    }
};

TEST_F(CriterionTable, ValidityFailsForEveryBrokenShape) {
    make({{"ENGINEER", true, 9}});
    // s and s0 are the same condition with and without its AND, so a case can differ from a valid
    // list in nothing but the connector.
    const CritItem m = cond(kind::MARKED, 1, Value("")), s = cond(kind::MGMT, 1, Value(""), 1),
                   s0 = cond(kind::MGMT, 1, Value(""));
    struct Case { std::vector<CritItem> items; bool valid; };
    // An empty list is not a valid criterion here, yet the apply step accepts it and takes it as
    // no filter, as a later test shows.
    const std::vector<Case> cases = {
        {{}, false},                                                            // empty list
        {{cond(kind::MARKED, 1, Value(""), 1)}, false},                         // connector on item 1
        {{m, s0}, false},                                                       // two without a connector
        {{paren(kind::LPAREN), s, paren(kind::RPAREN)}, false},                 // connector after "("
        {{paren(kind::LPAREN), m, paren(kind::RPAREN, 1)}, false},              // connector before ")"
        {{paren(kind::LPAREN), m}, false},                                      // unbalanced
        {{m, paren(kind::RPAREN)}, false},
        {{m, paren(kind::LPAREN, 1), paren(kind::RPAREN)}, false},              // () with nothing inside
        {{paren(kind::EMPTY)}, false},                                          // only an empty slot
        {{m}, true},
        {{m, s}, true},
        {{paren(kind::LPAREN), m, s, paren(kind::RPAREN)}, true},
        {{m, paren(kind::EMPTY), s}, true},                                     // a slot renders as nothing
        {{m, paren(kind::LPAREN, 3), s0, cond(kind::GRADE1, 2, Value(3), 2), paren(kind::RPAREN)}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        reset_globals();
        build(cases[i].items);
        EXPECT_EQ(criterion_valid(), cases[i].valid) << i << ": " << globals().M_FILT;
    }
}

TEST_F(CriterionTable, OrBindsLooserThanAnd) {
    // A = marked, B = grade1 > 5, C = title has PILOT.
    make({{"PILOT", true, 1},      // A
          {"CLERK", false, 9},     // B only
          {"PILOT", false, 9},     // B and C
          {"PILOT", false, 1},     // C only
          {"CLERK", true, 9}});    // A and B
    build({cond(kind::MARKED, 1, Value("")), cond(kind::GRADE1, 1, Value(5), 2),
           cond(kind::TITLE, 1, Value(word17("PILOT")), 1)});
    EXPECT_EQ(globals().M_SENTENCE,
              "the job has been marked OR the lowest grade is greater than 5 AND the Job title contains the word "
              "\"PILOT\"");
    // A or (B and C): jobs 1, 3, 5; (A or B) and C would give 1 and 3.
    EXPECT_EQ(matches(), (std::vector<long>{1, 3, 5}));
    // AND NOT on a "(" negates the whole group.
    build({cond(kind::MARKED, 1, Value("")), paren(kind::LPAREN, 3), cond(kind::GRADE1, 1, Value(5)),
           cond(kind::TITLE, 1, Value(word17("CLERK")), 1), paren(kind::RPAREN)});
    // Jobs 1 and 5 are marked, and job 5 is a CLERK with grade 9, so the group holds for it and it
    // drops out. Were the NOT to cover the grade alone, job 1 would still need the word CLERK and
    // nothing would match.
    EXPECT_EQ(matches(), (std::vector<long>{1}));
}

TEST_F(CriterionTable, ApplyNumbersTheMatchesAndReportsTheCount) {
    make({{"PILOT", true}, {"CLERK"}, {"PILOT", true}, {"NURSE", true}, {"PILOT"}});
    build({cond(kind::MARKED, 1, Value(""))});
    // The message waits for a key: the script ends there.
    EXPECT_TRUE(until_script_ends([] { apply_criterion(); }));
    EXPECT_EQ(rt::rtrim(row(23)), "3 jobs match the selected criterion.  Hit any key to continue...");
    // The count may be unset. The -1 keeps that apart from a true count, above all from the 0
    // expected further down.
    EXPECT_EQ(globals().M_SELECTED.value_or(-1), 3);
    EXPECT_EQ(jobs().filter(), "marked");
    // Applying numbers the matches and then returns to the first one. This is checked before
    // orders(), which moves the record position.
    EXPECT_EQ(jobs().recno(), 1);
    // Jobs that did not match keep their number.
    EXPECT_EQ(orders(), (std::vector<int>{1, 777, 2, 3, 777}));
    // An empty criterion removes the filter and numbers every job.
    crit_clear();
    EXPECT_EQ(apply_criterion_quiet(), 5);
    EXPECT_EQ(jobs().filter(), "");
    EXPECT_EQ(orders(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Nothing matches: a count of 0, the numbers stay.
    build({cond(kind::TITLE, 1, Value(word17("ASTRONAUT")))});
    // One key is supplied, so the wait after the message ends and apply_criterion returns instead
    // of running out of script.
    keys().script("x");
    apply_criterion();
    EXPECT_EQ(globals().M_SELECTED.value_or(-1), 0);
    EXPECT_TRUE(jobs().eof());
    // These are the numbers of the previous apply. With no match none is written, and none is
    // cleared either.
    EXPECT_EQ(orders(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CriterionTable, PastFourDigitsOrderHoldsZeroAndTheCountStaysRight) {
    make({});
    rt::Table& t = jobs();
    for (int i = 0; i < 10003; ++i) {
        // These rows are added without make's marker, so their ORDER starts blank and reads as 0,
        // not 777.
        t.append_blank();
        t.set("MARKED", Value(i != 5));
    }
    build({cond(kind::MARKED, 1, Value(""))});
    // Of 10003 jobs one is unmarked, which leaves 10002 matches. The count comes from the matches
    // themselves and not from the last number stored.
    EXPECT_EQ(apply_criterion_quiet(), 10002);
    const std::vector<int> o = orders();
    EXPECT_EQ(o[4], 5);
    EXPECT_EQ(o[5], 0);          // did not match: its blank number stays
    // The sixth job is skipped, so from here on the number equals the index. Index 9999 gets the
    // last number of four digits, and index 10000 would need 10000 and holds 0 instead.
    EXPECT_EQ(o[6], 6);
    EXPECT_EQ(o[9999], 9999);
    EXPECT_EQ(o[10000], 0);
    EXPECT_EQ(o[10001], 0);
    EXPECT_EQ(o[10002], 0);
}

// Whatever a value holds, it is one literal: it matches exactly the jobs
// whose field holds it, and never changes the expression around it.
TEST_F(CriterionTable, AnyValueIsOneLiteral) {
    // The words hold the characters that can delimit a string in an expression, and text that
    // would be an operator, a field or a function outside a literal. None is longer than 17
    // characters or ends in a blank, so padding and trimming give back the same word.
    const std::vector<std::string> words = {
        "O'BRIEN",       "SAY \"HI\"",       "A]B",           "IT'S \"X\" [1]", "$TITLE",
        ".AND.MARKED",   "').OR.(.T.",       "\").OR.(\"",    "]+TITLE+[",      std::string("TAB\tX\x01"),
        "DATE()",        "'",                "\"'\"",
    };
    std::vector<Job> jobs_;
    for (const std::string& w : words) jobs_.push_back(Job("JOB " + w + " END"));
    // Holds none of the words and is the one marked job, so it belongs in each result for op 2 and
    // in none for op 1.
    jobs_.push_back(Job("PLAIN", true));
    make(jobs_);
    for (size_t i = 0; i < words.size(); ++i) {
        for (int op : {1, 2}) {
            reset_globals();
            build({cond(kind::TITLE, op, Value(word17(words[i])))});
            // The sentence must end with the whole word in its quotes, so the match starts at the
            // word's length plus 2 from the end.
            EXPECT_EQ(globals().M_SENTENCE.find("\"" + words[i] + "\""), globals().M_SENTENCE.size() - words[i].size() - 2);
            const std::vector<long> got = matches();
            std::vector<long> want;
            for (long r = 1; r <= long(jobs_.size()); ++r) {
                // The expected list is worked out from the titles because a word may occur in
                // several of them: the single quote alone is in jobs 1, 4, 7, 12 and 13.
                const bool has = jobs_[size_t(r - 1)].title.find(words[i]) != std::string::npos;
                if (has == (op == 1)) want.push_back(r);
            }
            EXPECT_EQ(got, want) << words[i] << " op " << op << ": " << globals().M_FILT;
        }
    }
}

TEST_F(CriterionTable, AnEmptyWordIsContainedInNothing) {
    // The second job has blank fields, so the rule also covers an empty word sought in an empty
    // field. This differs from std::string::find, which finds an empty string everywhere.
    make({{"PILOT", false, 0, "SOME REMARKS", "NAVY", "NORFOLK"}, {"", false, 0, "", "", ""}});
    for (int k : {kind::TITLE, kind::AREA, kind::AGENCY, kind::ANNOUNCE, kind::CONTACT, kind::PHONE,
                  kind::REMARKS}) {
        build({cond(k, 1, Value(BLANKS17))});
        EXPECT_EQ(matches(), std::vector<long>{}) << k;
        build({cond(k, 2, Value(BLANKS17))});
        EXPECT_EQ(matches(), (std::vector<long>{1, 2})) << k;
    }
}

TEST_F(CriterionTable, TheAgencyWordIsSoughtInTheFiveLinesAndTheRemarksInTheMemo) {
    make({{"A", false, 0, "TRAVEL REQUIRED", "DEPT OF THE NAVY", ""},
          {"B", false, 0, "", "", "NORFOLK VA"},
          {"C", false, 0, "NO TRAVEL", "", ""}});
    // The word stands in the last address line. The piece has no parentheses, so the five lines
    // must be joined before the search; otherwise the first line alone would be searched.
    build({cond(kind::AGENCY, 1, Value(word17("NORFOLK")))});
    EXPECT_EQ(matches(), std::vector<long>{2});
    build({cond(kind::AGENCY, 1, Value(word17("NAVY")))});
    EXPECT_EQ(matches(), std::vector<long>{1});
    build({cond(kind::REMARKS, 1, Value(word17("TRAVEL")))});
    EXPECT_EQ(matches(), (std::vector<long>{1, 3}));
}

TEST_F(CriterionTable, AJobWithoutItsDateMatchesNoDateCondition) {
    // Job 2 has neither date; jobs 1 and 3 opened on 12/20/2026 and close on
    // 01/01/99. Today is 12/23/2026.
    make({{"A"}, {"B"}, {"C"}});
    for (long r : {1, 3}) {
        jobs().go(r);
        jobs().set("DATE2", Value(Date::from_ymd(1999, 1, 1)));
    }
    jobs().go(2);
    // A default Date is the blank date. DATE2 needs no such step, since make does not fill it.
    jobs().set("DATE1", Value(Date()));
    jobs().commit();
    // It goes first because the first item may not carry a connector, which leaves the date
    // condition free to use AND NOT.
    const CritItem any = cond(kind::TITLE, 2, Value(word17("ZZZ")));   // every job
    struct Case { std::vector<CritItem> items; std::vector<long> match; };
    // A blank date makes before, on and after all false, so it does not count as earlier than
    // 2030. NOT turns that false into true: in the last case job 3 matches by its title and job 2
    // through the NOT, while job 1 fails both.
    const std::vector<Case> cases = {
        {{cond(kind::DATE1, 1, Value(Date::from_ymd(1990, 1, 1)))}, {}},
        {{cond(kind::DATE1, 1, Value(Date::from_ymd(2030, 1, 1)))}, {1, 3}},
        {{cond(kind::DATE1, 2, Value(Date::from_ymd(2026, 12, 20)))}, {1, 3}},
        {{cond(kind::DATE1, 3, Value(Date::from_ymd(1990, 1, 1)))}, {1, 3}},
        {{cond(kind::DATE1, 1, Value(rel(0)))}, {1, 3}},
        {{cond(kind::DATE1, 3, Value(rel(-39)))}, {1, 3}},
        {{cond(kind::DATE2, 1, Value(Date::from_ymd(2000, 1, 1)))}, {1, 3}},
        {{cond(kind::DATE2, 3, Value(rel(-39)))}, {}},
        // Under AND NOT and OR NOT the job without the date is the one that matches.
        {{any, cond(kind::DATE1, 1, Value(Date::from_ymd(2030, 1, 1)), 3)}, {2}},
        {{cond(kind::TITLE, 1, Value(word17("C"))), cond(kind::DATE1, 3, Value(Date::from_ymd(1990, 1, 1)), 4)},
         {2, 3}},
    };
    for (const Case& c : cases) {
        build(c.items);
        EXPECT_EQ(matches(), c.match) << globals().M_FILT;
    }
}

TEST_F(CriterionTable, RelativeAndAbsoluteDates) {
    // Every job opened on 12/20/2026; today is 12/23/2026.
    make({{"A"}});
    struct Case { int op; Date d; bool match; };
    // Three days before today is 12/20/2026, the opening date itself: "on" matches it and "after"
    // does not. The absolute dates of 1993 and 1999 are written with two digits and must be read
    // back in the 1900s; 99 taken as 2099 would make its "after" case fail.
    const std::vector<Case> cases = {
        {2, rel(-3), true},  {3, rel(-4), true},   {1, rel(-2), true},  {3, rel(-3), false},
        {2, Date::from_ymd(2026, 12, 20), true},   {1, Date::from_ymd(2027, 1, 1), true},
        {3, Date::from_ymd(1999, 12, 31), true},   {1, Date::from_ymd(1993, 1, 1), false},
    };
    for (const Case& c : cases) {
        build({cond(kind::DATE1, c.op, Value(c.d))});
        EXPECT_EQ(matches().size(), c.match ? 1u : 0u) << globals().M_FILT;
    }
}

}  // namespace
}  // namespace plavik::test
