// The expression language of filters and entry checks. Parsed once into a
// tree, evaluated per record. It reaches nothing but the fields of one table
// and the functions date(), ctod(), empty() and file(), and the tests the
// program defines.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace rt {

class ExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an expression may name: the fields of the current record.
class ExprScope {
public:
    virtual ~ExprScope() = default;
    // Field index for a name in any case, -1 when unknown; type is C N L D M.
    virtual int field_index(const std::string& name, char& type) const = 0;
    virtual Value field_value(int index) const = 0;   // memo: its text
    virtual Date today() const;                         // the run time's today
    // Optional fast path for C and M fields: the text without a copy. The view
    // must stay valid until the next call on the scope. The default answers
    // false, and the evaluator then reads field_value().
    virtual bool field_text(int index, std::string_view& out) const;
};

class Expr {
public:
    // Throws ExprError for a syntax error, an unknown name or a type mismatch.
    static std::unique_ptr<Expr> compile(const std::string& text, const ExprScope& scope);
    virtual ~Expr() = default;
    virtual char type() const = 0;                 // 'C' 'N' 'L' 'D'
    virtual Value eval(const ExprScope& scope) const = 0;
    bool test(const ExprScope& scope) const { return eval(scope).logical(); }
};

// A test the program adds to the language under its name (any case): one
// text argument, a logical result (an entry check such as "justhex(baseio)").
void define_test(const std::string& name, std::function<bool(const std::string&)> test);

// The run time's type check of a text: 'C', 'N', 'L', 'D', or 'U' for anything
// not determinable. Never throws.
char type_of(const std::string& text, const ExprScope& scope);

// A string literal of the language that evaluates to exactly s, whatever it holds.
std::string quote_literal(const std::string& s);

}  // namespace rt
