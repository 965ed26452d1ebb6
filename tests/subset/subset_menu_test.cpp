// The SUBSET MENU and the criterion entry screen, run headless with
// scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "base/globals.h"
#include "data/tables.h"
#include "platform/platform.h"
#include "subset/criterion.h"
#include "subset/subset_menu.h"
#include "subset/subset_state.h"
#include "subset/criterion_helpers.h"
#include "app/startup.h"

namespace plavik::test {
namespace {

using rt::Date;
using rt::Value;

class Filt : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        rt::runtime().set.confirm = true;   // as the program runs
        create_jobs();
        rt::runtime().areas.select(1);
        rt::runtime().areas.use("PLAVIK.DBF");
        rt::Table* t = rt::runtime().areas.current();
        for (int i = 1; i <= 6; ++i) {
            t->append_blank();
            t->set("GRADE1", Value(i * 2));        // 2 4 6 8 10 12
            t->set("MARKED", Value(i % 2 == 0));   // even jobs marked
            t->set("DATE1", Value(Date::from_ymd(2026, 12, 23) - i));
        }
        t->go_top();
    }
    void run(const std::string& typed) { keys().script(typed); }
    // FILT until the script runs out (true) or it returns (false).
    bool filt() { return until_script_ends([] { FILT(); }); }
    // A bar on a prompt: its first cell in the enhanced colour.
    static bool lit(const Snapshot& s, int r, int c) { return s.attrs[size_t(r)][size_t(c)] == 0x70; }
    void preset(const std::vector<CritItem>& items) {
        crit_clear();
        for (const CritItem& it : items) ASSERT_TRUE(crit_append(it));
    }
    const std::string EXAMPLE =
        "the lowest grade is greater than 9 AND (the job has not been marked OR the job opening is after 5 days "
        "before today)";
};

const CritItem MARKED{kind::MARKED, 1, Value(""), 0};

