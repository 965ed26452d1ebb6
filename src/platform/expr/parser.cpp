// Parser and type check of the expression language, and its public face.
//
//   or   := and { .or. and }
//   and  := not { .and. not }
//   not  := .not. not | rel
//   rel  := sum [ ( < | > | = | $ ) sum ]
//   sum  := term { ( + | - ) term }
//   term := [-]number | string | name | name ( [args] ) | ( or )
#include "platform/expr/expr.h"

#include <map>
#include "platform/core/text.h"

#include "platform/expr/lexer.h"
#include "platform/expr/nodes.h"
#include "platform/runtime/runtime.h"

namespace rt {

using namespace expr;

Date ExprScope::today() const { return rt::today(); }

bool ExprScope::field_text(int, std::string_view&) const { return false; }

namespace {

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 200;

const char* type_name(char t) {
    switch (t) {
    case 'C': return "text";
    case 'N': return "number";
    case 'L': return "logical";
    case 'D': return "date";
    default: return "value";
    }
}

bool name_is(std::string_view w, const char* lit) { return iequals(w, lit); }

// The tests the program defined, by their names in capitals.
std::map<std::string, std::function<bool(const std::string&)>>& defined_tests() { return runtime().defined_tests; }

// One method stands for each grammar level and calls the next tighter one. Types are checked as
// nodes are joined, so a mismatch is refused before a tree exists to evaluate.
class Parser {
public:
    // The tokens hold views into text, which must outlive the parser. The finished tree does not
    // need it, since literals are copied into their nodes.
    Parser(const std::string& text, const ExprScope& scope) : toks_(tokenize(text)), scope_(scope) {}

    NodeP parse() {
        NodeP e = parse_or();
        // A complete expression may still leave tokens over: in "1 2" the 1 parses and the 2 is
        // refused here.
        if (peek().kind != Tok::End) unexpected();
        return e;
    }

private:
    std::vector<Token> toks_;
    size_t at_ = 0;
    const ExprScope& scope_;
    int depth_ = 0;

    // Counts the levels open at the moment, not all levels met: "(a) = (b)" reaches depth 1 twice.
    // Each path that recurses (.not., parentheses, calls) must hold one, or long input could
    // exhaust the stack.
    struct Deeper {
        explicit Deeper(int& d) : d_(d) {
            if (++d_ > kMaxDepth) throw ExprError("Expression too deeply nested");
        }
        ~Deeper() { --d_; }
        int& d_;
    };

    const Token& peek() const { return toks_[at_]; }
    // Returns the current token and steps on, but stays on the closing Tok::End, so peek() has a
    // token to look at however often this is called.
    const Token& next() { return toks_[at_ < toks_.size() - 1 ? at_++ : at_]; }
    bool accept(Tok k) {
        if (peek().kind != k) return false;
        next();
        return true;
    }
    [[noreturn]] void unexpected() const {
        const Token& t = peek();
        if (t.kind == Tok::End) throw ExprError("Incomplete expression");
        throw ExprError("Syntax error at position " + std::to_string(t.pos + 1));
    }
    void expect(Tok k) {
        if (!accept(k)) unexpected();
    }
    static void need(const NodeP& e, char type, const char* op) {
        if (e->type() != type)
            throw ExprError(std::string("Type mismatch: ") + op + " needs a " + type_name(type) +
                            ", not a " + type_name(e->type()));
    }

    NodeP parse_or() { return parse_chain(Tok::Or, ".or.", &Parser::parse_and, logic_or); }
    NodeP parse_and() { return parse_chain(Tok::And, ".and.", &Parser::parse_not, logic_and); }

    // Operands of one connector, joined into one node.
    NodeP parse_chain(Tok op, const char* name, NodeP (Parser::*operand)(),
                      NodeP (*join)(std::vector<NodeP>)) {
        NodeP first = (this->*operand)();
        // A lone operand passes through with whatever type it has; only a connector after it makes
        // a logical type necessary. A chain such as a .or. b .or. c becomes one node with three
        // operands rather than nested pairs.
        if (peek().kind != op) return first;
        need(first, 'L', name);
        std::vector<NodeP> xs;
        xs.push_back(std::move(first));
        while (accept(op)) {
            xs.push_back((this->*operand)());
            need(xs.back(), 'L', name);
        }
        return join(std::move(xs));
    }

