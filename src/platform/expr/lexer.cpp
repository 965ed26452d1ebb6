// The lexer of the expression language: names, numbers, literals, operators.
#include "platform/expr/lexer.h"
#include "platform/core/text.h"

#include <charconv>
#include <cstring>

#include "platform/expr/expr.h"

namespace rt::expr {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit(c); }

bool word_is(std::string_view w, const char* lit) { return iequals(w, lit); }

// Positions are counted from 0 inside the lexer and reported from 1.
[[noreturn]] void fail(const std::string& what, size_t pos) {
    throw ExprError(what + " at position " + std::to_string(pos + 1));
}

}  // namespace

// Each pass skips blanks, then takes one token chosen by its first character, or throws ExprError.
// The list always ends with a token at the end of the text, so even an empty text yields one.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    while (true) {
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
        Token t;
        t.pos = i;
        if (i == n) {
            out.push_back(t);
            return out;
        }
        const char c = s[i];
        // A dot starts a number only before a digit: ".5" is a number, ".not." goes on to the
        // operators. A sign is not part of the number, so "-5" gives Minus and then Number.
        if (is_digit(c) || (c == '.' && i + 1 < n && is_digit(s[i + 1]))) {
            size_t j = i;
            while (j < n && is_digit(s[j])) ++j;
            // A dot belongs to the number only when a digit follows it, so
            // that "9.AND." reads as 9 followed by .AND.
            if (j + 1 < n && s[j] == '.' && is_digit(s[j + 1])) {
                ++j;
                while (j < n && is_digit(s[j])) ++j;
            }
            // from_chars ignores the locale and needs no terminating zero, which a string_view
            // does not promise.
            auto r = std::from_chars(s.data() + i, s.data() + j, t.number);
            // A number too large for the type is refused here through r.ec.
            if (r.ec != std::errc() || r.ptr != s.data() + j) fail("Bad number", i);
            t.kind = Tok::Number;
            t.text = s.substr(i, j - i);
            i = j;
        } else if (c == '.') {
            size_t j = i + 1;
            while (j < n && is_alpha(s[j])) ++j;
            // The closing dot is required, so ".and" without it is an error, and so is the dot
            // left over from "12.".
            if (j >= n || s[j] != '.') fail("Unknown operator", i);
            // The word without its dots: for ".AND." at 0, j is 4 and the length 3.
            std::string_view w = s.substr(i + 1, j - i - 1);
            if (word_is(w, "not")) t.kind = Tok::Not;
            else if (word_is(w, "and")) t.kind = Tok::And;
            else if (word_is(w, "or")) t.kind = Tok::Or;
            else fail("Unknown operator", i);
            t.text = s.substr(i, j + 1 - i);
            i = j + 1;
        } else if (c == '\'' || c == '"' || c == '[') {
            // A bracket closes with its counterpart, a quote with itself, so a literal can hold
            // the other delimiters. There is no escape for its own closing one.
            const char close = c == '[' ? ']' : c;
            const void* end = std::memchr(s.data() + i + 1, close, n - i - 1);
            if (!end) fail("Unterminated string", i);
            const size_t j = static_cast<const char*>(end) - s.data();
            t.kind = Tok::String;
            // The delimiters are left out, so '' gives an empty text.
            t.text = s.substr(i + 1, j - i - 1);
            i = j + 1;
        } else if (is_alpha(c)) {
            size_t j = i;
            while (j < n && is_alnum(s[j])) ++j;
            t.kind = Tok::Name;
            t.text = s.substr(i, j - i);
            i = j;
        } else {
            // Operators are taken one character at a time: "<=" comes out as Less followed by
            // Equal, and joining them is left to the reader of the tokens.
            switch (c) {
            case '(': t.kind = Tok::LParen; break;
            case ')': t.kind = Tok::RParen; break;
            case ',': t.kind = Tok::Comma; break;
            case '+': t.kind = Tok::Plus; break;
            case '-': t.kind = Tok::Minus; break;
            case '<': t.kind = Tok::Less; break;
            case '>': t.kind = Tok::Greater; break;
            case '=': t.kind = Tok::Equal; break;
            case '$': t.kind = Tok::Dollar; break;
            default: fail("Unknown character", i);
            }
            t.text = s.substr(i, 1);
            ++i;
        }
        out.push_back(t);
    }
}

}  // namespace rt::expr
