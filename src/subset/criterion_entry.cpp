// The criterion entry screen: a list of the condition kinds, each asking
// for its operator and value and, where needed, for the connector, then
// added to the criterion; Quit tests and applies it. And the connector
// question it shares with the editor.
#include "subset/criterion_entry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/keyhelpers.h"
#include "base/message_line.h"
#include "platform/ui/entry.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu.h"
#include "subset/criterion.h"
#include "subset/editor.h"
#include "subset/subset_state.h"

namespace plavik {

namespace {

// What a condition kind takes as its value.
enum class ValueKind { None, Number, Date, Word };

struct Choice {
    const char* word;
    int col;
};

// A condition kind's sub-prompt: its row, its text at column 4, the
// operator choices over the words in that text, and its value field.
struct Condition {
    int row;
    const char* prompt;
    const char* text;
    std::vector<Choice> choices;
    ValueKind value;
    int value_col;
};

const std::vector<Condition>& conditions() {
    static const std::vector<Condition> c = {
        {5, "M.  job <has, has not> been Marked", "job <has, has not> been marked",
         {{"has", 9}, {"has not", 14}}, ValueKind::None, 0},
        {6, "S.  job <is, is not> a Supervisory position", "job <is, is not> a supervisory position",
         {{"is", 9}, {"is not", 13}}, ValueKind::None, 0},
        {8, "L.  Lowest grade is <greater than, less than, equal to>",
         "lowest grade is <greater than, less than, equal to>",
         {{"greater than", 21}, {"less than", 35}, {"equal to", 46}}, ValueKind::Number, 57},
        {9, "H.  Highest grade is <greater than, less than, equal to>",
         "highest grade is <greater than, less than, equal to>",
         {{"greater than", 22}, {"less than", 36}, {"equal to", 47}}, ValueKind::Number, 58},
        {10, "J.  Job count is <greater than, less than, equal to>", "job count is <greater than, less than, equal to>",
         {{"greater than", 18}, {"less than", 32}, {"equal to", 43}}, ValueKind::Number, 53},
        {12, "O.  job Opening is <before, on, after>", "job opening is <before, on, after>",
         {{"before", 20}, {"on", 28}, {"after", 32}}, ValueKind::Date, 40},
        {13, "C.  job Closing is <before, on, after>", "job closing is <before, on, after>",
         {{"before", 20}, {"on", 28}, {"after", 32}}, ValueKind::Date, 40},
        {15, "T.  job Title <contains, does not contain> the word", "Job title <contains, does not contain> the word",
         {{"contains", 15}, {"does not contain", 25}}, ValueKind::Word, 53},
        {16, "G.  Geographical areas <contains, does not contain> the word",
         "geographical areas <contains, does not contain> the word",
         {{"contains", 24}, {"does not contain", 34}}, ValueKind::Word, 62},
        {17, "W.  What agency <contains, does not contain> the word",
         "What agency <contains, does not contain> the word",
         {{"contains", 17}, {"does not contain", 27}}, ValueKind::Word, 55},
        {18, "A.  Announcement number <contains, does not contain> the word",
         "announcement number <contains, does not contain> the word",
         {{"contains", 25}, {"does not contain", 35}}, ValueKind::Word, 63},
        {19, "N.  contact Name field <contains, does not contain> the word",
         "contact name field <contains, does not contain> the word",
         {{"contains", 24}, {"does not contain", 34}}, ValueKind::Word, 62},
        {20, "P.  Phone number <contains, does not contain> the characters",
         "phone number <contains, does not contain> the characters",
         {{"contains", 18}, {"does not contain", 28}}, ValueKind::Word, 62},
        {21, "R.  Remarks field <contains, does not contain> the word",
         "remarks field <contains, does not contain> the word",
         {{"contains", 19}, {"does not contain", 29}}, ValueKind::Word, 57},
    };
    return c;
}

constexpr int WORD_WIDTH = 17;
constexpr int SENTENCE_WIDTH = 78;
constexpr int MAX_BOX_LINES = 20;       // the Quit box ends on row 22 at the latest

// The state of one run of the entry screen.
struct Entry {
    int M_ANS = 0;       // the entry menu's choice
    int M_ANS2 = 0;      // the operator chosen for the item
    rt::Value M_ANS3;    // its value
    int M_ANS4 = 0;      // its connector
};

// The operator choice and the value of condition kind k; M_ANS2 stays 0 when
// the user left with Esc.
void sub_prompt(Entry& e, int k) {
    const Condition& c = conditions()[size_t(k - 1)];
    rt::Screen& s = rt::runtime().screen;
    ARROW(c.row, 0);
    s.say(c.row, 4, c.text);
    CURSORKEY(false);
    for (const Choice& ch : c.choices) rt::prompt(c.row, ch.col, ch.word);
    e.M_ANS2 = rt::menu_to(1);
    s.say(c.row, 0, "    ");
    CURSORKEY(true);
    if (e.M_ANS2 == 0) return;

    switch (c.value) {
        case ValueKind::None:
            e.M_ANS3 = rt::Value("");
            break;
        case ValueKind::Number: {
            double n = 0;
            rt::get(c.row, c.value_col, n, "99");
            if (MYREAD() == rt::K::ESC) e.M_ANS2 = 0;
            e.M_ANS3 = rt::Value(n);
            break;
        }
        case ValueKind::Date: {
            // mm/dd/yyyy or mm/dd/yy: what is typed replaces the rest of
            // today's date, so that no digit of it is left after a short year.
            std::string text = crit_date_field(rt::today());
            rt::get(c.row, c.value_col, text, "99/99/9999").replaces().valid([&text] {
                if (!crit_typed_date(text).blank()) return true;
                DUMMY();   // no such date: the cursor stays in the field
                return false;
            });
            rt::set_key(rt::K::F3, SPDATE);
            rt::set_key('/', [] {});   // the field steps over its slashes: a typed one is taken as read
            // One blank between the field's ten columns and the hint.
            s.say(c.row, c.value_col + int(text.size()) + 1, "<F3> for special options");
            if (MYREAD() == rt::K::ESC) e.M_ANS2 = 0;
            s.clear_region(c.row, 40, c.row, rt::COLS - 1);
            rt::clear_key(rt::K::F3);
            rt::clear_key('/');
            e.M_ANS3 = rt::Value(crit_typed_date(text));
            break;
        }
        case ValueKind::Word: {
            std::string word(WORD_WIDTH, ' ');
            rt::get(c.row, c.value_col, word, "@!");
            if (MYREAD() == rt::K::ESC) e.M_ANS2 = 0;
            e.M_ANS3 = rt::Value(word);
            break;
        }
    }
}

// Adds the item being entered. False when the connector question was left
// with Esc: the item is dropped.
bool add_item(Entry& e, int k) {
    Globals& g = globals();
    const bool ask = g.M_CURRENT > 0 && k != kind::RPAREN && g.WORD1(g.M_CURRENT) != kind::LPAREN;
    e.M_ANS4 = 0;
    if (ask) {
        e.M_ANS4 = OPERATOR();
        if (e.M_ANS4 == 0) return false;
    }
    crit_add(CritItem{k, e.M_ANS2, e.M_ANS3, e.M_ANS4});
    FILT_OUT();
    return true;
}

void draw_entry_menu() {
    rt::Screen& s = rt::runtime().screen;
    s.clear_region(5, 0, 22, rt::COLS - 1);
    s.box(5, 63, 8, 79, rt::Frame::Single);
    s.say(6, 64, "Hit F1 for Help");
    s.say(7, 64, "    F2 for Edit");
    for (const Condition& c : conditions()) rt::prompt(c.row, 0, c.prompt);
    rt::prompt(22, 0, "Q.  Quit to Subset Menu");
    rt::prompt(22, 78, "(");
    rt::prompt(22, 79, ")");
}

// The end of every way off the entry screen.
void leave_entry() {
    rt::clear_key(rt::K::F2);
    CURSORKEY();
    rt::runtime().set.scoreboard = true;
}

// The display sentence in a box, wrapped at 78 columns, while the criterion is applied.
void show_boxed_sentence() {
    rt::Screen& s = rt::runtime().screen;
    std::vector<std::string> lines =
        rt::wrap_text(display_sentence(), SENTENCE_WIDTH);
    // A sentence taller than the screen shows its last lines.
    if (lines.size() > size_t(MAX_BOX_LINES)) lines.erase(lines.begin(), lines.end() - MAX_BOX_LINES);
    const int j = int(lines.size());
    s.box(1, 0, j + 2, rt::COLS - 1, rt::Frame::Single);
    for (int k = 0; k < j; ++k) s.say(2 + k, 1, lines[size_t(k)]);
}

}  // namespace

EntryEnd criterion_entry() {
    Globals& g = globals();
    rt::Runtime& r = rt::runtime();
    rt::Screen& s = r.screen;
    Entry e;
    r.set.scoreboard = false;
    s.clear();
    FILT_OUT();
    s.say(4, 0, std::string(rt::COLS, '\xb0'));
    subset_state().M_INS = false;
    rt::set_key(rt::K::F2, EDIT);

    for (;;) {
        CURSORKEY(true);
        draw_entry_menu();
        e.M_ANS = rt::menu_to(e.M_ANS);
        e.M_ANS2 = 0;
        if (g.M_CURRENT >= M_AMAX && e.M_ANS != kind::QUIT) {
            MSG("Too many conditions set (" + N2C(rt::Value(M_AMAX)) + ") to add any more");
            continue;
        }
        bool paren = false;
        if (e.M_ANS == 0) {
            if (GETYN("Abort")) {
                crit_restore();
                leave_entry();
                return EntryEnd::Abandoned;
            }
        } else if (e.M_ANS <= kind::REMARKS) {
            sub_prompt(e, e.M_ANS);
        } else if (e.M_ANS == kind::QUIT) {
            if (!criterion_valid()) {
                MSG("Illegal selection criterion");
                continue;
            }
            r.set.scoreboard = true;
            s.clear();
            show_boxed_sentence();
            LINE23("Pls wait while I set-up your selection criterion...", M_FLASH2);
            apply_criterion();
            leave_entry();
            rt::keyboard(rt::key_named("Down"));
            return EntryEnd::Applied;
        } else {
            paren = true;
            e.M_ANS2 = 0;
            e.M_ANS3 = rt::Value(0);
        }
        if (e.M_ANS2 > 0 || paren) {
            if (!add_item(e, e.M_ANS)) continue;
        }
        if (subset_state().M_INS) {
            subset_state().M_INS = false;
            EDIT();
        }
    }
}

int OPERATOR() {
    rt::Screen& s = rt::runtime().screen;
    CURSORKEY(false);
    const rt::Region saved = s.save(10, 0, 14, rt::COLS - 1);
    DUMMY();
    s.clear_region(10, 0, 14, rt::COLS - 1);
    const std::string shade(rt::COLS, '\xb1');
    s.say(10, 0, shade);
    s.say(14, 0, shade);
    for (int row = 11; row <= 13; ++row) {
        s.say(row, 0, "\xb1");
        s.say(row, rt::COLS - 1, "\xb1");
    }
    ARROW(12, 3);
    s.say(12, 7, "Please select an operator:");
    rt::prompt(12, 36, "AND");
    rt::prompt(12, 42, "OR");
    rt::prompt(12, 47, "AND NOT");
    rt::prompt(12, 57, "OR NOT");
    const int c = rt::menu_to(1);
    s.restore(saved);
    CURSORKEY();
    return c;
}

}  // namespace plavik
