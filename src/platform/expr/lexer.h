// Tokens of the expression language.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rt::expr {

enum class Tok : char {
    End, Number, String, Name, LParen, RParen, Comma,
    Plus, Minus, Less, Greater, Equal, Dollar, Not, And, Or,
};

struct Token {
    Tok kind = Tok::End;
    std::string_view text;   // a name as written; a string literal without its delimiters
    double number = 0;
    size_t pos = 0;          // offset in the source text
};

// Splits the whole text into tokens, ending with one Tok::End.
// Throws ExprError for a character or literal the language does not know.
std::vector<Token> tokenize(std::string_view src);

}  // namespace rt::expr
