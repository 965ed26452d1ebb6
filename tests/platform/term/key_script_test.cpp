// The tests' key scripts: characters typed, named keys in braces, counts,
// the literal '{', and a malformed script refused with its column.
#include "support/key_script.h"

#include <gtest/gtest.h>

#include "support/headless_backend.h"

namespace plavik::test {
namespace {

// The braced list becomes a vector here, so a table row can write its expected keys in place.
std::vector<rt::KeyEvent> events(std::initializer_list<rt::KeyEvent> ks) { return ks; }
// The cast keeps a byte above 0x7F from turning negative on its way into key_char where plain char
// is signed.
rt::KeyEvent ch(char c) { return rt::key_char(static_cast<uint8_t>(c)); }
rt::KeyEvent named(const char* n) { return rt::key_named(n); }

// Two lists match when they have the same length and agree on code and bios at each position. The
// length is compared first, so the loop can index b by a's size without running past its end.
bool same(const std::vector<rt::KeyEvent>& a, const std::vector<rt::KeyEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].bios != b[i].bios) return false;
    return true;
}

TEST(KeyScript, ReadsCharactersNamedKeysCountsAndTheLiteralBrace) {
    const struct {
        const char* script;
        std::vector<rt::KeyEvent> want;
    } cases[] = {
        {"", {}},
        {"G5{Enter}", events({ch('G'), ch('5'), named("Enter")})},
        {"a b", events({ch('a'), ch(' '), ch('b')})},
        {"{Esc}{F1}{F10}{F12}", events({named("Esc"), named("F1"), named("F10"), named("F12")})},
        {"{Up}{Down}{Left}{Right}{PgUp}{PgDn}{Home}{End}",
         events({named("Up"), named("Down"), named("Left"), named("Right"), named("PgUp"), named("PgDn"),
                 named("Home"), named("End")})},
        {"{Ins}{Del}{Bksp}{Tab}{Space}",
         events({named("Ins"), named("Del"), named("Backspace"), named("Tab"), ch(' ')})},
        {"{Alt-X}{Ctrl-Y}{Shift-Tab}{Ctrl-PgUp}{Alt-F4}",
         events({named("Alt-X"), named("Ctrl-Y"), named("Shift-Tab"), named("Ctrl-PgUp"), named("Alt-F4")})},
        {"{enter}{ESC}", events({named("Enter"), named("Esc")})},
        {"{Down*3}x", events({named("Down"), named("Down"), named("Down"), ch('x')})},
        {"{{x}", events({ch('{'), ch('x'), ch('}')})},
        {"}{{{Enter}", events({ch('}'), ch('{'), named("Enter")})},
        {"-5{Enter}", events({ch('-'), ch('5'), named("Enter")})},
    };
    // The script is streamed into the failure text because the rows have no name of their own.
    for (const auto& c : cases) EXPECT_TRUE(same(key_script_events(c.script), c.want)) << c.script;
}

// "ab{Bksp*2}c{{d{F3}" gives five steps: "ab", Backspace, Backspace, "c{d" and F3. A count becomes
// one step per press, and an escaped brace does not split the run of characters around it.
TEST(KeyScript, StepsJoinTypedCharactersAndGiveTheKeyTablesNames) {
    const std::vector<KeyStep> steps = read_key_script("ab{Bksp*2}c{{d{F3}");
    // The indexing below needs all five steps, so a wrong count has to stop the test here.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].text, "ab");
    EXPECT_FALSE(steps[0].named());
    EXPECT_EQ(steps[1].key, "Backspace");
    EXPECT_EQ(steps[2].key, "Backspace");
    EXPECT_EQ(steps[3].text, "c{d");
    EXPECT_EQ(steps[4].key, "F3");
}

// Columns count from 1 and point at the offending part, not always at the opening brace. In
// "{Entr}" column 2 is where the name starts, in "{Down*}" column 6 is the '*', and an unclosed
// "ab{Enter" reports the brace itself at 3.
TEST(KeyScript, AMalformedScriptIsRefusedWithItsColumnAndWhy) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"ab{Enter", "key script \"ab{Enter\", column 3: the '{' is never closed by a '}' (write {{ for a '{')"},
        {"{Esc{Enter}", "key script \"{Esc{Enter}\", column 1: the '{' is never closed by a '}' (write {{ for a '{')"},
        {"x{}", "key script \"x{}\", column 3: an empty key name {}"},
        {"{Entr}", "key script \"{Entr}\", column 2: no key is named \"Entr\" (write {{ for a '{')"},
        {"{Down*}", "key script \"{Down*}\", column 6: the count after '*' in {Down*} is not a number from 1 to 99"},
        {"{Down*x}", "key script \"{Down*x}\", column 6: the count after '*' in {Down*x} is not a number from 1 to 99"},
        {"{Down*0}", "key script \"{Down*0}\", column 6: the count in {Down*0} is 0"},
    };
    for (const auto& c : cases) {
        try {
            (void)read_key_script(c.script);
            // Reached only when no exception came. Without it a malformed script that was accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.script << " was read";
        } catch (const KeyScriptError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(KeyScript, TheHeadlessBackendQueuesTheScriptsKeysInOrder) {
    rt::HeadlessBackend b;
    b.script("G{Enter}");
    b.type("x");
    b.script("{Esc}");
    std::vector<rt::KeyEvent> got;
    // A wait of 0 makes next_key return false as soon as the queue is empty, which ends the loop
    // below.
    rt::KeyEvent k;
    while (b.next_key(k, 0)) got.push_back(k);
    EXPECT_TRUE(same(got, events({ch('G'), named("Enter"), ch('x'), named("Esc")})));
    // The loop above has emptied the queue, so any key counted after this throw could only come
    // from the refused script.
    EXPECT_THROW(b.script("{Nope}"), KeyScriptError);
    EXPECT_EQ(b.keys_left(), 0u) << "a malformed script queues nothing";
}

}  // namespace
}  // namespace plavik::test
