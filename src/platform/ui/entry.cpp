// Entry fields and READ: each field is edited in a buffer of its picture's
// width, shown in the enhanced colour, and written back to its variable when
// it is left; range and validity checks keep the cursor in a field.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <optional>

#include "platform/overlay/held_region.h"
#include "platform/core/text.h"
#include "platform/term/keys.h"
#include "platform/ui/picture.h"
#include "platform/ui/picture_parse.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/entry.h"

namespace rt {

// Entry fields placed and not yet read, each with the enhanced colour in
// force when it was placed; and whether the last READ changed a value.
struct PendingFields {
    // The colour is kept beside the Get because Field's constructor takes the enhanced colour of
    // the moment it is built, which for a READ is later than the placing; read() puts this one
    // back.
    struct Placed {
        Get g;
        Attr attr;
    };
    // A deque, because get() hands out a reference to the last element: placing more fields at the
    // back leaves earlier references valid, where a vector could move its elements.
    std::deque<Placed> placed;
    bool updated = false;
};

namespace {

constexpr int SCORE_ROW = 0;
constexpr int SCORE_COL = 60;
using K::CTRL_LEFT, K::CTRL_RIGHT, K::CTRL_HOME, K::SHIFT_TAB;

using Placed = PendingFields::Placed;

std::deque<Placed>& pending() { return runtime().fields.get().placed; }
bool& g_updated() { return runtime().fields.get().updated; }

void beep() { tone(100, 1); }
// Codes 128 to 255 count as text, so the upper half of the code page can be typed into a field.
bool printable(int code) { return code >= 32 && code <= 255 && code != 127; }

// --- row 0 while a READ runs ----------------------------------------------

// A message on row 0 ("Invalid date", "Range: 1 - 12"), taken away again
// when the next key comes.
class ScoreMessage {
public:
    // The earlier message is put back before the new region is held; otherwise the old message
    // would be saved as the background. The text starts at column 60, or further left when it
    // would not fit: on 80 columns, 25 characters start at 55.
    void show(const std::string& text) {
        saved_.put_back();
        if (!runtime().set.scoreboard) return;
        const int col = std::max(0, std::min(SCORE_COL, COLS - int(text.size())));
        saved_.hold(SCORE_ROW, col, SCORE_ROW, std::min(COLS - 1, col + int(text.size()) - 1));
        runtime().screen.say(SCORE_ROW, col, text);
    }
    void clear() { saved_.put_back(); }

private:
    HeldRegion saved_;
};

// "Ins" on row 0 while insert mode is on and the scoreboard shows.
class InsIndicator {
public:
    // Called before every key wait. The held() test keeps a second call from saving "Ins" itself
    // as the background.
    void update() {
        const bool want = runtime().set.scoreboard && runtime().set.insert;
        if (want && !saved_.held()) {
            saved_.hold(SCORE_ROW, SCORE_COL, SCORE_ROW, SCORE_COL + 2);
            runtime().screen.say(SCORE_ROW, SCORE_COL, "Ins");
        } else if (!want) {
            saved_.put_back();
        }
    }
    ~InsIndicator() { saved_.put_back(); }

private:
    HeldRegion saved_;
};

// --- one field ------------------------------------------------------------

enum class Kind { Text, Number, Logical, Date };

// Position classes of the edit buffer.
enum Slot : char {
    // NUMBER and DIGIT both come from a '9' but differ in what accept() lets in. A LITERAL
    // position is stepped over by the cursor and keeps its character when the field is blanked.
    ANY = 'X', UPPER = '!', DIGIT = '9', ALPHA = 'A', ALNUM = 'N', NUMBER = 'n', YESNO = 'Y', TRUEFALSE = 'L',
    LITERAL = '-'
};

// mask and buf have the same length, and pos indexes both. off is the buffer position shown in the
// field's first column. type_out means the last position has been filled: the cursor counts as
// standing after it, though pos still points at it.
struct Field {
    Get g;
    Kind kind = Kind::Text;
    Attr attr = 0x70;
    bool upper = false;
    int window = 0;          // columns shown; the buffer scrolls through them
    int dec = 0;             // decimals of a number
    std::string mask;        // one Slot per buffer position
    std::string buf;
    int pos = 0, off = 0;
    bool changed = false, clear_on_type = false, type_out = false;
    bool replace_rest = false;   // the next character typed blanks the field from the cursor on