TEST_F(Filt, TheSubsetMenu) {
    run("{F12}{Down*2}{Esc}{F12}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 2u);
    const Snapshot& s = snaps[0];
    EXPECT_EQ(s.row(6).substr(18, 48),
              "\xc9" + std::string(15, '\xcd') + "\xb9 SUBSET MENU \xcc" + std::string(16, '\xcd') + "\xbb");
    EXPECT_EQ(s.row(18).substr(18, 48), "\xc8" + std::string(46, '\xcd') + "\xbc");
    EXPECT_EQ(s.row(8).substr(20, 40), "Load a previously saved subset condition");
    EXPECT_EQ(s.row(10).substr(20, 29), "Create a new subset condition");
    EXPECT_EQ(s.row(12).substr(20, 43), "Save the current subset condition to a file");
    EXPECT_EQ(s.row(14).substr(20, 37), "Delete a previously saved subset file");
    EXPECT_EQ(s.row(16).substr(20, 17), "Quit to Main Menu");
    EXPECT_EQ(s.row(0).substr(0, 6), "PLAVIK");
    EXPECT_TRUE(lit(s, 8, 20));
    // Esc shows the menu again, the bar on the first prompt.
    EXPECT_EQ(snaps[1], snaps[0]);
    // Quit leaves.
    run("Q");
    EXPECT_FALSE(filt());
}

TEST_F(Filt, FileBranchesWithoutSubsetFiles) {
    const std::vector<std::pair<const char*, int>> branches = {{"L", 8}, {"D", 14}};
    for (const auto& [k, prompt_row] : branches) {
        run(k);
        EXPECT_TRUE(filt()) << k;
        EXPECT_EQ(rt::rtrim(row(23)), "Sorry, no selection criterion have been saved.  Hit any key to continue...") << k;
        // After the message the menu comes back with the bar on the choice.
        snaps.clear();
        run(std::string(k) + "x{F12}");
        EXPECT_TRUE(filt());
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_TRUE(lit(snaps[0], prompt_row, 20)) << k;
    }
    // Save goes to its dialog.
    run("S");
    EXPECT_TRUE(filt());
    EXPECT_EQ(row(5).substr(0, 26), "Save this condition (Y/N)?") << dump();
}

TEST_F(Filt, TheEntryScreen) {
    run("C{F12}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    const Snapshot& s = snaps[0];
    EXPECT_EQ(rt::rtrim(s.row(0)), "Find all the jobs where .");
    EXPECT_EQ(s.row(4), std::string(80, '\xb0'));
    EXPECT_EQ(s.row(5).substr(0, 34), "M.  job <has, has not> been Marked");
    EXPECT_EQ(s.row(5).substr(63, 17), "\xda" + std::string(15, '\xc4') + "\xbf");
    EXPECT_EQ(s.row(6).substr(64, 15), "Hit F1 for Help");
    EXPECT_EQ(s.row(7).substr(64, 15), "    F2 for Edit");
    EXPECT_EQ(rt::rtrim(s.row(13)), "C.  job Closing is <before, on, after>");
    EXPECT_EQ(rt::rtrim(s.row(20)), "P.  Phone number <contains, does not contain> the characters");
    EXPECT_EQ(s.row(22).substr(0, 23), "Q.  Quit to Subset Menu");
    EXPECT_EQ(s.row(22).substr(78, 2), "()");
    EXPECT_EQ(rt::rtrim(s.row(23)),
              "Type A--N or move cursor with \x18\x19 and select with \x11\xc4\xd9, <ESC> aborts, Q when done");
    EXPECT_TRUE(lit(s, 5, 0));
    EXPECT_FALSE(rt::runtime().set.scoreboard);
}

// The worked example typed in, quit, applied.
TEST_F(Filt, TheExampleBuiltOnTheEntryScreen) {
    run("C"
        "L{Enter}9{Enter}"        // lowest grade greater than 9
        "({Enter}"                // AND (
        "M{Right}{Enter}"         // has not been marked: no connector after "("
        "O{Right*2}{Enter}"       // opening after
        "{F3}-5{Enter}"           // 5 days before today
        "{Right}{Enter}"          // OR
        ")"                       // no connector
        "{F12}Q");
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_SENTENCE, EXAMPLE);
    EXPECT_EQ(globals().M_FILT, "grade1>9.AND.(.not.marked.OR.date1>date()-5)");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(rt::rtrim(snaps[0].row(0)), "Find all the jobs where the lowest grade is greater than 9 AND (the job has not");
    // The box with the sentence, the flashing line under the count message.
    EXPECT_EQ(rt::rtrim(row(23)), "1 jobs match the selected criterion.  Hit any key to continue...");
    EXPECT_EQ(row(1).substr(0, 2), "\xda\xc4");
    EXPECT_EQ(row(2).substr(0, 25), "\xb3" "Find all the jobs where ");
    EXPECT_EQ(row(2)[79], '\xb3');
    EXPECT_EQ(row(4)[0], '\xc0');
    // Jobs 5 and 6 have grades 10 and 12; job 6 is marked and opened 6 days ago.
    EXPECT_EQ(globals().M_SELECTED.value_or(-1), 1);
    EXPECT_EQ(rt::runtime().areas.area(1)->filter(), globals().M_FILT);
    // The key ends the message; the menu comes back with the bar on Save.
    run("x");
    snaps.clear();
    EXPECT_TRUE(filt());
    EXPECT_TRUE(rt::runtime().set.scoreboard);
}

TEST_F(Filt, AfterQuitTheBarStandsOnSave) {
    run("CM{Enter}Qx{F12}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_TRUE(lit(snaps[0], 12, 20)) << snaps[0].text();
    EXPECT_FALSE(lit(snaps[0], 10, 20));
    EXPECT_EQ(globals().M_FILT, "marked");
    EXPECT_EQ(globals().M_SELECTED.value_or(-1), 3);
    EXPECT_FALSE(rt::get_key(rt::K::F2));
}

TEST_F(Filt, ConnectorsAskedOnlyWhereTheyJoin) {
    struct Case { std::string keys; std::string filt; int questions; };
    const std::vector<Case> cases = {
        {"((M{Enter}", "((marked", 0},                  // nothing after "("
        {"M{Enter})", "marked)", 0},                    // ")" never asks
        {"M{Enter}({Right}{Enter}", "marked.OR.(", 1},  // "(" after a condition
        {")({Enter}", ").AND.(", 1},                    // "(" after ")"
        {"M{Enter}S{Enter}{End}{Enter}", "marked.OR..NOT.mgmt", 1},
    };
    for (const Case& c : cases) {
        reset_globals();
        keys().clear_tones();
        run("C");
        run(c.keys);
        EXPECT_TRUE(filt());
        EXPECT_EQ(globals().M_FILT, c.filt);
        // The connector question beeps once when it opens.
        EXPECT_EQ(int(keys().tones().size()), c.questions) << c.filt;
    }
}

TEST_F(Filt, TheConnectorQuestion) {
    run("CM{Enter}S{Enter}{F12}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    const Snapshot& s = snaps[0];
    EXPECT_EQ(s.row(10), std::string(80, '\xb1'));
    EXPECT_EQ(s.row(14), std::string(80, '\xb1'));
    EXPECT_EQ(s.row(12).substr(0, 11), "\xb1  \xc4\xc4\x10 Plea");
    EXPECT_EQ(s.row(12).substr(7, 26), "Please select an operator:");
    EXPECT_EQ(s.row(12).substr(36, 27), "AND   OR   AND NOT   OR NOT");
    EXPECT_EQ(s.row(12)[79], '\xb1');
    EXPECT_TRUE(lit(s, 12, 36));
    EXPECT_EQ(rt::rtrim(s.row(23)),
              "Move cursor with \x1b \x1a , select an option with \x11\xc4\xd9, <ESC> to abort");
}

TEST_F(Filt, EscInEachQuestionDropsTheItem) {
    const std::vector<std::string> cases = {
        "L{Esc}",                // operator choice
        "L{Enter}7{Esc}",        // number value
        "T{Enter}PILOT{Esc}",    // word value
        "O{Enter}{Esc}",         // date value
        "M{Enter}{Esc}",         // connector question
        "({Esc}",
    };
    for (const auto& keys_ : cases) {
        reset_globals();
        preset({MARKED});
        run("CN{Enter}");   // keep the list
        run(keys_);
        run("{F12}");
        snaps.clear();
        EXPECT_TRUE(filt()) << keys_[0];
        EXPECT_EQ(globals().M_HIGHEST, 1) << keys_[0];
        EXPECT_EQ(globals().M_FILT, "marked") << keys_[0];
        // Back on the entry menu, the row of the sub-prompt drawn again.
        ASSERT_EQ(snaps.size(), 1u);
        EXPECT_EQ(snaps[0].row(8).substr(0, 4), "L.  ");
        EXPECT_EQ(rt::rtrim(snaps[0].row(12)), "O.  job Opening is <before, on, after>");
    }
}

TEST_F(Filt, ClearingOrKeepingTheCurrentSelection) {
    preset({MARKED});
    run("C");
    EXPECT_TRUE(filt());
    EXPECT_EQ(rt::rtrim(row(23)), "Clear out current selection (Y/N)?  Y");
    EXPECT_FALSE(rt::runtime().screen.cursor_shown());
    // No: the first new item is asked for its connector.
    reset_globals();
    preset({MARKED});
    run("CN{Enter}S{Enter}{Right}{Enter}");
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_FILT, "marked.OR.mgmt");
    // Yes: the list starts empty.
    reset_globals();
    preset({MARKED});
    run("C{Enter}S{Enter}");
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_FILT, "mgmt");
    EXPECT_EQ(globals().M_HIGHEST, 1);
}

TEST_F(Filt, QuitOnAnInvalidListIsRefused) {
    struct Case { std::string keys; };
    for (const Case& c : std::vector<Case>{{"Q"}, {"(M{Enter}Q"}, {"M{Enter})Q"}}) {
        reset_globals();
        run("C");
        run(c.keys);
        EXPECT_TRUE(filt());
        EXPECT_EQ(rt::rtrim(row(23)), "Illegal selection criterion.  Hit any key to continue...");
        EXPECT_EQ(rt::runtime().areas.area(1)->filter(), "");
        EXPECT_FALSE(globals().M_SELECTED.has_value());
    }
}

TEST_F(Filt, AbortRestoresTheListExactly) {
    preset({MARKED, CritItem{kind::LPAREN, 0, Value(0), 1}, CritItem{kind::GRADE1, 2, Value(4), 0}});
    crit_backup();
    const Criterion before = criterion();
    // Clear it, add two items, abort with yes.
    run("C{Enter}S{Enter}({Enter}{Esc}{F12}{Enter}");
    EXPECT_FALSE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(rt::rtrim(snaps[0].row(23)), "Abort (Y/N)?  Y");
    expect_same_list(before);
    EXPECT_EQ(globals().M_PARENS, 1);
    EXPECT_FALSE(rt::get_key(rt::K::F2));
    EXPECT_FALSE(rt::get_key(rt::K::UP));
    EXPECT_TRUE(rt::runtime().set.scoreboard);
    // No at the question keeps the edit going.
    reset_globals();
    run("CM{Enter}{Esc}N{Enter}{F12}");
    snaps.clear();
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_FILT, "marked");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(5).substr(0, 2), "M.");
}

