// The table engine's test fixture: the sample table (three records, the
// last blank) and a table of ten, made in a directory of the test's own.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "platform/table/workareas.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace {

using rt::Date;
using rt::Table;
using rt::TableError;
using rt::Value;

const std::vector<rt::FieldDef> SAMPLE = {
    {"MARKED", 'L', 1, 0}, {"TITLE", 'C', 10, 0}, {"GRADE", 'N', 2, 0},
    {"PAY", 'N', 7, 2},    {"DATE1", 'D', 8, 0},  {"REMARKS", 'M', 10, 0},
};

std::string long_memo() {
    std::string s;
    char buf[32];
    for (int i = 0; i < 150; ++i) {
        std::snprintf(buf, sizeof buf, "line %03d\r\n", i);
        s += buf;
    }
    return s;
}

class TableTest : public plavik::test::TempDirTest {
protected:
    // Runs a python snippet over dbfread with the file name as argv[1].
    static std::string python(const std::string& code, const std::string& file) {
        put("read.py", code);
        return plavik::test::command_output("/usr/bin/python3 read.py " + file);
    }
    // The sample table: three records, the third left blank.
    static void make_sample(const std::string& name = "JOBS") {
        Table::create(name, SAMPLE);
        auto t = Table::open(name);
        t->append_blank();
        t->set("MARKED", Value(true));
        t->set("TITLE", Value("ENGINEER"));
        t->set("GRADE", Value(12));
        t->set("PAY", Value(1234.5));
        t->set("DATE1", Value(Date::from_ymd(1993, 3, 5)));
        t->set("REMARKS", Value("short memo"));
        t->append_blank();
        t->set("MARKED", Value(false));
        t->set("TITLE", Value("A VERY LONG TITLE"));
        t->set("GRADE", Value(5));
        t->set("PAY", Value(-3.25));
        t->set("DATE1", Value(Date::from_ymd(2026, 12, 23)));
        t->set("REMARKS", Value(long_memo()));
        t->append_blank();
    }
    // Ten records, GRADE 1..10, TITLE "T1".."T10", REMARKS "KEY" on the even ones.
    static std::unique_ptr<Table> make_ten() {
        Table::create("TEN", SAMPLE);
        auto t = Table::open("TEN");
        for (int i = 1; i <= 10; ++i) {
            t->append_blank();
            t->set("GRADE", Value(i));
            t->set("TITLE", Value("T" + std::to_string(i)));
            if (i % 2 == 0) t->set("REMARKS", Value("has KEY " + std::to_string(i)));
        }
        t->go_top();
        return t;
    }
};

// The 16-bit little-endian number at `at` of a file's bytes.
unsigned u16(const std::string& b, size_t at) { return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8; }

}  // namespace