    // The type of the variable, not the picture, decides the kind. A text without a template gets
    // one position per character of its present value, so an empty string gives an empty mask,
    // which type() has to refuse.
    explicit Field(const Get& get) : g(get) {
        const Picture p = parse_picture(g.picture);
        upper = p.upper;
        if (std::holds_alternative<std::string*>(g.var)) {
            kind = Kind::Text;
            if (!p.tpl.empty()) {
                for (char c : p.tpl) mask += text_slot(c);
            } else {
                mask.assign(std::get<std::string*>(g.var)->size(), upper ? UPPER : ANY);
            }
        } else if (std::holds_alternative<double*>(g.var)) {
            kind = Kind::Number;
            std::string tpl = p.tpl;
            if (tpl.empty()) {
                // Without a template the present value decides about decimals: 12 gives ten
                // digits, 12.5 gives ten digits, a point and two decimals.
                const double n = *std::get<double*>(g.var);
                tpl = std::floor(n) == n ? std::string(10, '9') : std::string(10, '9') + ".99";
            }
            // For "999.99" the point is at index 3, the mask becomes "nnn-nn" and dec ends at 2.
            const size_t dot = tpl.find('.');
            for (size_t i = 0; i < tpl.size(); ++i) {
                const char c = tpl[i];
                mask += (c == '9' || c == '#') ? NUMBER : LITERAL;
                if (dot != std::string::npos && i > dot && (c == '9' || c == '#')) ++dec;
            }
        } else if (std::holds_alternative<bool*>(g.var)) {
            kind = Kind::Logical;
            const bool yn = !p.tpl.empty() && (p.tpl[0] == 'Y' || p.tpl[0] == 'y');
            mask = std::string(1, yn ? YESNO : TRUEFALSE);
        } else {
            kind = Kind::Date;
            mask = "99-99-99";
            for (char& c : mask) c = c == '9' ? DIGIT : LITERAL;
        }
        // A scroll width counts when it is narrower than the mask; otherwise the whole buffer is
        // visible and off stays 0.
        window = (p.scroll > 0 && p.scroll < int(mask.size())) ? p.scroll : int(mask.size());
        attr = runtime().screen.colors().enhanced;
        load();
    }

    static char text_slot(char c) {
        switch (c) {
            case '9': case '#': return DIGIT;
            case 'A': case 'a': return ALPHA;
            case 'N': case 'n': return ALNUM;
            case '!': return UPPER;
            case 'Y': case 'y': return YESNO;
            case 'L': case 'l': return TRUEFALSE;
            case 'X': case 'x': return ANY;
            default: return LITERAL;
        }
    }

