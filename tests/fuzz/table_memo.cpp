// Fuzz target for the table engine: a data file and its memo file from one
// input (two bytes, little-endian, give the data file's length; the rest is
// the memo file, none when empty). A table either opens or is refused with
// a reason; one that opens is read through, filtered, appended to with a
// value in every field, emptied and opened again, each step either working
// or failing with a table error, and what was written reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_target.h"
#include "platform/table/table.h"

namespace {

[[noreturn]] void broken() { std::abort(); }

rt::Value sample(const rt::FieldDef& f) {
    switch (f.type) {
        case 'N': return rt::Value(7);
        case 'L': return rt::Value(true);
        case 'D': return rt::Value(rt::Date::from_ymd(2026, 12, 23));
        case 'M': return rt::Value(std::string("memo text\r\nsecond line"));
        default: return rt::Value(std::string("X"));
    }
}

void read_through(rt::Table& t) {
    for (t.go_top(); !t.eof(); t.skip())
        for (size_t i = 0; i < t.fields().size(); ++i) t.get(int(i));
    t.go_bottom();
    t.skip(-1);
}

}  // namespace

int fuzz_one(const uint8_t* data, size_t size) {
    plavik::fuzz::fresh_dir();
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t dbf_len = in.size() < 2 ? 0 : std::min(in.size() - 2, size_t(uint8_t(in[0]) | uint8_t(in[1]) << 8));
    plavik::fuzz::put("T.DBF", in.size() < 2 ? in : in.substr(2, dbf_len));
    if (in.size() > 2 + dbf_len) plavik::fuzz::put("T.DBT", in.substr(2 + dbf_len));

    std::unique_ptr<rt::Table> t;
    try {
        t = rt::Table::open("T");
    } catch (const rt::TableError& e) {
        if (std::string(e.what()).empty()) broken();
        return 0;
    }
    long before = 0;
    int memo_field = -1;
    try {
        before = t->reccount();
        read_through(*t);
        if (!t->fields().empty()) {
            t->set_filter(".NOT. EMPTY(" + t->fields()[0].name + ")");
            t->count();
            read_through(*t);
            t->set_filter("");
        }
        t->append_blank();
        for (size_t i = 0; i < t->fields().size(); ++i) {
            t->set(int(i), sample(t->fields()[i]));
            if (t->fields()[i].type == 'M') memo_field = int(i);
        }
        t->flush();
    } catch (const rt::TableError& e) {
        if (std::string(e.what()).empty()) broken();
        return 0;
    }
    t.reset();

    try {
        t = rt::Table::open("T");
    } catch (const rt::TableError&) {
        broken();   // what was written must open again
    }
    try {
        if (t->reccount() != before + 1) broken();
        t->go(before + 1);
        if (memo_field >= 0 && !(t->get(memo_field) == sample(t->fields()[size_t(memo_field)]))) broken();
        t->zap();
        t->flush();
    } catch (const rt::TableError& e) {
        if (std::string(e.what()).empty()) broken();
        return 0;
    }
    t.reset();
    try {
        t = rt::Table::open("T");
        if (t->reccount() != 0) broken();
    } catch (const rt::TableError&) {
        broken();
    }
    return 0;
}
