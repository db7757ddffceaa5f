// One question per domain a run: the names a run has handed on, in any letter case.
#include "SeenNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SeenNames, TellsADomainAgainInAnyLetterCaseAndNothingElse)
{
    TSeenNames seen;
    EXPECT_TRUE(seen.Insert("Alpha", ".com"));
    EXPECT_FALSE(seen.Insert("aLPHA", ".COM"));
    EXPECT_TRUE(seen.Insert("alpha", ".net"));
    EXPECT_TRUE(seen.Insert("alph", "a.com")) << "the name and the suffix stay apart";
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(seen.Insert("n" + std::to_string(i), ".com")) << i;
    for (int i = 0; i < 100000; i += 997)
        ASSERT_FALSE(seen.Insert("N" + std::to_string(i), ".com")) << i;
    EXPECT_EQ(seen.Count(), 100003u);
}

} // namespace