    // The buffer from the variable, as the field shows it.
    void load() {
        // Called at construction, on entering the field, after a store that changed something and
        // on Esc, so the buffer follows whatever the variable holds by then.
        std::string shown;
        switch (kind) {
            case Kind::Text: {
                const std::string& v = *std::get<std::string*>(g.var);
                const Picture p = parse_picture(g.picture);
                shown = p.tpl.empty() ? v : transform(Value(v), p.tpl);
                if (upper) shown = rt::upper(shown);
                break;
            }
            case Kind::Number: {
                // The template is rebuilt from the mask, since a number's picture may have been
                // empty: "nnn-nn" gives "999.99".
                std::string tpl;
                for (char m : mask) tpl += m == NUMBER ? '9' : '.';
                shown = transform(Value(*std::get<double*>(g.var)), tpl);
                break;
            }
            case Kind::Logical:
                shown = transform(Value(*std::get<bool*>(g.var)), mask[0] == YESNO ? "Y" : "");
                break;
            case Kind::Date:
                shown = std::get<Date*>(g.var)->mdy();
                break;
        }
        // Restores the rule that buf is as long as mask, whatever length the formatted value had:
        // short ones are padded with blanks, long ones cut.
        shown.resize(mask.size(), ' ');
        buf = shown;
        // Separators of numbers and dates are set by force, because store() hands the buffer with
        // them to strtod or ctod. A text's literals are left as transform() wrote them.
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == LITERAL && kind != Kind::Text) buf[i] = kind == Kind::Date ? '/' : '.';
    }

    // Out-of-range positions answer false, so callers may ask about pos - 1 or one past the end
    // without a check of their own.
    bool editable(int i) const { return i >= 0 && i < int(mask.size()) && mask[size_t(i)] != LITERAL; }
    int first() const {
        for (int i = 0; i < int(mask.size()); ++i)
            if (editable(i)) return i;
        return 0;
    }
    int last() const {
        for (int i = int(mask.size()) - 1; i >= 0; --i)
            if (editable(i)) return i;
        return 0;
    }
    // The -1 at the end matters to type(), which takes it as the sign that the field is full.
    int next_from(int i) const {
        for (int k = i + 1; k < int(mask.size()); ++k)
            if (editable(k)) return k;
        return -1;
    }
    int prev_from(int i) const {
        for (int k = i - 1; k >= 0; --k)
            if (editable(k)) return k;
        return -1;
    }

    // Scrolls by the least that brings pos into the window: with 10 columns, off 0 and pos 12, off
    // becomes 3 and the cursor stands in the tenth column. The clamp also brings off back to 0 for
    // an empty field, whose window is 0.
    void draw() {
        Screen& s = runtime().screen;
        if (pos < off) off = pos;
        if (pos >= off + window) off = pos - window + 1;
        off = std::clamp(off, 0, std::max(0, int(buf.size()) - window));
        s.say(g.row, g.col, buf.substr(size_t(off), size_t(window)), attr);
        s.set_cursor(g.row, g.col + std::min(pos - off, std::max(window - 1, 0)));
    }

    // The character typed at a position, as the field keeps it; nullopt when refused.
    std::optional<char> accept(char c) const {
        // The character functions need a non-negative value, and char may be signed. Capitals are
        // made for ASCII alone where the code tests u < 128, so code page bytes pass unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (mask[size_t(pos)]) {
            case DIGIT:
                if (std::isdigit(u) || c == ' ') return c;
                if (kind == Kind::Text && (c == '-' || c == '+' || c == '.')) return c;
                return std::nullopt;
            case NUMBER:
                // A sign is taken at any position; the point never gets here, as type() sends it
                // to decimal_point().
                if (std::isdigit(u) || c == ' ' || c == '-' || c == '+') return c;
                return std::nullopt;
            case ALPHA:
                if (std::isalpha(u) || c == ' ') return upper ? char(std::toupper(u)) : c;
                return std::nullopt;
            case ALNUM:
                if (std::isalnum(u) || c == ' ') return upper ? char(std::toupper(u)) : c;
                return std::nullopt;
            case UPPER:
                return u < 128 ? char(std::toupper(u)) : c;
            case YESNO:
            case TRUEFALSE: {
                const char up = char(std::toupper(u));
                const bool yn = mask[size_t(pos)] == YESNO;
                // Either pair of letters may be typed and the field's own is kept: 't' in a Y/N
                // field becomes 'Y'.
                if (up == 'Y' || up == 'T') return yn ? 'Y' : 'T';
                if (up == 'N' || up == 'F') return yn ? 'N' : 'F';
                return std::nullopt;
            }
            default:
                return (upper && u < 128) ? char(std::toupper(u)) : c;
        }
    }

