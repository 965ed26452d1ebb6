// The settings table: opening or creation, a setting read and written.
#include "data/settings_table.h"

#include "base/retry.h"
#include "data/tables.h"
#include "platform/io/files.h"
#include "platform/overlay/held_region.h"
#include "platform/table/workareas.h"

namespace plavik {

bool settings_open() { return rt::runtime().areas.area(SETTINGS_AREA) != nullptr; }

rt::Table& settings_table() { return table_in_area(SETTINGS_AREA, "settings"); }

rt::Table& open_settings_table() {
    rt::WorkAreas& a = rt::runtime().areas;
    a.select(SETTINGS_AREA);
    if (!a.current()) {
        if (!rt::file_exists(SETTINGS_FILE)) with_retry([] { create_settings(); });
        with_retry([&a] { a.use(SETTINGS_FILE, SETTINGS_ALIAS, SETTINGS_HOLD); });
    }
    return *a.current();
}

rt::Value setting(const char* field) {
    const rt::Table* t = rt::runtime().areas.area(SETTINGS_AREA);
    return t ? t->get(field) : rt::Value();
}

void store_setting(const char* field, const rt::Value& v) {
    rt::Table& t = settings_table();
    // Held by another PLAVIK too, the table cannot be written: the error
    // line asks to retry.
    with_retry([&] {
        t.set(field, v);
        t.sync();
    });
}

}  // namespace plavik
