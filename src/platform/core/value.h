// Values of the run time: logical, number, text, date.
#pragma once
#include <string>
#include <variant>

#include "platform/core/date.h"

namespace rt {

class Value {
public:
    enum class Type : char { L = 'L', N = 'N', C = 'C', D = 'D' };

    Value() : v_(false) {}                 // an unassigned variable holds false
    Value(bool b) : v_(b) {}
    Value(double n) : v_(n) {}
    // Without the int and long forms a whole number would be ambiguous between bool and double.
    Value(int n) : v_(double(n)) {}
    Value(long n) : v_(double(n)) {}
    Value(std::string s) : v_(std::move(s)) {}
    // Without this form a string literal would become a logical, since a pointer converts to bool
    // ahead of std::string.
    Value(const char* s) : v_(std::string(s)) {}
    Value(Date d) : v_(d) {}

    // The letters stand in the order of the variant's alternatives: index 2, a text, gives 'C'.
    // Change both together, along with the index tests below.
    Type type() const { return Type("LNCD"[v_.index()]); }
    bool is_logical() const { return v_.index() == 0; }
    bool is_number() const { return v_.index() == 1; }
    bool is_text() const { return v_.index() == 2; }
    bool is_date() const { return v_.index() == 3; }

    bool logical() const { return is_logical() ? std::get<0>(v_) : false; }
    double number() const { return is_number() ? std::get<1>(v_) : 0.0; }
    const std::string& text() const;
    Date date() const { return is_date() ? std::get<3>(v_) : Date(); }

    // Values of different types are unequal: the number 1 does not equal true.
    bool operator==(const Value&) const = default;

private:
    std::variant<bool, double, std::string, Date> v_;
};

}  // namespace rt
