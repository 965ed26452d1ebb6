// Fuzz target for the expression language: any text either compiles or is
// refused with a reason; what compiles evaluates over a record of every
// field type or fails with an expression error; the type check never
// throws; a text quoted as a literal evaluates to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_target.h"
#include "platform/core/date.h"
#include "platform/expr/expr.h"

namespace {

// One record: NAME C, SALARY N, OPEN L, CLOSING D, REMARKS M.
class Record : public rt::ExprScope {
public:
    int field_index(const std::string& name, char& type) const override {
        static const char* const names[] = {"NAME", "SALARY", "OPEN", "CLOSING", "REMARKS"};
        static const char types[] = "CNLDM";
        std::string n;
        for (char c : name) n.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
        for (int i = 0; i < 5; ++i) {
            if (n == names[i]) {
                type = types[i];
                return i;
            }
        }
        return -1;
    }
    rt::Value field_value(int index) const override {
        switch (index) {
            case 0: return rt::Value(std::string("SMITH, JOHN         "));
            case 1: return rt::Value(41250.5);
            case 2: return rt::Value(true);
            case 3: return rt::Value(rt::Date::from_ymd(2027, 1, 15));
            default: return rt::Value(std::string("Typing 40 wpm.\r\nEvenings."));
        }
    }
    rt::Date today() const override { return rt::Date::from_ymd(2026, 12, 23); }
};

}  // namespace

int fuzz_one(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Record rec;
    const char t = rt::type_of(text, rec);
    if (t != 'C' && t != 'N' && t != 'L' && t != 'D' && t != 'U') std::abort();
    try {
        std::unique_ptr<rt::Expr> e = rt::Expr::compile(text, rec);
        if (!e) std::abort();
        try {
            const rt::Value v = e->eval(rec);
            (void)v;
        } catch (const rt::ExprError& err) {
            if (std::string(err.what()).empty()) std::abort();
        }
    } catch (const rt::ExprError& err) {
        if (std::string(err.what()).empty()) std::abort();   // a refusal says why
    }
    const std::unique_ptr<rt::Expr> lit = rt::Expr::compile(rt::quote_literal(text), rec);
    if (!lit || !(lit->eval(rec) == rt::Value(text))) std::abort();
    return 0;
}