    // End of the editable run that starts at or before pos (text shifting stays inside it).
    int run_end(int i) const {
        // In a number masked "nnn-nn" the run from 0 ends at 2, so inserting or deleting before
        // the point leaves the decimals in place.
        int e = i;
        while (editable(e + 1)) ++e;
        return e;
    }

    // All refusals come before the first change to the buffer, so a character that only beeps
    // neither blanks the field nor uses up clear_on_type or replace_rest.
    void type(char c) {
        if (mask.empty()) return beep();
        // With confirm on, a full field waits for a key that leaves it or moves back. A logical
        // field has one position, which may still be typed over.
        if (type_out && runtime().set.confirm && kind != Kind::Logical) return beep();
        if (kind == Kind::Number && c == '.') return decimal_point();
        if (kind == Kind::Date && c == '/') {
            if (!editable(pos - 1) && pos > 0) return;   // just stepped over a slash
            return beep();
        }
        if (type_out) pos = last();
        const std::optional<char> ch = accept(c);
        // The list is compared with the character as accept() returned it, so for a field that
        // makes capitals it has to hold capitals.
        if (!ch || (!g.only.empty() && g.only.find(*ch) == std::string::npos)) return beep();
        // The first digit typed into a number just entered replaces the old value: with 42 shown,
        // typing 7 leaves 7 alone.
        if (clear_on_type && pos == first()) {
            for (size_t i = 0; i < buf.size(); ++i)
                if (editable(int(i))) buf[i] = ' ';
        }
        clear_on_type = false;
        if (replace_rest) {
            for (int k = pos; k < int(buf.size()); ++k)
                if (editable(k)) buf[size_t(k)] = ' ';
            replace_rest = false;
        }
        const bool insert = runtime().set.insert && (kind == Kind::Text || kind == Kind::Number);
        if (insert) {   // the rest moves right; a character at the end of a full field falls off
            // Runs from the right end down, so each character is copied before it is overwritten:
            // 'X' typed at the start of "ABC " gives "XABC".
            for (int k = run_end(pos); k > pos; --k) buf[size_t(k)] = buf[size_t(k - 1)];
        }
        buf[size_t(pos)] = *ch;
        changed = true;
        const int n = next_from(pos);
        if (n < 0) type_out = true;
        else pos = n;
    }

    // Pushes the whole part against the point and goes on with the decimals: in "nnn-nn", "12 "
    // becomes " 12" and pos becomes 4. Typed as the first key it keeps the old digits, since
    // clear_on_type goes off without blanking.
    void decimal_point() {
        const size_t dot = mask.find(LITERAL);
        if (dec == 0 || dot == std::string::npos) return beep();
        std::string digits;
        for (size_t i = 0; i < dot; ++i)
            if (buf[i] != ' ') digits += buf[i];
        if (digits.size() > dot) return beep();
        std::string head = std::string(dot - digits.size(), ' ') + digits;
        for (size_t i = 0; i < dot; ++i) buf[i] = head[i];
        pos = int(dot) + 1;
        changed = true;
        clear_on_type = false;
    }

    void backspace() {
        if (type_out) {   // the cursor stands after the last character: that one goes
            type_out = false;
            return remove_at(pos);
        }
        // prev_from() jumps over separators: from position 3 of a date it is the digit at 1 that
        // goes, not the slash at 2.
        const int k = prev_from(pos);
        if (k < 0) return;
        pos = k;
        remove_at(k);
    }

    // Text and numbers close the gap within their run. A date's digit is blanked in place, so the
    // others keep their meaning as month, day or year; a logical field keeps its letter.
    void remove_at(int at) {
        if (!editable(at)) return;
        if (kind == Kind::Date || kind == Kind::Logical) {
            if (kind == Kind::Date) buf[size_t(at)] = ' ';
        } else {
            const int e = run_end(at);
            for (int k = at; k < e; ++k) buf[size_t(k)] = buf[size_t(k + 1)];
            buf[size_t(e)] = ' ';
        }
        changed = true;
    }

