// Helpers for the subset screens' tests: a jobs table open in work area 1,
// criteria built item by item, and the highlighted cells of a row.
#pragma once
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/globals.h"
#include "app/message_line.h"
#include "subset/criterion.h"

namespace plavik::test {

inline CritItem cond(int k, int op, rt::Value v, int conn = 0) { return CritItem{k, op, std::move(v), conn}; }
inline CritItem paren(int k, int conn = 0) { return CritItem{k, 0, rt::Value(0), conn}; }
inline std::string word17(const std::string& w) { return w.size() >= 17 ? w : w + std::string(17 - w.size(), ' '); }
inline CritItem title(const std::string& w, int conn = 0) { return cond(kind::TITLE, 1, rt::Value(word17(w)), conn); }

class SubsetTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_jobs(jobs_in_table, 1);
        rt::WorkAreas& a = rt::R().areas;
        a.select(1);
        a.use("PLAVIK.DBF", "PLAVIK");
    }
    static void build(const std::vector<CritItem>& items) {
        crit_clear();
        for (const CritItem& it : items) ASSERT_TRUE(crit_append(it));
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
