// The settings table's one way in: opening or creating it, a setting read,
// a setting written.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "data/settings_table.h"
#include "data/tables.h"
#include "platform/io/files.h"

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
    // Starting in another area proves that opening itself selects SETTINGS_AREA.
    rt::R().areas.select(JOBS_AREA);
    rt::Table& t = open_settings_table();
    EXPECT_TRUE(rt::file_exists("PLAVIK.INI"));
    EXPECT_EQ(rt::R().areas.selected(), SETTINGS_AREA);
    EXPECT_EQ(rt::R().areas.alias(SETTINGS_AREA), "SETTINGS");
    EXPECT_EQ(&settings_table(), &t);
    EXPECT_EQ(t.reccount(), 1);
    EXPECT_EQ(setting_number("BAUD"), 2400);
    EXPECT_EQ(setting_number("DELAY"), 18);
    // Character fields come back padded to their width, hence the trim.
    EXPECT_EQ(rt::rtrim(setting_text("UNZIP")), "unzip -o");
    EXPECT_EQ(rt::rtrim(setting_text("BASEIO")), "3F8");
    EXPECT_FALSE(setting_logical("RTS_CTS"));
    rt::R().areas.select(JOBS_AREA);
    EXPECT_EQ(&open_settings_table(), &t) << "an open table is not opened again";
}

TEST_F(SettingsTable, AWrittenSettingIsOnDiskAtOnce) {
    open_settings_table();
    store_setting("BAUD", rt::Value(9600));
    store_setting("ANSI", rt::Value(true));
    store_setting("DIALNO", rt::Value("127.0.0.1:2323"));
    // A second table object reads the file while the first is still open, so an unwritten buffer
    // would show up here.
    auto again = rt::Table::open("PLAVIK.INI");
    EXPECT_EQ(again->get("BAUD").number(), 9600);
    EXPECT_TRUE(again->get("ANSI").logical());
    EXPECT_EQ(rt::rtrim(again->get("DIALNO").text()), "127.0.0.1:2323");
    EXPECT_EQ(setting_number("BAUD"), 9600);
}

}  // namespace
}  // namespace plavik::test