    void clear_to_end() {
        if (kind == Kind::Logical) return;
        for (int k = pos; k < int(buf.size()); ++k)
            if (editable(k)) buf[size_t(k)] = ' ';
        changed = true;
    }

    // Goes to the position after the last character: "AB   " gives 2. A full field gives its last
    // position, a blank one its first. The search also stops at a literal, so the date "12/  /  "
    // gives 6, just after the second slash.
    void end_key() {
        int e = last();
        while (e > first() && buf[size_t(e)] == ' ' && editable(e)) --e;
        if (buf[size_t(e)] != ' ') {
            const int n = next_from(e);
            e = n < 0 ? e : n;
        }
        pos = e;
    }

    // Skips blanks to the left, then the word before them: in "AB CD" position 4 leads to 3, and 3
    // leads to 0.
    void word_left() {
        int p = pos;
        while (p > 0 && buf[size_t(p - 1)] == ' ') --p;
        while (p > 0 && buf[size_t(p - 1)] != ' ') --p;
        pos = editable(p) ? p : first();
    }

    void word_right() {
        int p = pos;
        const int n = int(buf.size());
        while (p < n && buf[size_t(p)] != ' ') ++p;
        while (p < n && buf[size_t(p)] == ' ') ++p;
        // No word follows, so the cursor stays where it is instead of going into the trailing
        // blanks.
        if (p >= n) return;
        pos = editable(p) ? p : pos;
    }

    // Writes the buffer to the variable. False (with the reason on row 0)
    // when the text is not a date.
    bool store(ScoreMessage& msg) {
        if (kind == Kind::Text) {
            // The text as the field shows it ("@!" in capitals), typed over or not.
            // A template shorter than the value edits its front; the rest stays.
            std::string& v = *std::get<std::string*>(g.var);
            // With "ABCDEF" and a template of three positions, the buffer replaces "ABC" and "DEF"
            // is kept. A template longer than the value makes the variable as long as the
            // template.
            const std::string nv = buf.size() < v.size() ? buf + v.substr(buf.size()) : buf;
            if (v != nv) g_updated() = true;
            v = nv;
            changed = false;
            return true;
        }
        // An untouched field must not write back what it shows: 1.234 under "9.99" is shown with
        // two decimals, and storing that would lose the third.
        if (!changed) return true;
        switch (kind) {
            case Kind::Text:
                break;
            case Kind::Number: {
                // Blanks are dropped wherever they stand, so "1 2.50" is read as 12.50. An empty
                // field, or a sign alone, gives 0.
                std::string digits;
                for (char c : buf)
                    if (c != ' ') digits += c;
                const double n = digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
                double& v = *std::get<double*>(g.var);
                if (v != n) g_updated() = true;
                v = n;
                break;
            }
            case Kind::Logical: {
                const bool b = buf[0] == 'Y' || buf[0] == 'T';
                bool& v = *std::get<bool*>(g.var);
                if (v != b) g_updated() = true;
                v = b;
                break;
            }
            case Kind::Date: {
                // An all-blank date is allowed and stores an empty Date. This has to be told apart
                // first, because an empty result from ctod() is also how an invalid date shows
                // itself.
                bool blank = true;
                for (size_t i = 0; i < buf.size(); ++i)
                    if (editable(int(i)) && buf[i] != ' ') blank = false;
                const Date d = blank ? Date() : ctod(buf);
                if (!blank && d.blank()) {
                    msg.show("Invalid date");
                    // changed stays set, so the next attempt to leave tests the date again.
                    return false;
                }
                Date& v = *std::get<Date*>(g.var);
                if (v != d) g_updated() = true;
                v = d;
                break;
            }
        }
        changed = false;
        // Shows the stored value in the picture's own layout in place of the characters as typed.
        load();
        return true;
    }

