// The glyph of each code page 437 byte on a UTF-8 terminal and on one that
// is not: lines and blocks from the alternate character set, letters from
// the locale's charset when it has them, symbols from the alternate set
// where the terminal has them, the nearest ASCII for the rest.
#include <gtest/gtest.h>

#include <string>

#include "platform/term/glyphs.h"

namespace {

using rt::term::Glyph;

// Latin-1's repertoire: U+0000-U+00FF.
bool latin1(char32_t c) { return c >= 0x20 && c <= 0xFF && !(c >= 0x7F && c < 0xA0); }
bool ascii(char32_t c) { return c >= 0x20 && c < 0x7F; }

const std::string XTERM_ACS = "`afgjklmnopqrstuvwxyz{|}~";   // xterm's acsc: no arrows, no block
const std::string LINUX_ACS = "+,-.0`afghijklmnopqrstuvwxyz{|}~";

TEST(Glyphs, UnderUtf8EveryByteIsItsUnicodeCharacter) {
    const auto t = rt::term::glyph_table(true, XTERM_ACS, ascii);
    EXPECT_EQ(t[0xC9], (Glyph{U'\u2554', false}));
    EXPECT_EQ(t[0xB0], (Glyph{U'\u2591', false}));
    EXPECT_EQ(t[0x82], (Glyph{U'\u00E9', false}));
    EXPECT_EQ(t[0x11], (Glyph{U'\u25C4', false}));
    EXPECT_EQ(t['A'], (Glyph{U'A', false}));
}

TEST(Glyphs, OtherwiseLinesBlocksLettersAndSymbolsFindTheNearestTheTerminalHas) {
    struct Case {
        uint8_t b;
        bool latin1;          // the locale is Latin-1 (else ASCII)
        const std::string* acs;
        Glyph want;
    };
    const Case cases[] = {
        // Single, double and mixed lines alike: the single line of that shape.
        {0xDA, false, &XTERM_ACS, {U'l', true}},   {0xC9, false, &XTERM_ACS, {U'l', true}},
        {0xBB, true, &XTERM_ACS, {U'k', true}},    {0xBC, false, &XTERM_ACS, {U'j', true}},
        {0xC8, false, &XTERM_ACS, {U'm', true}},   {0xCD, false, &XTERM_ACS, {U'q', true}},
        {0xBA, false, &XTERM_ACS, {U'x', true}},   {0xB9, false, &XTERM_ACS, {U'u', true}},
        {0xCC, false, &XTERM_ACS, {U't', true}},   {0xCA, false, &XTERM_ACS, {U'v', true}},
        {0xD1, false, &XTERM_ACS, {U'w', true}},   {0xD8, false, &XTERM_ACS, {U'n', true}},
        // Shades and blocks; a terminal without a block gets ncurses' own stand-in.
        {0xB0, false, &XTERM_ACS, {U'a', true}},   {0xB2, true, &XTERM_ACS, {U'a', true}},
        {0xDB, false, &XTERM_ACS, {U'0', true}},   {0xFE, false, &LINUX_ACS, {U'0', true}},
        // Letters: the charset's own, else plain.
        {0x82, true, &XTERM_ACS, {U'\u00E9', false}},  {0x82, false, &XTERM_ACS, {U'e', false}},
        {0x9A, true, &XTERM_ACS, {U'\u00DC', false}},  {0x9A, false, &XTERM_ACS, {U'U', false}},
        {0xE1, true, &XTERM_ACS, {U'\u00DF', false}},  {0xA8, false, &XTERM_ACS, {U'?', false}},
        // Symbols: the charset's, else the alternate set's when the terminal has it there, else ASCII.
        {0xF8, true, &XTERM_ACS, {U'\u00B0', false}},  {0xF8, false, &XTERM_ACS, {U'f', true}},
        {0xF3, true, &XTERM_ACS, {U'y', true}},        {0xE3, false, &XTERM_ACS, {U'{', true}},
        {0x11, false, &XTERM_ACS, {U'<', false}},      {0x11, false, &LINUX_ACS, {U',', true}},
        {0x19, true, &XTERM_ACS, {U'v', false}},       {0x19, true, &LINUX_ACS, {U'.', true}},
        {0x14, true, &XTERM_ACS, {U'\u00B6', false}},  {0x14, false, &XTERM_ACS, {U'P', false}},
        {0x01, true, &XTERM_ACS, {U'o', false}},       {0x03, false, &XTERM_ACS, {U'*', false}},
        {0xEC, false, &XTERM_ACS, {U'8', false}},      {0xF7, false, &XTERM_ACS, {U'~', false}},
        {0x7F, true, &XTERM_ACS, {U'^', false}},       {0x00, false, &XTERM_ACS, {U' ', false}},
        {0xFF, false, &XTERM_ACS, {U' ', false}},      {'M', false, &XTERM_ACS, {U'M', false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.b) << (c.latin1 ? " Latin-1" : " ASCII"));
        const auto t = rt::term::glyph_table(false, *c.acs, c.latin1 ? latin1 : ascii);
        EXPECT_EQ(t[c.b], c.want) << "got " << std::hex << uint32_t(t[c.b].ch) << (t[c.b].acs ? " acs" : "");
    }
}

TEST(Glyphs, TheNearestAsciiIsPrintableForEveryByte) {
    for (int b = 0; b < 256; ++b) {
        const char a = rt::term::nearest_ascii(static_cast<uint8_t>(b));
        EXPECT_TRUE(a >= 32 && a < 127) << b;
    }
}

}  // namespace
