// The global state's start values for a new run, and the state a screen
// keeps for itself within one run.
#include <gtest/gtest.h>

#include "base/globals.h"
#include "subset/subset_state.h"

namespace plavik::test {
namespace {

struct Kept {
    int top = 1;
    std::string text;
};

TEST(Globals, AScreensOwnStateLastsOneRun) {
    reset_globals();
    run_local<Kept>().top = 7;
    run_local<Kept>().text = "kept";
    EXPECT_EQ(run_local<Kept>().top, 7);
    EXPECT_EQ(run_local<Kept>().text, "kept");
    reset_globals();
    EXPECT_EQ(run_local<Kept>().top, 1);
    EXPECT_EQ(run_local<Kept>().text, "");
}

TEST(Globals, ANewRunStartsWithNoCriterionAndNoCopy) {
    criterion().M_HIGHEST = 3;
    criterion().WORD1(2) = 16;
    globals().M_FILT = "marked";
    subset_state().saved_criterion = criterion();
    reset_globals();
    EXPECT_TRUE(criterion() == Criterion{});
    EXPECT_TRUE(subset_state().saved_criterion == Criterion{});
    EXPECT_EQ(globals().M_FILT, "");
}

}  // namespace
}  // namespace plavik::test
