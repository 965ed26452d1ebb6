// The header test: "FEDERAL " at offset 32 and the issue date at offset 71.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "import/registry.h"
#include "support/headless.h"

namespace plavik::test {
namespace {

// Feeds small files to REGISTRY and checks its verdict, the date it leaves in
// line_reader().M_TEMPDAT and the message it may show on row 23. The helper here builds a first
// line from 32 filler bytes, the marker, spaces up to offset 71 and the date, so an eight-byte
// marker is followed by 31 spaces. A second argument of true makes a refusal show its message and
// wait for a key.
std::string header(const std::string& federal, const std::string& date) {
    std::string h = std::string(32, 'x') + federal;
    h.resize(71, ' ');
    return h + date;
}

class RegistryHeader : public Headless {};

TEST_F(RegistryHeader, Cases) {
    struct Case { const char* what; std::string bytes; bool ok; std::string tempdat; };
    const std::vector<Case> cases = {
        {"registry", header("FEDERAL ", "01/09/26") + "\r\nmore\r\n", true, "01/09/26"},
        {"header line only", header("FEDERAL ", "12/31/99"), true, "12/31/99"},
        {"date cut short", header("FEDERAL ", "01/0"), true, "01/0    "},
        {"no date at all", std::string(32, ' ') + "FEDERAL ", true, "        "},
        {"fewer than 40 bytes", std::string(32, ' ') + "FEDERAL", false, ""},
        {"FEDERAL and no space", header("FEDERALX", "01/09/26"), false, ""},
        {"FEDERAL in small letters", header("federal ", "01/09/26"), false, ""},
        {"FEDERAL one column late", header(" FEDERAL ", "01/09/26"), false, ""},
        {"empty", "", false, ""},
    };
    for (const Case& c : cases) {
        write_file("reg.txt", c.bytes);
        EXPECT_EQ(REGISTRY("reg.txt", false), c.ok) << c.what;
        // M_TEMPDAT is compared for accepted files only. A short date is expected padded to eight
        // characters: "01/0" gains four spaces.
        if (c.ok) {
            EXPECT_EQ(line_reader().M_TEMPDAT, c.tempdat) << c.what;
        }
    }
    EXPECT_FALSE(REGISTRY("missing.txt", false));
    // Six refusals came before this, five from the table and the missing file, and none may have
    // left text on the message row.
    EXPECT_EQ(row(23), std::string(80, ' ')) << "silent test";
}

TEST_F(RegistryHeader, NamesMatchWithoutCase) {
    write_file("wao.txt", header("FEDERAL ", "01/09/26"));
    EXPECT_TRUE(REGISTRY("WAO.TXT", false));
}

TEST_F(RegistryHeader, ReportedFailureShowsTheMessage) {
    write_file("junk.txt", "not a registry at all, just some text that is long enough\r\n");
    keys().script("{Enter}");
    EXPECT_FALSE(REGISTRY("junk.txt", true));
    EXPECT_EQ(keys().keys_left(), 0u) << "the message waits for a key";
    EXPECT_TRUE(keys().tones().size() >= 1u);
}

TEST_F(RegistryHeader, ReportedFailureText) {
    write_file("junk.txt", "short");
    // No key scripted: the message's wait ends the script, with the text on screen.
    EXPECT_THROW(REGISTRY("junk.txt", true), rt::ScriptExhausted);
    EXPECT_EQ(at(23, 0, 57), "Bad job registry file format.  Hit any key to continue...") << dump();
}

}  // namespace
}  // namespace plavik::test
