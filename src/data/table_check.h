// Whether what is on disk under a table's names is the table the program
// expects: regular files, and the fields of its field list.
#pragma once
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace plavik {

// One of the program's tables: its files, its alias and its field list.
struct TableKind {
    const char* file;
    const char* memo;   // "" without a memo file
    const char* alias;
    const char* names;
    const char* types;
    const char* widths;
};
const TableKind& jobs_kind();
const TableKind& help_kind();
const TableKind& settings_kind();

// The fields of a field list (names in slots of 10, types, widths), as
// NEW_APPEND makes them.
std::vector<rt::FieldDef> field_list(const std::string& names, const std::string& types, const std::string& widths);

// Why an open table is not one of the field list ("" when it is): each of
// its fields, by name, with that type and width, and no field besides.
// The order of the fields does not matter: every access goes by name.
std::string wrong_fields(const rt::Table& t, const std::vector<rt::FieldDef>& expected);

// The first of the names that is there but not as a regular file (a
// directory, a FIFO, a device, a link to one or a link leading nowhere),
// as "NAME is not a file"; "" when there is none.
std::string names_not_files(const std::vector<std::string>& names);

}  // namespace plavik
