// Terminal input decoding without a terminal: ncurses key names, escape
// sequences ncurses leaves undecoded, and plain characters.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/decode.h"

namespace {

using rt::term::decode_curses_key;
using rt::term::decode_escape;

// A failed ASSERT returns only from this helper, so a table loop that calls it still goes on to
// its next case. It must stay ahead of the comparisons, which dereference the optional.
void expect_key(const std::optional<rt::KeyEvent>& got, const char* key, const std::string& what) {
    ASSERT_TRUE(got.has_value()) << what;
    // The expected event comes from the key table by name, and both fields are compared because a
    // code alone can be ambiguous: Ctrl-C and PgDn both have code 3 and differ only in the BIOS
    // word.
    const rt::KeyEvent want = rt::key_named(key);
    EXPECT_EQ(got->code, want.code) << what << " -> " << key;
    EXPECT_EQ(got->bios, want.bios) << what << " -> " << key;
}

TEST(TermDecode, CursesKeyNames) {
    struct Case { const char* curses; const char* key; };
    // Function key numbers run in blocks of twelve: plain, then Shift from 13, Ctrl from 25 and
    // Alt from 49. KEY_F(22) is 12 + 10, so Shift-F10, and KEY_F(58) is 48 + 10, so Alt-F10. In
    // names such as kUP5 the last digit is the modifier: 2 Shift, 3 Alt, 5 Ctrl. Shift is dropped
    // on cursor keys, so kDN2 is plain Down.
    const Case cases[] = {
        {"KEY_UP", "Up"},           {"KEY_DOWN", "Down"},       {"KEY_LEFT", "Left"},
        {"KEY_RIGHT", "Right"},     {"KEY_HOME", "Home"},       {"KEY_END", "End"},
        {"KEY_PPAGE", "PgUp"},      {"KEY_NPAGE", "PgDn"},      {"KEY_IC", "Ins"},
        {"KEY_DC", "Del"},          {"KEY_BACKSPACE", "Backspace"}, {"KEY_ENTER", "Enter"},
        {"KEY_F(1)", "F1"},         {"KEY_F(10)", "F10"},       {"KEY_F(12)", "F12"},
        {"KEY_F(13)", "Shift-F1"},  {"KEY_F(22)", "Shift-F10"}, {"KEY_F(25)", "Ctrl-F1"},
        {"KEY_F(34)", "Ctrl-F10"},  {"KEY_F(49)", "Alt-F1"},    {"KEY_F(58)", "Alt-F10"},
        {"KEY_SLEFT", "Left"},      {"KEY_SHOME", "Home"},      {"KEY_BTAB", "BTab"},
        {"kUP5", "Ctrl-Up"},        {"kPRV5", "Ctrl-PgUp"},     {"kNXT5", "Ctrl-PgDn"},
        {"kLFT5", "Ctrl-Left"},     {"kRIT5", "Ctrl-Right"},    {"kHOM5", "Ctrl-Home"},
        {"kEND5", "Ctrl-End"},      {"kUP3", "Alt-Up"},         {"kDN2", "Down"},
        {"kDC5", "Ctrl-Del"},
    };
    for (const Case& c : cases) expect_key(decode_curses_key(c.curses), c.key, c.curses);
    // Refused names give an empty optional instead of throwing: numbers outside the blocks (0 and
    // 64), an unhandled modifier digit (9), a non-numeric argument and the empty name.
    for (const char* n : {"KEY_MOUSE", "KEY_F(64)", "KEY_F(0)", "kUP9", "", "KEY_F(x)"})
        EXPECT_FALSE(decode_curses_key(n).has_value()) << n;
}

TEST(TermDecode, EscapeSequences) {
    struct Case { std::u32string after_esc; const char* key; };
    // The leading ESC is not part of the input, so an empty string stands for Esc pressed alone.
    // The number after a semicolon is the modifier, as in [1;5A for Ctrl-Up; with 2, a function
    // key becomes its Shift form, while a cursor key such as [1;2A stays plain.
    const Case cases[] = {
        {U"", "Esc"},          {U"\x1b", "Esc"},       {U"e", "Alt-E"},        {U"E", "Alt-E"},
        {U"x", "Alt-X"},       {U"h", "Alt-H"},        {U"b", "Alt-B"},        {U"9", "Alt-9"},
        {U"OP", "F1"},         {U"OS", "F4"},          {U"OA", "Up"},          {U"OH", "Home"},
        {U"OM", "Enter"},      {U"[A", "Up"},          {U"[D", "Left"},        {U"[H", "Home"},
        {U"[F", "End"},        {U"[1~", "Home"},       {U"[4~", "End"},        {U"[2~", "Ins"},
        {U"[3~", "Del"},       {U"[5~", "PgUp"},       {U"[6~", "PgDn"},       {U"[11~", "F1"},
        {U"[15~", "F5"},       {U"[17~", "F6"},        {U"[21~", "F10"},       {U"[23~", "F11"},
        {U"[24~", "F12"},      {U"[[A", "F1"},         {U"[[E", "F5"},         {U"[1;2P", "Shift-F1"},
        {U"[1;5P", "Ctrl-F1"}, {U"[1;3P", "Alt-F1"},   {U"[15;2~", "Shift-F5"}, {U"[21;5~", "Ctrl-F10"},
        {U"[21;3~", "Alt-F10"}, {U"[1;5A", "Ctrl-Up"}, {U"[5;5~", "Ctrl-PgUp"}, {U"[6;5~", "Ctrl-PgDn"},
        {U"[1;5D", "Ctrl-Left"}, {U"[1;2A", "Up"},     {U"[1;3B", "Alt-Down"}, {U"[Z", "BTab"},
        {U"\x7f", "Alt-Backspace"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The narrowing cast loses nothing here, since these sequences are all ASCII; the string
        // serves only the failure message.
        for (char32_t ch : c.after_esc) shown += static_cast<char>(ch);
        expect_key(decode_escape(c.after_esc), c.key, "ESC " + shown);
    }
    // Sequences of the right shape with an unknown number or final letter are refused, and so is
    // "abc", because only a single character after ESC makes an Alt key.
    for (const std::u32string& s : {std::u32string(U"[99~"), std::u32string(U"[1;5X"), std::u32string(U"Oz"),
                                    std::u32string(U"abc"), std::u32string(U"[[Z")})
        EXPECT_FALSE(decode_escape(s).has_value());
}

TEST(TermDecode, WhenAnEscapeSequenceIsWhole) {
    struct Case { std::u32string s; bool whole; };
    // A lone [ or O must wait, since either can introduce a longer sequence, and [[ still needs
    // its letter. The last case has no final character at all: 21 characters count as whole, so a
    // run of digits cannot keep a caller collecting for ever.
    const Case cases[] = {
        {U"", false},   {U"x", true},     {U"[", false},   {U"[1", false},  {U"[1;", false},
        {U"[1;5", false}, {U"[1;5A", true}, {U"[15~", true}, {U"[[", false},  {U"[[A", true},
        {U"O", false},  {U"OP", true},    {U"[" + std::u32string(20, U'1'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::term::escape_complete(c.s), c.whole) << c.s.size();
}

TEST(TermDecode, PlainCharacters) {
    expect_key(rt::term::decode_char(127), "Backspace", "DEL");
    expect_key(rt::term::decode_char(8), "Backspace", "BS");
    expect_key(rt::term::decode_char(13), "Enter", "CR");
    expect_key(rt::term::decode_char(3), "Ctrl-C", "ETX");
    expect_key(rt::term::decode_char(U'a'), "a", "a");
    // Accented letters come out as their code page 437 byte, so U+00E9 becomes 0x82. Characters
    // that the code page lacks, such as the two below, give no key.
    const auto e = rt::term::decode_char(U'\u00E9');   // é
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 0x82);
    EXPECT_FALSE(rt::term::decode_char(U'\u4E2D').has_value());
    EXPECT_FALSE(rt::term::decode_char(U'\U0001F600').has_value());
}

}  // namespace
