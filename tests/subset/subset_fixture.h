// Helpers for the subset screens' tests: a jobs table open in work area 1,
// criteria built item by item (criterion_helpers.h), and the highlighted cells of a row.
#pragma once
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "base/globals.h"
#include "base/message_line.h"
#include "subset/criterion.h"
#include "subset/criterion_helpers.h"
#include "platform/platform.h"

namespace plavik::test {

class SubsetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_jobs(jobs_in_table, 1);
        rt::WorkAreas& a = rt::runtime().areas;
        a.select(1);
        a.use("PLAVIK.DBF", "PLAVIK");
    }
    // The row as '#' where the cell has the attribute and '.' elsewhere.
    std::string cells(int r, rt::Attr a) const {
        std::string s;
        for (int c = 0; c < rt::COLS; ++c) s += attr(r, c) == a ? '#' : '.';
        return s;
    }
    // '#' for columns from..to, '.' elsewhere.
    static std::string marks(int from, int to) {
        std::string s(rt::COLS, '.');
        for (int c = from; c <= to; ++c) s[size_t(c)] = '#';
        return s;
    }
    size_t tones() { return keys().tones().size(); }

    int jobs_in_table = 3;
    const rt::Attr FLASH2 = rt::parse_colors("N/W*,W*/N").standard;
    const rt::Attr NORM = rt::parse_colors("W/N").standard;
    const rt::Attr INV = rt::parse_colors("N/W").standard;
};

}  // namespace plavik::test