    // Binds looser than a comparison, so .not. a = b negates the whole of a = b.
    NodeP parse_not() {
        if (!accept(Tok::Not)) return parse_rel();
        Deeper guard(depth_);
        NodeP x = parse_not();
        need(x, 'L', ".not.");
        return logic_not(std::move(x));
    }

    // Takes at most one comparison. In "1<2<3" the second < is left for the caller, and parse()
    // reports it at position 4.
    NodeP parse_rel() {
        NodeP a = parse_sum();
        const Tok k = peek().kind;
        if (k != Tok::Less && k != Tok::Greater && k != Tok::Equal && k != Tok::Dollar) return a;
        next();
        NodeP b = parse_sum();
        if (k == Tok::Dollar) {
            need(a, 'C', "$");
            need(b, 'C', "$");
            // The left side is the text looked for and the right side the text searched.
            return contains(std::move(a), std::move(b));
        }
        const char* op = k == Tok::Less ? "<" : k == Tok::Greater ? ">" : "=";
        if (a->type() != b->type())
            throw ExprError(std::string("Type mismatch: ") + type_name(a->type()) + " " + op + " " +
                            type_name(b->type()));
        // Both types are equal by now. Logicals have no comparison at all, and texts can only be
        // tested for equality.
        if (a->type() == 'L' || (a->type() == 'C' && k != Tok::Equal))
            throw ExprError(std::string("Type mismatch: ") + op + " on a " + type_name(a->type()));
        const Cmp c = k == Tok::Less ? Cmp::Less : k == Tok::Greater ? Cmp::Greater : Cmp::Equal;
        return compare(c, std::move(a), std::move(b));
    }

    NodeP parse_sum() {
        NodeP first = parse_term();
        if (peek().kind != Tok::Plus && peek().kind != Tok::Minus) return first;
        // What a sum means depends on the types of all its terms, so they are collected with their
        // signs before a node is chosen.
        std::vector<std::pair<int, NodeP>> terms;
        terms.emplace_back(1, std::move(first));
        while (peek().kind == Tok::Plus || peek().kind == Tok::Minus) {
            const int sign = next().kind == Tok::Plus ? 1 : -1;
            terms.emplace_back(sign, parse_term());
        }
        int texts = 0, dates = 0, numbers = 0, minus = 0;
        size_t date_at = 0;
        for (size_t i = 0; i < terms.size(); ++i) {
            const char t = terms[i].second->type();
            texts += t == 'C';
            numbers += t == 'N';
            if (t == 'D') { ++dates; date_at = i; }
            minus += terms[i].first < 0;
        }
        // Texts can only be joined; a single minus among them leads to the mismatch below.
        if (texts == int(terms.size()) && minus == 0) {
            std::vector<NodeP> parts;
            for (auto& [sign, t] : terms) parts.push_back(std::move(t));
            return concat(std::move(parts));
        }
        // A date plus or minus numbers; a number plus a date is the same.
        if (dates == 1 && numbers == int(terms.size()) - 1 && terms[date_at].first > 0) {
            // For 5 + date() - 2, date_at is 1: the date becomes the base, and +5 and -2 remain as
            // shifts. The emptied entry must go, since date_shift() expects number nodes only.
            NodeP base = std::move(terms[date_at].second);
            terms.erase(terms.begin() + long(date_at));
            return date_shift(std::move(base), std::move(terms));
        }
        throw ExprError("Type mismatch in + or -");
    }

    NodeP parse_term() {
        const Token& t = peek();
        if (t.kind != Tok::End) next();
        switch (t.kind) {
        case Tok::Number: return number_const(t.number);
        case Tok::Minus:   // a negative number
            // The sign belongs to a literal only, so a minus before a field or a parenthesis is
            // refused.
            if (peek().kind != Tok::Number) unexpected();
            return number_const(-next().number);
        case Tok::String: return text_const(std::string(t.text));
        case Tok::LParen: {
            Deeper guard(depth_);
            NodeP e = parse_or();
            expect(Tok::RParen);
            return e;
        }
        case Tok::Name:
            if (peek().kind == Tok::LParen) return parse_call(t);
            return parse_field(t);
        default:
            // Steps back so that the error gives the position of the offending token, not of the
            // one after it.
            if (t.kind != Tok::End) --at_;
            unexpected();
        }
    }