    // The range and validity checks; false keeps the cursor in the field.
    bool checks(ScoreMessage& msg) {
        // Runs after store(), so both the range and g.check judge the new value in the variable. A
        // refused value stays there until it is typed again or Esc restores the old one.
        if (g.has_range && kind == Kind::Number) {
            const double v = *std::get<double*>(g.var);
            if (v < g.lo || v > g.hi) {
                msg.show("Range: " + ltrim(transform(Value(g.lo), "")) + " - " + ltrim(transform(Value(g.hi), "")));
                return false;
            }
        }
        return !g.check || g.check();
    }
};

// How a field was left.
enum class Move { Next, Prev, Top, End, Escape };

// key ends up as the result of read() when this move ends the READ.
struct Leave {
    Move move;
    int key;
};

Leave edit(Field& f, ScoreMessage& msg, InsIndicator& ins) {
    const Get& g = f.g;
    // The value when the field was entered: Esc puts it back.
    const std::variant<std::string, double, bool, Date> original = std::visit(
        [](auto* p) -> std::variant<std::string, double, bool, Date> { return *p; }, g.var);
    // Loaded again, since the variable may have changed after the Field was built, for instance
    // through the check of another field.
    f.load();
    f.pos = f.first();
    f.off = 0;
    f.changed = false;
    f.type_out = false;
    f.clear_on_type = f.kind == Kind::Number;
    f.replace_rest = g.replace;

    // Storing comes before checking, and an empty result means the cursor stays. type_out is
    // cleared between the two: left set, it would make a refused field under confirm beep at the
    // next character.
    auto try_leave = [&](Move m, int key) -> std::optional<Leave> {
        if (!f.store(msg)) return std::nullopt;
        f.type_out = false;
        if (!f.checks(msg)) {
            if (f.kind == Kind::Number) {   // the refused number is typed again from the start
                f.pos = f.first();
                f.clear_on_type = true;
            }
            return std::nullopt;
        }
        // A scrolled field is drawn from its beginning once more before the cursor goes elsewhere.
        f.off = 0;
        f.pos = f.first();
        f.draw();
        return Leave{m, key};
    };

    for (;;) {
        ins.update();
        f.draw();
        const int key = wait_key();
        // The message goes before the key is acted on, so its saved cells are back on row 0 before
        // the Ins indicator changes there.
        msg.clear();
        if (printable(key)) {
            f.type(char(key));
            // Filling the last position leaves the field by itself, unless confirm asks for a key.
            if (f.type_out && !runtime().set.confirm) {
                if (auto l = try_leave(Move::Next, key)) return *l;
            }
            continue;
        }
        // A cursor or editing key means the old number is to be edited, so the next digit no
        // longer wipes it. Ins merely switches the mode.
        if (key != K::INS) f.clear_on_type = false;
        std::optional<Leave> l;
        switch (key) {
            case K::ENTER: l = try_leave(Move::Next, key); break;
            case K::DOWN:
            case K::TAB: l = try_leave(Move::Next, key); break;
            case K::UP:
            case SHIFT_TAB: l = try_leave(Move::Prev, key); break;
            case CTRL_HOME: l = try_leave(Move::Top, key); break;
            case K::PGUP:
            case K::PGDN:
            case K::CTRL_W: l = try_leave(Move::End, key); break;
            case K::ESC: {
                // original was copied from the same variant, so it holds the type asked for. Just
                // this field is restored; those left earlier keep their new values.
                std::visit([&](auto* p) { *p = std::get<std::remove_reference_t<decltype(*p)>>(original); }, g.var);
                f.load();
                f.pos = f.first();
                f.off = 0;
                f.draw();
                return Leave{Move::Escape, key};
            }
            case K::LEFT: {
                // From behind the last character the first step left lands on that character,
                // where pos already is.
                if (f.type_out) f.type_out = false;
                else if (int p = f.prev_from(f.pos); p >= 0) f.pos = p;
                break;
            }
            case K::RIGHT: {
                if (int p = f.next_from(f.pos); p >= 0) f.pos = p;
                break;
            }
            case K::HOME: f.type_out = false; f.pos = f.first(); break;
            case K::END: f.type_out = false; f.end_key(); break;
            case CTRL_LEFT: f.type_out = false; f.word_left(); break;
            case CTRL_RIGHT: f.word_right(); break;
            // Deleting ends replace_rest, while moving the cursor keeps it: the next character
            // then blanks from the new position on.
            case K::BS: f.replace_rest = false; f.backspace(); break;
            case K::DEL: f.replace_rest = false; f.type_out = false; f.remove_at(f.pos); break;
            case K::CTRL_Y: f.replace_rest = false; f.type_out = false; f.clear_to_end(); break;
            // The mode belongs to the runtime, not the field, and so carries over to the next
            // field and the next READ.
            case K::INS: runtime().set.insert = !runtime().set.insert; break;
            default: break;
        }
        if (l) return *l;
    }
}

}  // namespace

