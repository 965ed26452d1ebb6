// The help viewer: the topic's record in its box, the guard against a second
// F1, the missing table, diagnostic creation, Ctrl-W against Esc, and the
// table growing to the topic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/globals.h"
#include "help/help.h"
#include "app/startup.h"
#include "app/app_fixture.h"
#include "platform/core/text.h"
#include "platform/screen/color.h"
#include "platform/ui/picture.h"
#include "support/small_disk.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

const std::string HINT = "use cursor keys to scroll, hit <esc> to return, <ctl-w> to save";

class Help : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        unsetenv("DEBUG");
    }
    // The program's three tables open as start-up leaves them.
    void open_tables(bool with_help) {
        create_settings();
        make_jobs(2, 0);
        rt::WorkAreas& a = rt::runtime().areas;
        a.select(3);
        a.use("PLAVIK.INI", "SETTINGS");
        if (with_help) {
            a.select(2);
            a.use("PLVHLP.DBF", "PLVHLP", HELP_HOLD);
        }
        a.select(1);
        a.use("PLAVIK.DBF", "PLAVIK");
    }
    // A topic's text as the file holds it: through the help area while it
    // holds the table (no second open may take a table being written).
    std::string help_text(long rec) {
        if (rt::Table* held = rt::runtime().areas.area(2)) {
            const long at = held->recno();
            held->go(rec);
            std::string text = held->get("TEXT").text();
            held->go(at);
            return text;
        }
        auto t = rt::Table::open("PLVHLP.DBF");
        t->go(rec);
        return t->get("TEXT").text();
    }
};

TEST_F(Help, F1OnTheMainMenuShowsTopicOneAndRestores) {
    make_help(10);
    keys().script("N{Enter}");          // the first-time question
    keys().script("{F12}");             // the main menu
    keys().script("{F1}{F12}");         // inside the viewer
    keys().script("{F1}");              // a second F1 there does nothing
    keys().script("{F12}{Esc}{F12}");   // the main menu again
    EXPECT_TRUE(until_script_ends([] { PLAVIK({}); }));
    ASSERT_EQ(snaps.size(), 4u) << dump();
    const Snapshot& open = snaps[1];
    EXPECT_EQ(open.rows[4].substr(4, 12), "Help topic 1") << open.text();
    EXPECT_EQ(open.rows[16].substr(4, 63), HINT);
    EXPECT_EQ(open.rows[3].substr(3, 1), "\xda");
    EXPECT_EQ(open.rows[17].substr(67, 1), "\xd9");
    EXPECT_EQ(open.attrs[3][3], rt::parse_pair("N/W"));
    EXPECT_EQ(open.attrs[16][10], rt::parse_pair("N/W"));
    EXPECT_EQ(open.attrs[4][4], rt::parse_pair("W/N"));   // the text inside in normal colours
    EXPECT_EQ(snaps[2], snaps[1]) << snaps[2].text();
    EXPECT_EQ(snaps[3], snaps[0]) << snaps[3].text();
    EXPECT_FALSE(help_open());
    EXPECT_EQ(globals().M_HELP, 1);
}

TEST_F(Help, TheWorkAreaAndTheRegionComeBack) {
    make_help(3);
    open_tables(true);
    rt::runtime().areas.select(3);
    rt::runtime().screen.say(3, 3, "abc");
    rt::runtime().screen.say(17, 60, "under the box");
    const Snapshot before = take_snapshot();
    globals().M_HELP = 3;
    keys().script("{F12}{Esc}");
    HELP();
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snap_areas[0], 2);   // the help table is current while it is shown
    EXPECT_EQ(snaps[0].rows[4].substr(4, 12), "Help topic 3") << snaps[0].text();
    EXPECT_EQ(take_snapshot(), before);
    EXPECT_EQ(rt::runtime().areas.selected(), 3);
    EXPECT_FALSE(help_open());
}

TEST_F(Help, WithoutTheHelpTableOnlyAMessage) {
    open_tables(false);
    keys().script("x");
    HELP();
    EXPECT_FALSE(rt::file_exists("plvhlp.dbf"));
    EXPECT_EQ(rt::runtime().areas.alias(2), "");
    EXPECT_FALSE(help_open());

    EXPECT_TRUE(until_script_ends([] { HELP(); }));
    EXPECT_EQ(rt::rtrim(row(23)),
              "Sorry, no help -- I can't find help file PLAVIK.HLP.  Hit any key to continue...");
}

