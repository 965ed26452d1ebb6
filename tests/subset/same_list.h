// The check that a criterion is exactly the one kept before.
#pragma once
#include <gtest/gtest.h>

#include "app/globals.h"

namespace plavik::test {

inline void expect_same_list(const Globals& before) {
    const Globals& g = G();
    EXPECT_EQ(g.M_SENTENCE, before.M_SENTENCE);
    EXPECT_EQ(g.M_FILT, before.M_FILT);
    EXPECT_EQ(g.M_PARENS, before.M_PARENS);
    EXPECT_EQ(g.M_HIGHEST, before.M_HIGHEST);
    EXPECT_EQ(g.M_CURRENT, before.M_CURRENT);
    EXPECT_EQ(g.WORD1, before.WORD1);
    EXPECT_EQ(g.WORD2, before.WORD2);
    EXPECT_EQ(g.WORD3, before.WORD3);
    EXPECT_EQ(g.WORD4, before.WORD4);
    EXPECT_EQ(g.POS1, before.POS1);
    EXPECT_EQ(g.POS2, before.POS2);
}

}  // namespace plavik::test
