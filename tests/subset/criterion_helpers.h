// Helpers for the criterion's tests: items made in one line, a criterion
// built item by item, and the check that it is exactly the one kept before.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "subset/criterion.h"

namespace plavik::test {

inline CritItem cond(int k, int op, rt::Value v, int conn = 0) { return CritItem{k, op, std::move(v), conn}; }
inline CritItem paren(int k, int conn = 0) { return CritItem{k, 0, rt::Value(0), conn}; }
inline std::string word17(const std::string& w) { return w.size() >= 17 ? w : w + std::string(17 - w.size(), ' '); }
inline CritItem title(const std::string& w, int conn = 0) { return cond(kind::TITLE, 1, rt::Value(word17(w)), conn); }

inline void build(const std::vector<CritItem>& items) {
    crit_clear();
    for (const CritItem& it : items) ASSERT_TRUE(crit_append(it));
}

inline void expect_same_list(const Criterion& before) {
    const Criterion& now = criterion();
    EXPECT_TRUE(now == before) << "now:    " << now.M_HIGHEST << " items, \"" << now.M_SENTENCE << "\", "
                               << now.M_FILT << "\nbefore: " << before.M_HIGHEST << " items, \""
                               << before.M_SENTENCE << "\", " << before.M_FILT;
}

}  // namespace plavik::test