TEST_F(Help, DiagnosticModeCreatesAnEmptyHelpTable) {
    open_tables(false);
    rt::runtime().areas.select(3);
    globals().M_DEBUG = 1;
    globals().M_HELP = 4;
    keys().script("First words{Ctrl-W}");
    HELP();
    EXPECT_TRUE(rt::file_exists("plvhlp.dbf"));
    EXPECT_TRUE(rt::file_exists("plvhlp.dbt"));
    EXPECT_FALSE(rt::file_exists("new_stru.dbf"));
    rt::WorkAreas& a = rt::runtime().areas;
    EXPECT_EQ(a.alias(2), "PLVHLP");
    EXPECT_EQ(a.alias(1), "PLAVIK");
    EXPECT_EQ(a.alias(3), "SETTINGS");
    EXPECT_EQ(a.selected(), 3);
    EXPECT_EQ(a.area(2)->reccount(), 4);
    EXPECT_EQ(a.area(1)->reccount(), 2);
    a.close_all();
    EXPECT_NE(help_text(4).find("First words"), std::string::npos);
}

TEST_F(Help, DiagnosticModeKeepsAHelpFileThatIsOnDisk) {
    open_tables(false);
    make_help(2);   // appears after start-up, not open
    globals().M_DEBUG = 1;
    keys().script("{Esc}");
    HELP();
    rt::runtime().areas.close_all();
    EXPECT_EQ(help_text(2), "Help topic 2");
}

TEST_F(Help, CtrlWStoresEscDoesNot) {
    make_help(5);
    struct Case { const char* end; bool stored; };
    const std::vector<Case> cases = {{"Esc", false}, {"Ctrl-W", true}};
    for (const Case& c : cases) {
        open_tables(true);
        globals().M_HELP = 2;
        keys().script("New {" + std::string(c.end) + "}");
        HELP();
        rt::runtime().areas.close_all();
        const std::string text = help_text(2);
        if (c.stored) EXPECT_EQ(text.substr(0, 4), "New ") << text;
        else EXPECT_EQ(text, "Help topic 2");
    }
}

// A text the disk cannot take: the message line says so, the editor stays
// with the text as typed, and Ctrl-W once there is room stores it.
TEST_F(Help, ASaveTheDiskCannotTakeStaysInTheEditorWithItsText) {
    const std::string where = dir_ + "/disk";
    SmallDisk disk(where, 256);
    if (!disk.available()) GTEST_SKIP() << disk.why_not();
    ASSERT_EQ(chdir(where.c_str()), 0);
    make_help(3);
    open_tables(true);
    {
        std::ofstream filler("FILLER", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    globals().M_HELP = 2;
    // More than the memo file's last page can take without a new one.
    std::string words = "Kept words ";
    while (words.size() < 9000) words += "and more words ";
    keys().type(words);
    keys().script("{Ctrl-W}");
    EXPECT_TRUE(until_script_ends([] { HELP(); }));
    EXPECT_EQ(rt::rtrim(row(23)), "Help text not saved: No space left on device.  Hit any key to continue...") << dump();
    EXPECT_NE(dump().find("and more words"), std::string::npos) << "the editor, with the text as typed\n" << dump();
    EXPECT_EQ(rt::rtrim(row(0)), "") << "no error line";
    EXPECT_EQ(help_text(2), "Help topic 2") << "the old text stays";

    rt::runtime().screen.clear();
    rt::set_key(rt::K::F11, [] { std::remove("FILLER"); });
    keys().type(words);
    // Ctrl-W fails: the disk is still full; the blank reads the message;
    // F11 makes room, still in the editor; F12; Ctrl-W again.
    keys().script("{Ctrl-W} {F11}{F12}{Ctrl-W}");
    HELP();
    EXPECT_EQ(keys().keys_left(), 0u);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_NE(snaps[0].text().find("and more words"), std::string::npos) << snaps[0].text();
    EXPECT_EQ(rt::rtrim(snaps[0].rows[23]), "") << snaps[0].text();
    rt::runtime().areas.close_all();
    EXPECT_EQ(help_text(2), words) << "typed over the old text once, before the failed save";
    ASSERT_EQ(chdir(dir_.c_str()), 0);
}

TEST_F(Help, ATopicPastTheEndGrowsTheTable) {
    make_help(5);
    open_tables(true);
    globals().M_HELP = 9;
    keys().script("{F12}{Esc}");
    HELP();
    EXPECT_EQ(rt::runtime().areas.area(2)->reccount(), 9);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(rt::rtrim(snaps[0].rows[4].substr(4, 63)), "") << snaps[0].text();
    rt::runtime().areas.close_all();
    EXPECT_EQ(help_text(9), "");
    EXPECT_EQ(help_text(5), "Help topic 5");
}

}  // namespace
}  // namespace plavik::test
