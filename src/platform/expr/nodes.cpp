// The evaluation tree's nodes: fields, constants, operators and functions.
#include "platform/expr/nodes.h"
#include "platform/core/text.h"

#include <cmath>
#include <cstring>

#include "platform/expr/expr.h"
#include "platform/io/files.h"

namespace rt::expr {

// Asks the scope on the first call and hands out the kept copy afterwards, so two uses of today in
// one expression agree even when midnight passes between them.
Date Ctx::today() {
    if (!have_today) {
        today_date = scope.today();
        have_today = true;
    }
    return today_date;
}

namespace {

// Constant parts are folded at compile time; they never reach the scope.
class NoScope : public ExprScope {
public:
    // Folding evaluates only nodes whose constant() is true, and those ignore their Ctx, so none
    // of these answers is ever read.
    int field_index(const std::string&, char&) const override { return -1; }
    Value field_value(int) const override { return Value(); }
    Date today() const override { return Date(); }
};

// --- constants -------------------------------------------------------------

class NumberConst : public Node {
public:
    explicit NumberConst(double v) : Node('N', true), v_(v) {}
    double n(Ctx&) const override { return v_; }
private:
    double v_;
};

class TextConst : public Node {
public:
    explicit TextConst(std::string v) : Node('C', true), v_(std::move(v)) {}
    // The view points into v_, which does not change after construction, so it stays valid as long
    // as the node itself. TextPair counts on this when it skips its copy.
    std::string_view c(Ctx&) const override { return v_; }
private:
    std::string v_;
};

class DateConst : public Node {
public:
    explicit DateConst(Date v) : Node('D', true), v_(v) {}
    Date d(Ctx&) const override { return v_; }
private:
    Date v_;
};

// --- fields and today ------------------------------------------------------

class Field : public Node {
public:
    // The type M ends here: the parser's checks, compare() and Empty see a memo as C and need no
    // case for it.
    Field(int index, char type) : Node(type == 'M' ? 'C' : type), index_(index) {}
    bool l(Ctx& x) const override { return x.scope.field_value(index_).logical(); }
    double n(Ctx& x) const override { return x.scope.field_value(index_).number(); }
    Date d(Ctx& x) const override { return x.scope.field_value(index_).date(); }
    // A view straight from the scope spares building a Value. When the scope has none to give, the
    // Value is parked in hold_, so that what the returned view refers to outlives this call; the
    // next evaluation overwrites it.
    std::string_view c(Ctx& x) const override {
        std::string_view v;
        if (x.scope.field_text(index_, v)) return v;
        hold_ = x.scope.field_value(index_);
        return hold_.text();
    }
private:
    int index_;
    mutable Value hold_;
};

class Today : public Node {
public:
    Today() : Node('D') {}
    Date d(Ctx& x) const override { return x.today(); }
};

// --- arithmetic ------------------------------------------------------------

// Whole days of a number: the fraction is dropped; values beyond any calendar
// are clamped so that the sum cannot overflow (the date then turns blank).
long whole_days(double v) {
    // Only NaN differs from itself. It has to be caught first, because it would pass both range
    // tests below and converting it to an integer is undefined.
    if (!(v == v)) return 0;
    if (v > 1e8) return 100000000;
    if (v < -1e8) return -100000000;
    // Truncation goes towards zero: 2.9 counts as 2 days and -2.9 as -2.
    return static_cast<long>(std::trunc(v));
}

// Adds signed day counts to a base date. A blank base stays blank and its terms are not evaluated.
// A base with day number 1000 and the terms +5.7 and -2 gives 1000 + 5 - 2 = 1003.
class DateShift : public Node {
public:
    DateShift(NodeP base, std::vector<std::pair<int, NodeP>> terms)
        : Node('D'), base_(std::move(base)), terms_(std::move(terms)) {}
    Date d(Ctx& x) const override {
        const Date b = base_->d(x);
        if (b.blank()) return b;
        long days = b.days();
        for (const auto& [sign, t] : terms_) days += sign * whole_days(t->n(x));
        // Only the final sum is checked, so a term may take it below 1 and a later one bring it
        // back. The upper bound also keeps the cast to int32_t lossless.
        if (days < 1 || days > 100000000) return Date();
        return Date::from_days(static_cast<int32_t>(days));
    }
private:
    NodeP base_;
    std::vector<std::pair<int, NodeP>> terms_;
};

// Joins its parts in order. Each part's view is copied into buf_ before the next part is
// evaluated, since that evaluation may call the scope and end the earlier view.
class Concat : public Node {
public:
    explicit Concat(std::vector<NodeP> parts) : Node('C'), parts_(std::move(parts)) {}
    std::string_view c(Ctx& x) const override {
        buf_.clear();
        for (const auto& p : parts_) {
            const std::string_view v = p->c(x);
            buf_.append(v.data(), v.size());
        }
        return buf_;
    }
private:
    std::vector<NodeP> parts_;
    mutable std::string buf_;
};

// --- relations -------------------------------------------------------------

// Evaluates a and then b as texts; a is copied aside first when b's
// evaluation could disturb the view of a.
class TextPair {
public:
    TextPair(NodeP a, NodeP b) : a_(std::move(a)), b_(std::move(b)) {}
    std::pair<std::string_view, std::string_view> eval(Ctx& x) const {
        std::string_view a = a_->c(x);
        // The copy is needed only when both sides vary. A constant a is never disturbed, and a
        // constant b makes no call into the scope that could disturb a.
        if (!a_->constant() && !b_->constant()) {
            left_.assign(a.data(), a.size());
            a = left_;
        }
        return {a, b_->c(x)};
    }
    const NodeP& a() const { return a_; }
    const NodeP& b() const { return b_; }
private:
    NodeP a_, b_;
    mutable std::string left_;
};

// A constant word searched for by Boyer-Moore-Horspool with its shift table
// made once; the per-record search then needs no set-up at all.
class WordSearch {
public:
    // For each byte the table holds the distance from its last place in the word, the final byte
    // left out, to the word's end; bytes not found there get the full length. For "DATA" that is D
    // 3, A 2, T 1 and 4 for the rest. Leaving out the final byte keeps every shift of a non-empty
    // word above zero.
    explicit WordSearch(std::string_view w) : w_(w) {
        const size_t m = w_.size();
        for (auto& s : shift_) s = m;
        for (size_t i = 0; i + 1 < m; ++i) shift_[static_cast<unsigned char>(w_[i])] = m - 1 - i;
    }
    bool empty() const { return w_.empty(); }
    bool in(std::string_view hay) const {
        const size_t m = w_.size();
        // An empty word must leave here: w[m - 1] would lie outside it, and its table holds only
        // zeros, so the loop would not advance.
        if (m == 0 || m > hay.size()) return false;
        const char* w = w_.data();
        const char last = w[m - 1];
        for (size_t at = 0; at + m <= hay.size();) {
            const char c = hay[at + m - 1];
            if (c == last && std::memcmp(hay.data() + at, w, m - 1) == 0) return true;
            // Looking for "DATA" in "MY DATA": the window at 0 ends on 'D', which shifts by 3, and
            // the window at 3 matches.
            at += shift_[static_cast<unsigned char>(c)];
        }
        return false;
    }
private:
    std::string w_;
    size_t shift_[256];
};

// Tells whether the first text occurs in the second. With a constant needle word_ is set and l()
// reads only the second text; otherwise both are read for each evaluation. Nothing is trimmed, so
// trailing blanks in the needle must be found too.
class Contains : public Node {
public:
    Contains(NodeP needle, NodeP hay) : Node('L'), pair_(std::move(needle), std::move(hay)) {
        if (pair_.a()->constant()) {
            // The needle is constant, so it can be read before any real scope exists. WordSearch
            // keeps its own copy of the word.
            const NoScope scope;
            Ctx none{scope};
            word_ = std::make_unique<WordSearch>(pair_.a()->c(none));
        }
    }
    bool l(Ctx& x) const override {
        // An empty word occurs nowhere; a constant one saves the text's read.
        if (word_) return !word_->empty() && word_->in(pair_.b()->c(x));
        const auto [needle, hay] = pair_.eval(x);
        // memmem() finds an empty needle at the very start, so that case has to be refused before
        // the call.
        if (needle.empty() || needle.size() > hay.size()) return false;
        return ::memmem(hay.data(), hay.size(), needle.data(), needle.size()) != nullptr;
    }
private:
    TextPair pair_;
    std::unique_ptr<WordSearch> word_;
};

template <class T>
bool relate(Cmp op, const T& a, const T& b) {
    switch (op) {
    case Cmp::Less: return a < b;
    case Cmp::Greater: return a > b;
    case Cmp::Equal: return a == b;
    }
    return false;
}

// Compares doubles exactly, without a tolerance: a value computed as 0.1 + 0.2 is not equal to
// 0.3.
class CompareNumbers : public Node {
public:
    CompareNumbers(Cmp op, NodeP a, NodeP b) : Node('L'), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    bool l(Ctx& x) const override { return relate(op_, a_->n(x), b_->n(x)); }
private:
    Cmp op_;
    NodeP a_, b_;
};

// A blank date is no day at all: it is neither before, on nor after any
// date, another blank one included, so no comparison with it holds (and
// .not. of one does).
class CompareDates : public Node {
public:
    CompareDates(Cmp op, NodeP a, NodeP b) : Node('L'), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    bool l(Ctx& x) const override {
        const Date a = a_->d(x);
        if (a.blank()) return false;
        const Date b = b_->d(x);
        return !b.blank() && relate(op_, a.days(), b.days());
    }
private:
    Cmp op_;
    NodeP a_, b_;
};

// Texts are equal when they match up to trailing blanks, so that a field
// compares equal to the word it holds.
class TextsEqual : public Node {
public:
    TextsEqual(NodeP a, NodeP b) : Node('L'), pair_(std::move(a), std::move(b)) {}
    bool l(Ctx& x) const override {
        const auto [a, b] = pair_.eval(x);
        // Leading blanks and case still count: "AB " equals "AB", but " AB" and "ab" do not.
        return rtrim_view(a) == rtrim_view(b);
    }
private:
    TextPair pair_;
};

// --- logic -----------------------------------------------------------------

class Not : public Node {
public:
    explicit Not(NodeP x) : Node('L'), x_(std::move(x)) {}
    bool l(Ctx& x) const override { return !x_->l(x); }
private:
    NodeP x_;
};

// Evaluates from left to right and stops at the first false operand, so the ones after it are not
// read. An empty list would be true.
class And : public Node {
public:
    explicit And(std::vector<NodeP> xs) : Node('L'), xs_(std::move(xs)) {}
    bool l(Ctx& x) const override {
        for (const auto& e : xs_)
            if (!e->l(x)) return false;
        return true;
    }
private:
    std::vector<NodeP> xs_;
};

// The mirror of And: the first true operand ends the evaluation, and an empty list would be false.
class Or : public Node {
public:
    explicit Or(std::vector<NodeP> xs) : Node('L'), xs_(std::move(xs)) {}
    bool l(Ctx& x) const override {
        for (const auto& e : xs_)
            if (e->l(x)) return true;
        return false;
    }
private:
    std::vector<NodeP> xs_;
};

// --- functions -------------------------------------------------------------

class Ctod : public Node {
public:
    explicit Ctod(NodeP x) : Node('D'), x_(std::move(x)) {}
    // The qualifier is needed, because a plain ctod here would name this namespace's node factory.
    Date d(Ctx& x) const override { return rt::ctod(std::string(x_->c(x))); }
private:
    NodeP x_;
};

// A text without any characters is blank as well. Only the four characters tested count as blank,
// so a zero byte does not.
bool blank_text(std::string_view s) {
    for (char ch : s)
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') return false;
    return true;
}

// What counts as empty follows the operand's type: a blank text, zero, a blank date or a false
// logical.
class Empty : public Node {
public:
    explicit Empty(NodeP x) : Node('L'), x_(std::move(x)) {}
    bool l(Ctx& x) const override {
        switch (x_->type()) {
        case 'C': return blank_text(x_->c(x));
        case 'N': return x_->n(x) == 0;
        case 'D': return x_->d(x).blank();
        default: return !x_->l(x);
        }
    }
private:
    NodeP x_;
};

class File : public Node {
public:
    explicit File(NodeP x) : Node('L'), x_(std::move(x)) {}
    bool l(Ctx& x) const override {
        // Trailing blanks go first, so a name from a padded field still finds its file. A name
        // with nothing left is false without a look at the disk. Any other goes through
        // file_exists(), which ignores case and is also true for a directory.
        const std::string_view name = rtrim_view(x_->c(x));
        return !name.empty() && rt::file_exists(std::string(name));
    }
private:
    NodeP x_;
};

// Holds its own copy of the test, so defining the name again later does not change an expression
// already compiled. The text is passed on untrimmed.
class TextTest : public Node {
public:
    TextTest(std::function<bool(const std::string&)> f, NodeP x) : Node('L'), f_(std::move(f)), x_(std::move(x)) {}
    bool l(Ctx& x) const override { return f_(std::string(x_->c(x))); }
private:
    std::function<bool(const std::string&)> f_;
    NodeP x_;
};

}  // namespace

NodeP number_const(double v) { return std::make_unique<NumberConst>(v); }
NodeP text_const(std::string v) { return std::make_unique<TextConst>(std::move(v)); }
NodeP date_const(Date v) { return std::make_unique<DateConst>(v); }
NodeP field(int index, char type) { return std::make_unique<Field>(index, type); }
NodeP today() { return std::make_unique<Today>(); }

NodeP date_shift(NodeP base, std::vector<std::pair<int, NodeP>> terms) {
    return std::make_unique<DateShift>(std::move(base), std::move(terms));
}

// Folds only when every part is constant: 'AB' + 'C' becomes the single constant "ABC", which in
// turn lets Contains prepare its search table. One varying part keeps the whole list as a Concat.
NodeP concat(std::vector<NodeP> parts) {
    bool all_const = true;
    for (const auto& p : parts) all_const = all_const && p->constant();
    if (!all_const) return std::make_unique<Concat>(std::move(parts));
    std::string s;
    const NoScope scope;
    Ctx none{scope};
    for (const auto& p : parts) s += p->c(none);
    return text_const(std::move(s));
}

NodeP contains(NodeP needle, NodeP hay) {
    return std::make_unique<Contains>(std::move(needle), std::move(hay));
}

// The type of a alone picks the node, so the caller must have checked that b has the same type. A
// different b would not fail but answer with Node's default, such as 0 or a blank date. Texts drop
// op, because the parser lets only = through for them.
NodeP compare(Cmp op, NodeP a, NodeP b) {
    switch (a->type()) {
    case 'N': return std::make_unique<CompareNumbers>(op, std::move(a), std::move(b));
    case 'D': return std::make_unique<CompareDates>(op, std::move(a), std::move(b));
    default: return std::make_unique<TextsEqual>(std::move(a), std::move(b));
    }
}

NodeP logic_not(NodeP x) { return std::make_unique<Not>(std::move(x)); }
NodeP logic_and(std::vector<NodeP> xs) { return std::make_unique<And>(std::move(xs)); }
NodeP logic_or(std::vector<NodeP> xs) { return std::make_unique<Or>(std::move(xs)); }

// A constant text is converted once, by a temporary Ctod node, and the date is kept as a constant.
NodeP ctod(NodeP text) {
    if (!text->constant()) return std::make_unique<Ctod>(std::move(text));
    const NoScope scope;
    Ctx none{scope};
    return date_const(Ctod(std::move(text)).d(none));
}

NodeP empty(NodeP x) { return std::make_unique<Empty>(std::move(x)); }
NodeP file(NodeP name) { return std::make_unique<File>(std::move(name)); }
NodeP text_test(std::function<bool(const std::string&)> test, NodeP text) {
    return std::make_unique<TextTest>(std::move(test), std::move(text));
}

}  // namespace rt::expr