TEST_F(Filt, TheFullList) {
    for (int i = 1; i <= 50; ++i) crit_append(CritItem{kind::MARKED, 1, Value(""), i > 1 ? 2 : 0});
    crit_backup();
    const std::string full = "Too many conditions set (50) to add any more.  Hit any key to continue...";
    for (const char* k : {"M", "(", "{Esc}"}) {
        run(std::string("CN{Enter}") + k);
        EXPECT_TRUE(filt()) << k;
        EXPECT_EQ(rt::rtrim(row(23)), full) << k;
        EXPECT_EQ(globals().M_HIGHEST, 50);
    }
    // Quit still works.
    run("CN{Enter}Qx{F12}");
    snaps.clear();
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_SELECTED.value_or(-1), 3);
}

TEST_F(Filt, ValueFieldsAndWhatTheyStore) {
    struct Case { std::string keys; int kind; Value value; std::string sentence; };
    const std::string pilot = "PILOT" + std::string(12, ' ');
    const std::vector<Case> cases = {
        {"H{Right*2}{Enter}12{Enter}", kind::GRADE2, Value(12),
         "the highest grade is equal to 12"},
        {"J{Enter*2}", kind::NO_JOBS, Value(0), "the number of available jobs is greater than 0"},
        {"T{Enter}pilot{Enter}", kind::TITLE, Value(pilot), "the Job title contains the word \"PILOT\""},
        {"P{Right}{Enter*2}", kind::PHONE, Value(std::string(17, ' ')),
         "the phone number does not contain the characters \"\""},
        // 12/31/1989: a relative date, 49 days from today.
        {"O{Enter}12311989{Enter}", kind::DATE1, Value(Date::from_ymd(1989, 12, 31)),
         "the job opening is before 49 days from today"},
        {"C{Right}{Enter}03042027{Enter}", kind::DATE2, Value(Date::from_ymd(2027, 3, 4)),
         "the job closing is on 03/04/2027"},
        // Slashes typed with the digits are taken as read.
        {"C{Right*2}{Enter}12/31/2027{Enter}", kind::DATE2,
         Value(Date::from_ymd(2027, 12, 31)), "the job closing is after 12/31/2027"},
        // The default is today, with its real year.
        {"O{Right*2}{Enter*2}", kind::DATE1, Value(Date::from_ymd(2026, 12, 23)),
         "the job opening is after 12/23/2026"},
        // An impossible date keeps the cursor in the field.
        {"O{Enter}02302027{Enter}{Home}0228{Enter}", kind::DATE1,
         Value(Date::from_ymd(2027, 2, 28)), "the job opening is before 02/28/2027"},
    };
    for (const Case& c : cases) {
        reset_globals();
        run("C");
        run(c.keys);
        EXPECT_TRUE(filt()) << c.sentence;
        EXPECT_EQ(globals().M_HIGHEST, 1) << c.sentence;
        EXPECT_EQ(globals().WORD1(1), c.kind);
        EXPECT_EQ(globals().WORD3(1), c.value) << c.sentence;
        EXPECT_EQ(globals().M_SENTENCE, c.sentence);
    }
}