namespace {

// The Field built here serves to show the value at once; read() builds its own. The caller
// completes the Get through the returned reference, which ends with the READ or clear_gets(). The
// variable is held by address and must live until the READ is over.
template <class T>
Get& place(int row, int col, T& var, const std::string& picture) {
    Placed p;
    p.g.row = row;
    p.g.col = col;
    p.g.var = &var;
    p.g.picture = picture;
    p.attr = runtime().screen.colors().enhanced;
    Field(p.g).draw();
    pending().push_back(std::move(p));
    return pending().back().g;
}

}  // namespace

Get& get(int row, int col, std::string& var, const std::string& picture) { return place(row, col, var, picture); }
Get& get(int row, int col, double& var, const std::string& picture) { return place(row, col, var, picture); }
Get& get(int row, int col, bool& var, const std::string& picture) { return place(row, col, var, picture); }
Get& get(int row, int col, Date& var, const std::string& picture) { return place(row, col, var, picture); }

int read() {
    // Taken out at once: a hot key running inside the READ may place and
    // read fields of its own.
    std::deque<Placed> placed = std::move(pending());
    // A moved-from deque is valid but its content is not specified, so it is emptied explicitly.
    pending().clear();
    // Reset before the test for no fields, so a READ with nothing to edit also leaves updated()
    // false.
    g_updated() = false;
    if (placed.empty()) return 0;

    std::vector<Field> fields;
    fields.reserve(placed.size());
    for (const Placed& p : placed) {
        fields.emplace_back(p.g);
        // Replaces the colour the constructor has just taken from the present settings.
        fields.back().attr = p.attr;
    }

    // ins is destroyed before msg, so the returns below clear the message first: the two regions
    // can overlap on row 0 and must be put back in the reverse order.
    ScoreMessage msg;
    InsIndicator ins;
    size_t i = 0;
    for (;;) {
        const Leave l = edit(fields[i], msg, ins);
        switch (l.move) {
            case Move::Escape:
            case Move::End:
                msg.clear();
                return l.key;
            case Move::Next:
                // Going on from the last field ends the READ, and the key tells the caller how.
                if (i + 1 >= fields.size()) {
                    msg.clear();
                    return l.key;
                }
                ++i;
                break;
            case Move::Prev:
                // On the first field this stays put: edit() starts again on the same field with
                // its stored value.
                if (i > 0) --i;
                break;
            case Move::Top:
                i = 0;
                break;
        }
    }
}

// Drops fields still waiting. A READ already running is not affected, as it took its fields out at
// the start.
void clear_gets() { pending().clear(); }

bool updated() { return g_updated(); }

}  // namespace rt
