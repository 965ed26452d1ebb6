// The selection criterion: an ordered list of up to 50 items (WORD1..WORD4
// name the parts of each) held in the global state with POS1, POS2, the
// counters M_HIGHEST, M_CURRENT and M_PARENS, and its two renderings, the
// sentence M_SENTENCE and the filter expression M_FILT.
//
// Every change to the list goes through the operations below; each leaves
// the renderings, POS1, POS2 and M_PARENS exactly as REDO would build them.
// The list operations touch nothing but the global state (no screen, no
// table); the validity test, the apply step and FILT_OUT at the end reach
// the jobs table and the screen.
#pragma once
#include <string>

#include "base/globals.h"
#include "platform/expr/expr.h"

namespace plavik {

// Item kinds (WORD1). 15 is the entry screen's Quit and is never stored.
namespace kind {
constexpr int EMPTY = 0;     // an empty slot, left by the editor's insert
constexpr int MARKED = 1;    // M
constexpr int MGMT = 2;      // S
constexpr int GRADE1 = 3;    // L
constexpr int GRADE2 = 4;    // H
constexpr int NO_JOBS = 5;   // J
constexpr int DATE1 = 6;     // O
constexpr int DATE2 = 7;     // C
constexpr int TITLE = 8;     // T
constexpr int AREA = 9;      // G
constexpr int AGENCY = 10;   // W
constexpr int ANNOUNCE = 11; // A
constexpr int CONTACT = 12;  // N
constexpr int PHONE = 13;    // P
constexpr int REMARKS = 14;  // R
constexpr int QUIT = 15;
constexpr int LPAREN = 16;
constexpr int RPAREN = 17;
}  // namespace kind

// One item of the list: CritItem, with the global state (base/globals.h).

// A date of a condition whose year lies before 1990 is an offset in days
// from the day the filter is evaluated: year - 1940.
bool crit_date_relative(const rt::Date& d);
rt::Date crit_relative_date(int offset);   // 1 January of year 1940 + offset
// A date as the value fields show it: mm/dd/yyyy.
std::string crit_date_field(const rt::Date& d);
// The date a value field's text names: mm/dd/yyyy, or mm/dd/yy with the
// two-digit year in the window of YEAR_PIVOT. Blank for any other text.
rt::Date crit_typed_date(const std::string& text);

// --- the renderings -------------------------------------------------------
// Operator word k = WORD2(i) for the sentence; sets M_BOOLEAN to symbol k.
std::string OPTS(int i, const std::string& w1, const std::string& s1, const std::string& w2,
                 const std::string& s2, const std::string& w3 = "", const std::string& s3 = "");
// Item i's phrase (with its connector words), returned for the caller to
// append to M_SENTENCE; appends its piece to M_FILT and sets POS1[i], POS2[i].
// Called for i = 1, 2, ... in order.
std::string DOIT(int i);
// Rebuilds M_SENTENCE, M_FILT, POS1, POS2 and M_PARENS from items 1..M_HIGHEST.
void REDO();

// --- changing the list ----------------------------------------------------
// Adds the item the entry screen has completed: appended after M_HIGHEST
// when nothing is pending (crit_append), else into the empty slot at
// M_CURRENT + 1 (crit_fill_slot). False, and nothing changed, when full.
bool crit_add(const CritItem& item);
// Appends at M_HIGHEST + 1 with DOIT; M_HIGHEST and M_CURRENT become that.
bool crit_append(const CritItem& item);
// Fills the empty slot at M_CURRENT + 1, rebuilds, and M_CURRENT := M_HIGHEST.
bool crit_fill_slot(const CritItem& item);
// Deletes item p (later items move up one place); M_HIGHEST and M_CURRENT go
// down by one; the new first item loses its connector. False for a p outside
// 1..M_HIGHEST.
bool crit_delete(int p);
// Opens a place before item p (1..M_HIGHEST + 1) holding a new item of the
// kind (EMPTY, LPAREN or RPAREN) with no operator, value or connector;
// M_HIGHEST goes up by one and M_CURRENT := M_HIGHEST. A new "(" takes over
// the connector of the item after it. False when the list is full.
bool crit_insert(int p, int k);
// Sets item p's connector (0 clears it) and rebuilds.
void crit_set_connector(int p, int connector);
// The empty list: no items, renderings empty.
void crit_clear();
// The copy kept while an edit runs (ZORD1.., Z_SENTENCE, ...), and back.
void crit_backup();
void crit_restore();

// --- against the jobs table -----------------------------------------------
// Validity test of a filter text against the current record of a scope:
// it must be a logical expression.
bool crit_valid(const std::string& filt, const rt::ExprScope& scope);
// The same for M_FILT against the jobs table (work area 1).
bool criterion_valid();
// Applies M_FILT to the jobs table: sets the filter (none when empty),
// numbers the matching jobs 1..M_SELECTED in ORDER, leaves the first match
// current and reports the count through MSG. Numbers past 9,999 do not fit
// ORDER: those jobs get 0 there, and M_SELECTED still counts them all.
void apply_criterion();
// Silent form of the same steps (no message); returns M_SELECTED.
long apply_criterion_quiet();

// How every screen shows the criterion: "Find all the jobs where " +
// M_SENTENCE + ".".
std::string display_sentence();
// The tail of the display sentence on rows 0 to 3.
void FILT_OUT();

}  // namespace plavik
