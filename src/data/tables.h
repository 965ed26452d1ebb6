// The program's tables: layouts, creation from the compact field lists, and
// the date stamps that record the registry's issue date.
#pragma once
#include <string>
#include <vector>

#include "platform/core/date.h"
#include "platform/table/table.h"

namespace plavik {

// The work areas the tables stay open in for the whole run.
constexpr int JOBS_AREA = 1;       // PLAVIK.DBF, alias PLAVIK, current by default
constexpr int HELP_AREA = 2;       // PLVHLP.DBF, alias PLVHLP
constexpr int SETTINGS_AREA = 3;   // PLAVIK.INI, alias SETTINGS
// The help texts are read by every PLAVIK on the data directory and written
// now and then by one: held shared, alone only while written.
constexpr rt::Table::Hold HELP_HOLD = rt::Table::Hold::SharedUntilWritten;

// The field lists of the three tables (names in slots of 10, types, widths).
extern const char* const JOBS_NAMES;
extern const char* const JOBS_TYPES;
extern const char* const JOBS_WIDTHS;
extern const char* const SETTINGS_NAMES;
extern const char* const SETTINGS_TYPES;
extern const char* const SETTINGS_WIDTHS;
extern const char* const HELP_NAMES;
extern const char* const HELP_TYPES;
extern const char* const HELP_WIDTHS;

// Creates the table `file` from the three strings, read as a structure
// of one entry per field (see field_list()). Leaves the new table closed
// and the work areas as they were.
void NEW_APPEND(const std::string& names, const std::string& types,
                const std::string& widths, const std::string& file);

// PLAVIK.INI with its one record of defaults.
void create_settings();
// The empty jobs table PLAVIK.DBF with PLAVIK.DBT. A PLAVIK.DBT found
// without its PLAVIK.DBF is kept aside first (see keep_aside()); the name
// it was given is returned ("" when there was none).
std::string create_jobs();

// Gives a file a name of its own beside it, so that nothing replaces it:
// NAME.EXT becomes NAMEnn.EXT, nn the first of 01..99 that is free.
// Returns the new name; TableError (open failure) when it cannot be renamed.
std::string keep_aside(const std::string& file);
// The same for the files of one table, all under one number (those that
// exist; the data file first): returns the data file's new name.
std::string keep_aside(const std::vector<std::string>& files);

// The table open in a work area; TableError "The NAME table is not open"
// when there is none.
rt::Table& table_in_area(int area, const std::string& name);

// Opens PLAVIK.DBF in the jobs work area and selects it (an open failure
// asks "Retry? (Y/N)").
void open_jobs();

// The date of a file's date stamp; blank when the file cannot be opened.
rt::Date FDATE(const std::string& file);
// The native functions: the date word of a handle, and setting it.
int GETDATE(int handle);
int SETDATE(int handle, int year80, int month, int day);

}  // namespace plavik
