// The unzip screen: the command offered from the settings and the last
// download, the typed case kept, Esc, an empty command, the command's
// output on the screen and the processor's own message for a bad command.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app_fixture.h"
#include "base/message_line.h"
#include "comm/modem_run.h"
#include "comm/unzip.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

class Unzip : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        create_settings();
        rt::WorkAreas& a = rt::runtime().areas;
        a.select(SETTINGS_AREA);
        a.use("PLAVIK.INI", "SETTINGS");
        a.select(JOBS_AREA);
    }
    void set_unzip(const std::string& cmd) {
        rt::Table* t = rt::runtime().areas.area(SETTINGS_AREA);
        t->set("UNZIP", rt::Value(cmd));
        t->flush();
    }
    // Runs UNZIP to the final "Hit any key" (the script ends there).
    void run() { EXPECT_TRUE(until_script_ends([] { UNZIP(); })) << dump(); }
    bool output_shows(const std::string& text) const {
        for (int r = 6; r <= 22; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Unzip, NewSettingsUnpackTheDownloadedArchive) {
    ASSERT_EQ(std::system("printf 'REGISTRY\\n' > wao.txt && zip -q WAO.ZIP wao.txt && rm wao.txt"), 0);
    modem_run().M_DOWNLOAD = PADR("WAO.ZIP", 64);
    keys().script("{Enter}");
    run();
    EXPECT_EQ(row(4).substr(0, 26), "Please enter unzip command");
    EXPECT_EQ(at(5, 0, 17), "unzip -o WAO.ZIP ");
    EXPECT_EQ(read_file("wao.txt"), "REGISTRY\n");
    EXPECT_TRUE(output_shows(": wao.txt")) << dump();   // "extracting:" or "inflating:"
    EXPECT_EQ(row(23).substr(0, 26), "Hit any key to continue...");
    // The first line of output sits right below the field once scrolled.
    EXPECT_NE(row(6).find("Archive:  WAO.ZIP"), std::string::npos) << dump();
}

TEST_F(Unzip, ADownloadWhoseNameStartsWithADashIsOfferedAsAFileName) {
    ASSERT_EQ(std::system("printf 'DASHED\\n' > wao.txt && zip -q ./-L.ZIP wao.txt && rm wao.txt"), 0);
    modem_run().M_DOWNLOAD = PADR("-L.ZIP", 64);
    keys().script("{Enter}");
    run();
    EXPECT_EQ(at(5, 0, 18), "unzip -o ./-L.ZIP ");
    EXPECT_EQ(read_file("wao.txt"), "DASHED\n") << dump();
}

TEST_F(Unzip, AnEmptyCommandAndNoDownloadOfferABlankFieldThatKeepsTheTypedCase) {
    set_unzip("");
    keys().script("echo MiXeD Case{Enter}");
    run();
    EXPECT_TRUE(output_shows("MiXeD Case")) << dump();
    EXPECT_EQ(row(6).substr(0, 10), "MiXeD Case");
}

TEST_F(Unzip, TheBlankFieldIs64Columns) {
    set_unzip("");
    EXPECT_TRUE(until_script_ends([] { UNZIP(); }));   // waits in the field
    const rt::Attr field = rt::runtime().screen.colors().enhanced;
    EXPECT_EQ(at(5, 0, 64), std::string(64, ' '));
    EXPECT_EQ(attr(5, 0), field);
    EXPECT_EQ(attr(5, 63), field);
    EXPECT_NE(attr(5, 64), field);
}

TEST_F(Unzip, EscRunsNothing) {
    set_unzip("touch RAN");
    keys().script("{Esc}");
    UNZIP();
    EXPECT_FALSE(rt::file_exists("RAN"));
}

TEST_F(Unzip, ACommandThatCannotRunShowsTheProcessorsMessage) {
    set_unzip("no-such-unzipper -o");
    modem_run().M_DOWNLOAD = PADR("WAO.ZIP", 64);
    keys().script("{Enter}");
    run();
    EXPECT_TRUE(output_shows("not found")) << dump();
    EXPECT_EQ(row(23).substr(0, 26), "Hit any key to continue...");
}

TEST_F(Unzip, AnExistingSettingsTableKeepsItsCommand) {
    set_unzip("pkunzip");
    modem_run().M_DOWNLOAD = PADR("WAO.ZIP", 64);
    EXPECT_TRUE(until_script_ends([] { UNZIP(); }));
    EXPECT_EQ(at(5, 0, 16), "pkunzip WAO.ZIP ");
}

}  // namespace
}  // namespace plavik::test