// A date typed in the field replaces today's date from the cursor on; a
// two-digit year is read in the registries' window (80-99 the 1900s, 00-79
// the 2000s), a four-digit one as written.
TEST_F(Filt, DatesTypedWithTwoOrFourDigitYears) {
    // As typed: nothing of today's "2026" is left after the two-digit year.
    run("CO{Enter}12/31/89{F12}{Enter}{F12}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].row(12).substr(40, 35), "12/31/89   <F3> for special options");
    EXPECT_TRUE(lit(snaps[0], 12, 48)) << "the blanked year digits are still the field's";
    EXPECT_EQ(snaps[0].crow, 12);
    EXPECT_EQ(snaps[0].ccol, 48);
    EXPECT_EQ(globals().WORD3(1).date(), Date::from_ymd(1989, 12, 31));
    EXPECT_EQ(rt::rtrim(snaps[1].row(0)), "Find all the jobs where the job opening is before 49 days from today.");
    EXPECT_EQ(globals().M_FILT, "date1<date()+49");

    struct Case { std::string keys; Date date; std::string sentence, filter; };
    const std::vector<Case> cases = {
        {"12/31/89", Date::from_ymd(1989, 12, 31), "the job opening is before 49 days from today",
         "date1<date()+49"},
        {"12/31/1989", Date::from_ymd(1989, 12, 31), "the job opening is before 49 days from today",
         "date1<date()+49"},
        {"01/15/95", Date::from_ymd(1995, 1, 15), "the job opening is before 01/15/95",
         "date1<ctod(\"01/15/95\")"},
        {"02/29/24", Date::from_ymd(2024, 2, 29), "the job opening is before 02/29/2024",
         "date1<ctod(\"02/29/2024\")"},
        {"01/05/00", Date::from_ymd(2000, 1, 5), "the job opening is before 01/05/2000",
         "date1<ctod(\"01/05/2000\")"},
        {"01/01/80", Date::from_ymd(1980, 1, 1), "the job opening is before 40 days from today",
         "date1<date()+40"},
        // After a refused date the field is typed over as any field is.
        {"13/01/26{Enter}{Home}12{Enter}", Date::from_ymd(2026, 12, 1),
         "the job opening is before 12/01/2026", "date1<ctod(\"12/01/2026\")"},
        // The relative-date window hands its date over a half-typed field.
        {"12/3{F3}-5{Enter}", Date::from_ymd(1935, 1, 1),
         "the job opening is before 5 days before today", "date1<date()-5"},
    };
    for (const Case& c : cases) {
        reset_globals();
        run("CO{Enter}");
        run(c.keys);
        if (!c.keys.ends_with("{Enter}")) run("{Enter}");
        EXPECT_TRUE(filt()) << c.sentence;
        EXPECT_EQ(globals().M_HIGHEST, 1) << c.sentence;
        EXPECT_EQ(globals().WORD3(1).date(), c.date) << c.sentence;
        EXPECT_EQ(globals().M_SENTENCE, c.sentence);
        EXPECT_EQ(globals().M_FILT, c.filter);
    }
}

// A date that does not exist, or a year of one or three digits, keeps the
// cursor in the field with a beep; Esc then adds nothing.
TEST_F(Filt, ImpossibleDatesStayInTheField) {
    for (const char* typed : {"13/01/26", "02/29/25", "12/31/8", "12/31/198"}) {
        reset_globals();
        snaps.clear();
        run(std::string("CO{Enter}") + typed + "{Enter}");
        keys().clear_tones();
        run("{F12}{Esc}");
        EXPECT_TRUE(filt()) << typed;
        ASSERT_GE(snaps.size(), 1u) << typed;
        const std::string shown = typed + std::string(10 - std::string(typed).size(), ' ');
        EXPECT_EQ(snaps[0].row(12).substr(40, 10), shown) << typed;
        EXPECT_EQ(snaps[0].crow, 12) << typed;
        EXPECT_EQ(snaps[0].ccol, 40 + int(std::string(typed).size())) << typed;
        EXPECT_EQ(keys().tones().size(), 1u) << typed;
        EXPECT_EQ(globals().M_HIGHEST, 0) << typed;
    }
}

TEST_F(Filt, SlashesInTheDateFieldAreQuiet) {
    run("CO{Enter}12/31/2027{Enter}");
    keys().clear_tones();
    EXPECT_TRUE(filt());
    EXPECT_EQ(keys().tones().size(), 0u);
    EXPECT_EQ(globals().WORD3(1).date(), Date::from_ymd(2027, 12, 31));
    EXPECT_FALSE(rt::get_key('/'));
}

TEST_F(Filt, TheSubPromptAndTheDateField) {
    run("CO{F12}{Right}{Enter}{F12}");
    EXPECT_TRUE(filt());
    ASSERT_GE(snaps.size(), 2u);
    const Snapshot& op = snaps[snaps.size() - 2];
    EXPECT_EQ(op.row(12).substr(0, 38), "\xc4\xc4\x10 job opening is <before, on, after>");
    EXPECT_TRUE(lit(op, 12, 20));
    EXPECT_EQ(op.row(12).substr(20, 6), "before");
    const Snapshot& date = snaps.back();
    EXPECT_EQ(date.row(12).substr(0, 4), "    ");
    // A blank stands between the date and its hint.
    EXPECT_EQ(date.row(12).substr(40, 36), "12/23/2026 <F3> for special options ");
    EXPECT_TRUE(lit(date, 12, 40));
    EXPECT_FALSE(lit(date, 12, 50));
    snaps.clear();
    reset_globals();
    run("CC{Enter}{F12}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(13).substr(40, 36), "12/23/2026 <F3> for special options ");
}

// The relative-date window's keys, each ending with the date the field got.
TEST_F(Filt, TheRelativeDateWindow) {
    struct Case { std::string keys; int year; int beeps; };
    const std::vector<Case> cases = {
        {"-5{Enter}", 1935, 0},
        {"7{Enter}", 1947, 0},
        {"-{Enter}", 1940, 0},
        {"{Enter}", 1940, 0},
        {"-39{Enter}", 1901, 0},
        {"39{Enter}", 1979, 0},
        {"50{Enter}{Bksp*2}4{Enter}", 1944, 0},   // 50 is refused
        {"-40{Enter}{Bksp}{Enter}", 1936, 0},
        {"1234{Bksp*3}{Enter}", 1940, 1},         // a fourth character beeps
        {"5-{Enter}", 1945, 1},                   // a minus after a digit
        {"{Bksp}x1{Enter}", 1941, 2},             // nothing to erase; other keys
    };
    for (const Case& c : cases) {
        reset_globals();
        run("CO{Enter}{F3}");
        run(c.keys);
        keys().clear_tones();
        EXPECT_TRUE(filt());
        EXPECT_EQ(int(keys().tones().size()), c.beeps) << c.year;
        EXPECT_EQ(globals().M_HIGHEST, 1) << c.year;
        EXPECT_EQ(globals().WORD3(1).date(), Date::from_ymd(c.year, 1, 1)) << c.year;
    }
}

TEST_F(Filt, TheRelativeDateWindowScreenAndEsc) {
    run("CC{Enter}{F3}-2{F12}");
    EXPECT_TRUE(filt());
    // F12 is read straight as a key there: it beeps, and the window still shows.
    EXPECT_EQ(row(9).substr(18, 47), "\xda" + std::string(45, '\xc4') + "\xbf");
    EXPECT_EQ(row(20).substr(18, 47), "\xc0" + std::string(45, '\xc4') + "\xd9");
    EXPECT_EQ(row(10).substr(19, 24), "Relative to date of run:");
    EXPECT_EQ(row(11).substr(19, 28), "-39 for 39 days before today");
    EXPECT_EQ(row(14).substr(19, 12), " 0 for today");
    EXPECT_EQ(row(15).substr(19, 15), " 1 for tomorrow");
    EXPECT_EQ(row(17).substr(19, 26), "39 for 39 days after today");
    EXPECT_EQ(row(19).substr(19, 45), "Please enter -39 to 39 or <ESC> to abort? -2 ");
    EXPECT_EQ(attr(19, 61), rt::parse_pair("N/W"));
    EXPECT_EQ(attr(19, 63), rt::parse_pair("N/W"));
    EXPECT_EQ(rt::runtime().screen.row(), 19);
    EXPECT_EQ(rt::runtime().screen.col(), 63);
    // Esc closes it: the field keeps today and stays open.
    reset_globals();
    run("CC{Enter}{F3}-2{Esc}{F12}{Enter}");
    snaps.clear();
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(13).substr(0, 50), "    job closing is <before, on, after>  12/23/2026");
    EXPECT_EQ(snaps[0].row(10).substr(0, 10), "J.  Job co");
    EXPECT_EQ(globals().WORD3(1).date(), Date::from_ymd(2026, 12, 23));
    EXPECT_FALSE(rt::get_key(rt::K::F3));
}

// F2 opens the editor from the entry menu and from a value field; after
// Esc the same wait goes on, with the sentence display redrawn.
TEST_F(Filt, F2OpensTheEditorAndTheWaitGoesOn) {
    preset({MARKED, CritItem{kind::MGMT, 1, Value(""), 1}});
    run("CN{Enter}{F2}{Del}{Esc}{F12}M{Enter*2}");
    EXPECT_TRUE(filt());
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(rt::rtrim(snaps[0].row(0)), "Find all the jobs where the job is a management position.");
    EXPECT_EQ(snaps[0].row(5).substr(0, 4), "M.  ");
    EXPECT_EQ(globals().M_SENTENCE, "the job is a management position AND the job has been marked");

    crit_clear();
    snaps.clear();
    run("CT{Enter}EN{F2}{Esc}G{Enter}{F12}");
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_SENTENCE, "the Job title contains the word \"ENG\"");
}

