// The settings table's one way in: opening or creating it, a setting read,
// a setting written.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "data/settings_table.h"
#include "data/tables.h"
#include "platform/io/files.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

using SettingsTable = AppTest;

// Calls the settings accessors against a table that is first closed, then created, then written.
// Opening has to come first: while the table is closed, readers return blank, zero or false, but
// settings_table() and store_setting() throw. The later tests use open_settings_table(), which
// also moves the selected work area.
TEST_F(SettingsTable, NotOpenReadsBlankAndRefusesAWrite) {
    EXPECT_FALSE(settings_open());
    EXPECT_THROW(settings_table(), rt::TableError);
    EXPECT_EQ(setting("BAUD"), rt::Value());
    EXPECT_EQ(setting_number("BAUD"), 0);
    EXPECT_EQ(setting_text("UNZIP"), "");
    EXPECT_FALSE(setting_logical("ANSI"));
    EXPECT_THROW(store_setting("BAUD", rt::Value(9600)), rt::TableError);
}

TEST_F(SettingsTable, OpeningCreatesTheDefaultsAndReadsThemTyped) {
    rt::runtime().areas.select(JOBS_AREA);
    rt::Table& t = open_settings_table();
    EXPECT_TRUE(rt::file_exists("PLAVIK.INI"));
    EXPECT_EQ(rt::runtime().areas.selected(), SETTINGS_AREA);
    EXPECT_EQ(rt::runtime().areas.alias(SETTINGS_AREA), "SETTINGS");
    EXPECT_EQ(&settings_table(), &t);
    EXPECT_EQ(t.reccount(), 1);
    EXPECT_EQ(setting_number("BAUD"), 2400);
    EXPECT_EQ(setting_number("DELAY"), 18);
    EXPECT_EQ(rt::rtrim(setting_text("UNZIP")), "unzip -o");
    EXPECT_EQ(rt::rtrim(setting_text("BASEIO")), "3F8");
    EXPECT_FALSE(setting_logical("RTS_CTS"));
    rt::runtime().areas.select(JOBS_AREA);
    EXPECT_EQ(&open_settings_table(), &t) << "an open table is not opened again";
}

TEST_F(SettingsTable, AWrittenSettingIsOnDiskAtOnce) {
    open_settings_table();
    store_setting("BAUD", rt::Value(9600));
    store_setting("ANSI", rt::Value(true));
    store_setting("DIALNO", rt::Value("127.0.0.1:2323"));
    // The table stays held by its work area: the file's own bytes show it.
    // The record after the header: PORT (1), BAUD (6), PARITY, STOP, WORD,
    // DUPLEX (1 each), ANSI (1), BBS_NAME (20), DIALNO (20).
    std::ifstream f("PLAVIK.INI", std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t rec = 32 + 17 * 32 + 1;
    ASSERT_GT(ini.size(), rec + 1 + 1 + 6 + 4 + 1 + 20 + 20);
    EXPECT_EQ(ini.substr(rec + 2, 6), "  9600");
    EXPECT_EQ(ini.substr(rec + 12, 1), "T");
    EXPECT_EQ(ini.substr(rec + 33, 20), "127.0.0.1:2323      ");
    EXPECT_EQ(setting_number("BAUD"), 9600);
}

}  // namespace
}  // namespace plavik::test
