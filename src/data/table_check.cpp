// Tables proved against their field lists, and names that are not files.
#include "data/table_check.h"

#include "data/settings_table.h"
#include "data/tables.h"

#include <cstdlib>

#include "platform/core/text.h"
#include "platform/io/files.h"

namespace plavik {

// Describes the program's tables and tells whether an open one has the expected fields. The kinds
// point at the compact strings of the table layouts; field_list() cuts such strings into
// definitions, and wrong_fields() compares these with the table's own, answering with a phrase for
// a message or "" when they agree.
const TableKind& jobs_kind() {
    static const TableKind kind{"PLAVIK.DBF", "PLAVIK.DBT", "PLAVIK", JOBS_NAMES, JOBS_TYPES, JOBS_WIDTHS};
    return kind;
}
const TableKind& help_kind() {
    static const TableKind kind{"PLVHLP.DBF", "PLVHLP.DBT", "PLVHLP", HELP_NAMES, HELP_TYPES, HELP_WIDTHS};
    return kind;
}
const TableKind& settings_kind() {
    static const TableKind kind{SETTINGS_FILE, "", SETTINGS_ALIAS, SETTINGS_NAMES, SETTINGS_TYPES, SETTINGS_WIDTHS};
    return kind;
}

namespace {

const char* type_word(char type) {
    switch (type) {
        case 'C': return "character";
        case 'N': return "numeric";
        case 'L': return "logical";
        case 'D': return "date";
        case 'M': return "memo";
        default: return "known";
    }
}

}  // namespace

std::vector<rt::FieldDef> field_list(const std::string& names, const std::string& types, const std::string& widths) {
    std::vector<rt::FieldDef> out;
    // The digits per width follow from the lengths: the jobs table has 38 characters for 19 types,
    // so 2 each, the settings table 51 for 17, so 3.
    const size_t group = types.empty() ? 0 : widths.size() / types.size();
    for (size_t i = 0; i < types.size(); ++i) {
        rt::FieldDef f;
        // Names are cut by position, not at blanks: ANNOUNCENO fills its slot of 10 and NO_JOBS
        // follows it directly.
        f.name = rt::rtrim(names.size() > 10 * i ? names.substr(10 * i, 10) : std::string());
        f.type = types[i];
        // atoi skips the blanks that pad a width, so "  6" gives 6.
        f.len = std::atoi(widths.substr(group * i, group).c_str());
        out.push_back(f);
    }
    return out;
}

std::string wrong_fields(const rt::Table& t, const std::vector<rt::FieldDef>& expected) {
    const std::vector<rt::FieldDef>& have = t.fields();
    for (const rt::FieldDef& want : expected) {
        const int i = t.field_index(want.name);
        if (i < 0) return "no field " + want.name;
        const rt::FieldDef& f = have[size_t(i)];
        if (f.type != want.type) return want.name + " is not a " + type_word(want.type) + " field";
        if (f.len != want.len || f.dec != want.dec)
            return want.name + " is " + std::to_string(f.len) + " wide, not " + std::to_string(want.len);
    }
    // Each expected field has been found by now, so a differing count comes from a field besides
    // them or from a repeated name.
    if (have.size() != expected.size()) {
        for (const rt::FieldDef& f : have) {
            bool known = false;
            for (const rt::FieldDef& want : expected) known = known || rt::iequals(f.name, want.name);
            if (!known) return "a field " + f.name + " besides its own";
        }
        // No name was unknown, so one must occur more than once.
        return "a field twice";
    }
    return "";
}

// Stops at the first name that fails, so the message is about one file; an empty list gives "".
std::string names_not_files(const std::vector<std::string>& names) {
    for (const std::string& n : names)
        if (rt::not_a_file(n)) return n + " is not a file";
    return "";
}

}  // namespace plavik