// Ins in the editor hands the slot to the entry screen; the item chosen
// there fills it and the editor opens again on the new list.
TEST_F(Filt, AnInsertionGoesToTheEntryScreenAndBack) {
    preset({MARKED});
    run("CN{Enter}{F2}{Ins}S{Enter}");
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_SENTENCE, "the job is a management positionthe job has been marked");
    EXPECT_FALSE(subset_state().M_INS);
    EXPECT_EQ(globals().M_CURRENT, globals().M_HIGHEST);
    // The editor is open again, and says the two items need a connector.
    EXPECT_EQ(rt::rtrim(row(0)), "Job criterion editor      Incomplete logic                                    2");
    // Mended there with +, and back on the entry menu.
    reset_globals();
    preset({MARKED});
    run("CN{Enter}{F2}{Ins}S{Enter}{Right}+{Enter}{Esc}{F12}");
    EXPECT_TRUE(filt());
    EXPECT_EQ(globals().M_SENTENCE, "the job is a management position AND the job has been marked");
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].row(5).substr(0, 4), "M.  ");
}

TEST_F(Filt, TheSentenceDisplayShowsItsLastFourLines) {
    for (int i = 1; i <= 12; ++i) crit_append(CritItem{kind::TITLE, 1, Value("ENGINEERING"), i > 1 ? 2 : 0});
    rt::runtime().screen.say(4, 0, "row four stays");
    FILT_OUT();
    // The sentence takes eight lines of 80 columns wrapped at the words: the
    // last four show.
    const std::vector<std::string> last4 = {
        "OR the Job title contains the word \"ENGINEERING\" OR the Job title contains the",
        "word \"ENGINEERING\" OR the Job title contains the word \"ENGINEERING\" OR the Job",
        "title contains the word \"ENGINEERING\" OR the Job title contains the word",
        "\"ENGINEERING\" OR the Job title contains the word \"ENGINEERING\".",
    };
    for (int r = 0; r < 4; ++r) EXPECT_EQ(rt::rtrim(row(r)), last4[size_t(r)]) << r;
    EXPECT_EQ(row(4).substr(0, 14), "row four stays");
    EXPECT_EQ(rt::rtrim(row(3)).back(), '.');
}

TEST_F(Filt, SelectSpecificJobsRunsItAndTheMainMenuShowsTheSentence) {
    globals().M_MAXREC = 6;
    int help = 0;
    rt::set_key(rt::K::F11, [&help] { help = globals().M_HELP; });
    run("S{F12}{F11}CM{Enter}QxQ{F12}");
    EXPECT_TRUE(until_script_ends([] { MAINMENU(); }));
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0].row(6).substr(34, 15), "\xb9 SUBSET MENU \xcc");
    EXPECT_EQ(help, 3);
    EXPECT_EQ(snaps[1].row(3).substr(27, 13), "\xb9 MAIN MENU \xcc");
    EXPECT_EQ(rt::rtrim(snaps[1].row(19)), "Find all the jobs where the job has been marked.");
    EXPECT_EQ(globals().M_HELP, 1);
}

}  // namespace
}  // namespace plavik::test