    // The name is looked up once and the node keeps the index, so a scope used for evaluation must
    // number its fields as this one does.
    NodeP parse_field(const Token& t) {
        char type = 0;
        const int index = scope_.field_index(std::string(t.text), type);
        if (index < 0) throw ExprError("Variable not found: " + std::string(t.text));
        if (type != 'C' && type != 'N' && type != 'L' && type != 'D' && type != 'M')
            throw ExprError("Unknown type of " + std::string(t.text));
        return field(index, type);
    }

    // Built-in names are tried first, so a defined test called "date", "ctod", "empty" or "file"
    // is never reached.
    NodeP parse_call(const Token& name) {
        Deeper guard(depth_);
        expect(Tok::LParen);
        if (name_is(name.text, "date")) {
            expect(Tok::RParen);
            // The qualifier is needed: rt::today() also exists and gives a date instead of a node.
            return expr::today();
        }
        const bool is_ctod = name_is(name.text, "ctod"), is_empty = name_is(name.text, "empty"),
                   is_file = name_is(name.text, "file");
        if (!is_ctod && !is_empty && !is_file) {
            auto it = defined_tests().find(upper(std::string(name.text)));
            if (it == defined_tests().end()) throw ExprError("Unknown function: " + std::string(name.text));
            NodeP arg = parse_or();
            expect(Tok::RParen);
            need(arg, 'C', "a test");
            // The node gets its own copy of the test, so redefining the name later leaves compiled
            // expressions as they were.
            return text_test(it->second, std::move(arg));
        }
        NodeP arg = parse_or();
        expect(Tok::RParen);
        // Takes an argument of any type, hence its place before the text check.
        if (is_empty) return empty(std::move(arg));
        need(arg, 'C', is_ctod ? "ctod()" : "file()");
        return is_ctod ? ctod(std::move(arg)) : file(std::move(arg));
    }
};

class Compiled : public Expr {
public:
    explicit Compiled(NodeP root) : root_(std::move(root)) {}
    char type() const override { return root_->type(); }
    Value eval(const ExprScope& scope) const override {
        // A fresh context for each evaluation means today's date is asked again each time and
        // cannot go stale between records.
        Ctx x{scope};
        switch (root_->type()) {
        case 'L': return Value(root_->l(x));
        case 'N': return Value(root_->n(x));
        case 'D': return Value(root_->d(x));
        // The text is copied because the view may point into a node's buffer, which the next
        // evaluation reuses.
        default: return Value(std::string(root_->c(x)));
        }
    }
private:
    NodeP root_;
};

}  // namespace

std::unique_ptr<Expr> Expr::compile(const std::string& text, const ExprScope& scope) {
    return std::make_unique<Compiled>(Parser(text, scope).parse());
}

// Compiles without evaluating, so no record is read. An empty text is an incomplete expression and
// gives 'U'.
char type_of(const std::string& text, const ExprScope& scope) {
    try {
        return Expr::compile(text, scope)->type();
    } catch (...) {
        return 'U';
    }
}

// One literal in the first delimiters the text does not hold; a text that
// holds all three kinds is joined from pieces, single quotes going between
// double quotes and everything else between single quotes.
std::string quote_literal(const std::string& s) {
    if (s.find('\'') == std::string::npos) return "'" + s + "'";
    if (s.find('"') == std::string::npos) return "\"" + s + "\"";
    if (s.find(']') == std::string::npos) return "[" + s + "]";
    // For a'b"] the pieces are 'a', "'" and 'b"]', giving ('a'+"'"+'b"]'). The parentheses make
    // the sum a single term wherever it is inserted.
    std::string out = "(";
    size_t i = 0;
    while (i < s.size()) {
        const bool quotes = s[i] == '\'';
        size_t j = i;
        while (j < s.size() && (s[j] == '\'') == quotes) ++j;
        if (out.size() > 1) out += '+';
        const char d = quotes ? '"' : '\'';
        out += d;
        out.append(s, i, j - i);
        out += d;
        i = j;
    }
    return out + ")";
}

// Replaces an earlier test of the same name. Runtime::install() clears the tests, so define them
// after it and before compiling an expression that names them.
void define_test(const std::string& name, std::function<bool(const std::string&)> test) {
    defined_tests()[upper(name)] = std::move(test);
}

}  // namespace rt
