// The settings table PLAVIK.INI, the one way in for every subsystem: the
// open table, its opening (or creation), a setting read by its field name,
// and a setting written.
#pragma once
#include <string>

#include "platform/table/table.h"

namespace plavik {

constexpr const char* SETTINGS_FILE = "PLAVIK.INI";
constexpr const char* SETTINGS_ALIAS = "SETTINGS";
// Many PLAVIKs may read the settings; one that saves a setting holds the
// table alone while it writes.
constexpr rt::Table::Hold SETTINGS_HOLD = rt::Table::Hold::SharedUntilWritten;

// True when the settings table is open in its work area.
bool settings_open();
// The settings table in its work area (TableError when it is not open).
rt::Table& settings_table();
// The settings work area selected, the table opened there when it is not
// open yet, and created first (with its defaults) when PLAVIK.INI is missing.
rt::Table& open_settings_table();

// A field of the settings record; blank (false, 0, "") when the table is not open.
rt::Value setting(const char* field);
inline double setting_number(const char* field) { return setting(field).number(); }
inline std::string setting_text(const char* field) { return setting(field).text(); }
inline bool setting_logical(const char* field) { return setting(field).logical(); }

// A field of the settings record set and written out at once, on the disk
// before this returns.
void store_setting(const char* field, const rt::Value& v);

}  // namespace plavik
