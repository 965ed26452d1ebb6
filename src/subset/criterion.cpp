// The item list of the selection criterion and its two renderings.
#include "subset/criterion.h"

#include "base/globals.h"
#include "base/message_line.h"
#include "subset/subset_state.h"
#include "platform/core/text.h"

namespace plavik {

namespace {

// An offset in days is stored as a date whose year is RELATIVE_BASE plus the offset: 1947 means 7
// days from today, 1933 means 7 days before. Offsets must stay below 50, since 1990 already reads
// as a real date.
constexpr int RELATIVE_BEFORE = 1990;   // years before this are offsets
constexpr int RELATIVE_BASE = 1940;     // offset 0: today

// Gives the last two digits with a leading zero: 7 becomes "07", 1995 becomes "95".
std::string two(int n) { return std::string(1, char('0' + n / 10 % 10)) + char('0' + n % 10); }

// mm/dd/yy for the years 1900-1999 (as old subset files and expressions
// hold them), mm/dd/yyyy for every other year.
std::string criterion_date_text(const rt::Date& d) {
    const int y = d.year();
    const std::string s = crit_date_field(d);
    // The first six characters are "mm/dd/": 03/05/1995 becomes 03/05/95, while a date in 2003
    // keeps its four-digit year.
    return y >= 1900 && y <= 1999 ? s.substr(0, 6) + two(y % 100) : s;
}

// A condition's text value without its trailing blanks; leading ones stay.
std::string word_of(const rt::Value& v) {
    std::string s = v.text();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One condition in both forms: the phrase goes into the sentence the user reads, the piece into
// the filter expression.
struct Rendering {
    std::string phrase, piece;
};

Rendering word_condition(int i, const char* what, const char* noun, const char* fields) {
    // OPTS also stores the matching symbol in M_BOOLEAN, so it has to run before the piece is put
    // together. Here the symbol is a prefix: choice 2 puts ".not." before the quoted word.
    const std::string w = OPTS(i, "contains", "", "does not contain", ".not.");
    const std::string v = word_of(globals().WORD3(i));
    return {std::string(what) + w + " the " + noun + " \"" + v + "\"",
            subset_state().M_BOOLEAN + rt::quote_literal(v) + "$" + fields};
}

Rendering number_condition(int i, const char* what, const char* field) {
    // Here the symbol stands between field and number: choice 1 on grade1 gives "grade1>" and then
    // the number.
    const std::string w = OPTS(i, "greater than", ">", "less than", "<", "equal to", "=");
    const std::string n = N2C(globals().WORD3(i));
    return {std::string(what) + w + " " + n, std::string(field) + subset_state().M_BOOLEAN + n};
}

Rendering date_condition(int i, const char* what, const char* field) {
    const std::string w = OPTS(i, "before", "<", "on", "=", "after", ">");
    const rt::Date d = globals().WORD3(i).date();
    std::string phrase, piece;
    if (crit_date_relative(d)) {
        // The sign is handled differently in the two forms. For a year of 1933, k is -7: the
        // phrase says "7 days before today", while the filter gets "date()-7" from the minus that
        // to_string writes itself.
        const int k = d.year() - RELATIVE_BASE;
        if (k < 0) {
            phrase = " " + std::to_string(-k) + " days before today";
            piece = "date()" + std::to_string(k);
        } else if (k == 0) {
            phrase = " today";
            piece = "date()";
        } else {
            phrase = " " + std::to_string(k) + " days from today";
            piece = "date()+" + std::to_string(k);
        }
    } else {
        const std::string t = criterion_date_text(d);
        phrase = " " + t;
        piece = "ctod(\"" + t + "\")";
    }
    return {std::string(what) + w + phrase, std::string(field) + subset_state().M_BOOLEAN + piece};
}

// Turns item i into text without touching the sentence or the filter, though OPTS changes
// M_BOOLEAN on the way. Brackets do not call OPTS and so ignore WORD2.
Rendering render(int i) {
    Globals& g = globals();
    switch (g.WORD1(i)) {
        case kind::MARKED: {
            const std::string w = OPTS(i, "has", "", "has not", ".not.");
            return {"the job " + w + " been marked", subset_state().M_BOOLEAN + "marked"};
        }
        case kind::MGMT: {
            const std::string w = OPTS(i, "is", "", "is not", ".not.");
            return {"the job " + w + " a management position", subset_state().M_BOOLEAN + "mgmt"};
        }
        case kind::GRADE1: return number_condition(i, "the lowest grade is ", "grade1");
        case kind::GRADE2: return number_condition(i, "the highest grade is ", "grade2");
        case kind::NO_JOBS: return number_condition(i, "the number of available jobs is ", "no_jobs");
        case kind::DATE1: return date_condition(i, "the job opening is ", "date1");
        case kind::DATE2: return date_condition(i, "the job closing is ", "date2");
        case kind::TITLE: return word_condition(i, "the Job title ", "word", "title");
        case kind::AREA: return word_condition(i, "the geographical areas ", "word", "area");
        case kind::AGENCY:
            return word_condition(i, "the addresses ", "word", "addr1+addr2+addr3+addr4+addr5");
        case kind::ANNOUNCE: return word_condition(i, "the announcement number ", "word", "announceno");
        case kind::CONTACT: return word_condition(i, "the contact name field ", "word", "contact");
        case kind::PHONE: return word_condition(i, "the phone number ", "characters", "phone");
        case kind::REMARKS: return word_condition(i, "the remarks field ", "word", "remarks");
        case kind::LPAREN: return {"(", "("};
        case kind::RPAREN: return {")", ")"};
        default: return {"", ""};   // an empty slot (and any code a damaged file holds)
    }
}

// Summed over the items this gives M_PARENS, which is positive while more brackets are opened than
// closed.
int parens_of(int k) { return k == kind::LPAREN ? 1 : k == kind::RPAREN ? -1 : 0; }

// Item src, with where its phrase lies, copied to place dst.
void move_item(int dst, int src) {
    Globals& g = globals();
    g.item(dst) = g.item(src);
    g.POS1[size_t(dst)] = g.POS1[size_t(src)];
    g.POS2[size_t(dst)] = g.POS2[size_t(src)];
}

}  // namespace

bool crit_date_relative(const rt::Date& d) { return d.year() < RELATIVE_BEFORE; }

// The inverse of the subtraction in date_condition: offset 7 gives 01/01/1947. Month and day carry
// no meaning.
rt::Date crit_relative_date(int offset) { return rt::Date::from_ymd(RELATIVE_BASE + offset, 1, 1); }

std::string crit_date_field(const rt::Date& d) {
    return two(d.month()) + "/" + two(d.day()) + "/" + std::to_string(d.year());
}

// The year must be two or four digits after the last slash, or the result is an empty date:
// "3/5/123" and text without a slash are both refused. Month and day are left to ctod.
rt::Date crit_typed_date(const std::string& text) {
    const size_t slash = text.rfind('/');
    const std::string year = slash == std::string::npos ? "" : rt::trim(text.substr(slash + 1));
    if (year.size() != 2 && year.size() != 4) return rt::Date();
    for (char c : year)
        if (c < '0' || c > '9') return rt::Date();
    return rt::ctod(text, YEAR_PIVOT);
}

std::string display_sentence() { return "Find all the jobs where " + globals().M_SENTENCE + "."; }

// Returns the words for the item's choice in WORD2 and leaves the symbol in M_BOOLEAN. Any other
// choice empties the symbol, so that the previous item's cannot slip into this piece.
std::string OPTS(int i, const std::string& w1, const std::string& s1, const std::string& w2,
                 const std::string& s2, const std::string& w3, const std::string& s3) {
    std::string& symbol = subset_state().M_BOOLEAN;
    switch (globals().WORD2(i)) {
        case 1: symbol = s1; return w1;
        case 2: symbol = s2; return w2;
        case 3: symbol = s3; return w3;
        default: symbol = ""; return "";
    }
}

// Appends the piece to M_FILT itself but only returns the phrase; the caller must add that to
// M_SENTENCE. Items therefore have to be rendered in order, each exactly once after a clear.
std::string DOIT(int i) {
    Globals& g = globals();
    Rendering r = render(i);
    // Taken before the phrase is appended, as a 1-based start: with 20 characters in the sentence
    // and a phrase of 12, POS1 is 21 and POS2 is 12.
    g.POS1[size_t(i)] = int(g.M_SENTENCE.size()) + 1;
    const int c = g.WORD4(i);
    // A connector of 0 means none. Its words are added before POS2 is taken, so they count as part
    // of the item's phrase.
    if (c >= 1 && c <= 4) {
        r.phrase = std::string(" ") + OP1[size_t(c)] + " " + r.phrase;
        r.piece = std::string(OP2[size_t(c)]) + r.piece;
    }
    g.M_FILT += r.piece;
    g.POS2[size_t(i)] = int(r.phrase.size());
    return r.phrase;
}

// Rebuilds sentence, filter, positions and bracket count from the items. The clearing comes first
// because DOIT appends. M_CURRENT is left alone.
void REDO() {
    Globals& g = globals();
    g.M_SENTENCE.clear();
    g.M_FILT.clear();
    g.M_PARENS = 0;
    for (int i = 1; i <= g.M_HIGHEST; ++i) {
        g.M_SENTENCE += DOIT(i);
        g.M_PARENS += parens_of(g.WORD1(i));
    }
}

// M_CURRENT below M_HIGHEST marks the slot after it as the one to overwrite; when they are equal
// the item goes on the end.
bool crit_add(const CritItem& item) {
    return globals().M_HIGHEST == globals().M_CURRENT ? crit_append(item) : crit_fill_slot(item);
}

bool crit_append(const CritItem& item) {
    Globals& g = globals();
    if (g.M_HIGHEST >= M_AMAX) return false;
    g.M_HIGHEST = g.M_CURRENT = g.M_HIGHEST + 1;
    // Stored before DOIT, which reads the item back from the globals. Earlier items are
    // unaffected, so no REDO is needed.
    g.item(g.M_HIGHEST) = item;
    g.M_SENTENCE += DOIT(g.M_HIGHEST);
    g.M_PARENS += parens_of(item.kind);
    return true;
}

bool crit_fill_slot(const CritItem& item) {
    Globals& g = globals();
    if (g.M_CURRENT >= g.M_HIGHEST) return false;
    ++g.M_CURRENT;
    g.item(g.M_CURRENT) = item;
    // A changed phrase shifts the positions of the items after it, hence the full rebuild.
    // M_CURRENT then goes to the end, so the next crit_add appends.
    REDO();
    g.M_CURRENT = g.M_HIGHEST;
    return true;
}

bool crit_delete(int p) {
    Globals& g = globals();
    if (p < 1 || p > g.M_HIGHEST) return false;
    // Runs upwards so that each item is read before it is overwritten: deleting 2 of 5 moves 3 to
    // 2, 4 to 3, then 5 to 4.
    for (int i = p; i < g.M_HIGHEST; ++i) move_item(i, i + 1);
    --g.M_HIGHEST;
    if (g.M_CURRENT > 0) --g.M_CURRENT;
    // The item that moved into first place may bring a connector, but nothing stands before it to
    // connect to.
    if (p == 1) g.WORD4(1) = 0;
    REDO();
    return true;
}

bool crit_insert(int p, int k) {
    Globals& g = globals();
    if (g.M_HIGHEST >= M_AMAX || p < 1 || p > g.M_HIGHEST + 1) return false;
    // Runs downwards, or the first move would overwrite the next item to be moved. With p just
    // past the end nothing moves.
    for (int i = g.M_HIGHEST; i >= p; --i) move_item(i + 1, i);
    g.item(p) = CritItem{k, 0, rt::Value(0), 0};
    g.POS1[size_t(p)] = g.POS2[size_t(p)] = 0;
    ++g.M_HIGHEST;
    g.M_CURRENT = g.M_HIGHEST;
    // The connector belongs before the bracket, so the new "(" takes it over from the item it now
    // precedes. M_HIGHEST is already raised, so p below it means that such an item exists.
    if (k == kind::LPAREN && p < g.M_HIGHEST && g.WORD4(p + 1) > 0) {
        g.WORD4(p) = g.WORD4(p + 1);
        g.WORD4(p + 1) = 0;
    }
    REDO();
    return true;
}

void crit_set_connector(int p, int connector) {
    Globals& g = globals();
    if (p < 1 || p > g.M_HIGHEST) return;
    // A value outside 1 to 4 removes the connector from the text, as DOIT then writes none.
    g.WORD4(p) = connector;
    REDO();
}

void crit_clear() {
    Globals& g = globals();
    // The items keep their old contents, but with M_HIGHEST at 0 REDO no longer reads them and
    // crit_append overwrites them.
    g.M_CURRENT = g.M_HIGHEST = 0;
    g.M_FILT.clear();
    g.M_SENTENCE.clear();
    g.M_PARENS = 0;
}

// There is a single saved copy: a second backup replaces the first, while a restore leaves it in
// place.
void crit_backup() { subset_state().saved_criterion = criterion(); }

void crit_restore() { criterion() = subset_state().saved_criterion; }

}  // namespace plavik
