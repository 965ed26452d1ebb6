// Key events: the run time's key codes and the PC BIOS key words.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "platform/term/keys.h"

namespace {

struct Case {
    const char* name;
    int code;
    // The high byte is the scan code and the low byte the character: Enter is 28 * 256 + 13 =
    // 7181. From scan code 0x80 up the word turns negative, so F11, 0x8500, is 34048 - 65536 =
    // -31488.
    int bios;   // as the signed 16-bit word
};

TEST(Keys, NamedKeysGiveTheirCodeAndBiosWord) {
    const Case cases[] = {
        {"Enter", 13, 7181},          {"Esc", 27, 283},            {"Backspace", 8, 0x0E08},
        {"Tab", 9, 0x0F09},           {"Up", 5, 18432},            {"Down", 24, 0x5000},
        {"Left", 19, 0x4B00},         {"Right", 4, 0x4D00},        {"Home", 1, 0x4700},
        {"End", 6, 0x4F00},           {"PgUp", 18, 18688},         {"PgDn", 3, 20736},
        {"Ins", 22, 0x5200},          {"Del", 7, 0x5300},          {"F1", 28, 15104},
        {"F2", -1, 15360},            {"F5", -4, 0x3F00},          {"F10", -9, 0x4400},
        {"F11", -40, -31488},         {"F12", -41, -31232},        {"Shift-F1", -10, 0x5400},
        {"Shift-F10", -19, 0x5D00},   {"Ctrl-F1", -20, 0x5E00},    {"Ctrl-F10", -29, 0x6700},
        {"Alt-F1", -30, 0x6800},      {"Alt-F10", -39, 0x7100},    {"Alt-E", 274, 4608},
        {"Alt-H", 291, 0x2300},       {"Alt-X", 301, 11520},       {"Alt-B", 304, 0x3000},
        {"alt-x", 301, 11520},        {"Alt-9", 256 + 0x80, -32768}, {"Ctrl-A", 1, 0x1E01},
        {"Ctrl-C", 3, 0x2E03},        {"Ctrl-W", 23, 0x1117},      {"Ctrl-Y", 25, 0x1519},
        {"Ctrl-Z", 26, 0x2C1A},       {"Ctrl-PgUp", 31, -31744},   {"Ctrl-PgDn", 30, 0x7600},
        {"Ctrl-Left", 26, 0x7300},    {"Ctrl-Right", 2, 0x7400},   {"Ctrl-\\", 28, 0x2B1C},
        {"a", 97, 0x1E61},            {"A", 65, 0x1E41},           {"z", 122, 0x2C7A},
        {"1", 49, 0x0231},            {" ", 32, 0x3920},           {"Space", 32, 0x3920},
        {"?", 63, 0x353F},            {"PageDown", 3, 20736},      {"Escape", 27, 283},
    };
    for (const Case& c : cases) {
        const rt::KeyEvent k = rt::key_named(c.name);
        EXPECT_EQ(k.code, c.code) << c.name;
        EXPECT_EQ(k.bios, c.bios) << c.name;
    }
}

TEST(Keys, CharactersAndTheirShortcuts) {
    EXPECT_EQ(rt::key_char(13).bios, rt::key_enter().bios);
    EXPECT_EQ(rt::key_char(27).bios, rt::key_esc().bios);
    EXPECT_EQ(rt::key_char(3).code, rt::K::PGDN);       // Ctrl-C and PgDn share code 3 ...
    EXPECT_NE(rt::key_char(3).bios, rt::key_named("PgDn").bios);   // ... the BIOS word tells them apart
    EXPECT_EQ(rt::key_char(0x82).code, 0x82);           // é typed: its code page byte, no scan code
    EXPECT_EQ(rt::key_char(0x82).bios, 0x82);
    EXPECT_NE(rt::key_char(0).code, 0);                 // Ctrl-@ is a key, not "no key"
    // The word keeps scan code 3 in its high byte although the character byte is zero, so it
    // remains nonzero.
    EXPECT_EQ(rt::key_char(0).bios, 0x0300);
}

// The named constants the program uses stand for the keys the table names.
TEST(Keys, NamedConstantsAreTheTablesKeys) {
    const std::pair<const char*, int> codes[] = {{"Alt-F4", rt::K::ALT_F4}, {"Alt-E", rt::K::ALT_E},
                                                 {"Alt-H", rt::K::ALT_H},   {"Alt-Z", rt::K::ALT_Z},
                                                 {"Alt-X", rt::K::ALT_X},   {"Alt-B", rt::K::ALT_B}};
    for (const auto& [name, code] : codes) EXPECT_EQ(rt::key_named(name).code, code) << name;
    EXPECT_EQ(rt::key_named("PgUp").bios, rt::BIOS::PGUP);
    EXPECT_EQ(rt::key_named("PgDn").bios, rt::BIOS::PGDN);
}

TEST(Keys, ScanCodesOfLetters) {
    // Scan codes follow the rows of the keyboard, not the alphabet, so they cannot be computed
    // from the letter; either case gives the same result.
    EXPECT_EQ(rt::scan_code_of_letter('A'), 30);
    EXPECT_EQ(rt::scan_code_of_letter('q'), 16);
    EXPECT_EQ(rt::scan_code_of_letter('M'), 50);
    EXPECT_EQ(rt::scan_code_of_letter('Z'), 44);
    // Zero means "not a letter", even for a key that has a scan code: the table above gives "1"
    // the word 0x0231, scan code 2.
    EXPECT_EQ(rt::scan_code_of_letter('1'), 0);
}

TEST(Keys, UnknownNamesAreRefused) {
    // F13 is no name here, although the curses decoder accepts KEY_F(13), because that one becomes
    // Shift-F1. A prefix with nothing after it, or with an unknown key, is refused as a whole and
    // not cut down to the part that is known.
    for (const char* n : {"", "Hyper-X", "F13", "Alt-", "Ctrl-F99", "Shift-Up5", "Bogus"})
        EXPECT_THROW(rt::key_named(n), std::invalid_argument) << n;
}

}  // namespace
