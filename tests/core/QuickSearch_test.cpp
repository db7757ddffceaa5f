// The quick search's texts: which it checks, in which order.
#include "QuickSearch.h"

#include <gtest/gtest.h>

namespace {

TEST(QuickSearchTexts, StarsAndSuggestionsGiveTheTextsInOrder)
{
    const struct
    {
        const char* typed;
        bool suggest;
        std::size_t count;
        std::vector<std::pair<std::size_t, std::string>> someTexts; // index, text
    } cases[] = {
        {"micro", false, 1, {{0, "micro"}}},
        {"micr*", false, 27, {{0, "micr*"}, {1, "micra"}, {2, "micrb"}, {26, "micrz"}}},
        {"*a*", false, 27, {{1, "aaa"}, {2, "bab"}, {26, "zaz"}}},
        {"name",
         true,
         56,
         {{0, "name"},
          {1, "ename"},
          {4, "i-name"},
          {30, "coolname"},
          {31, "namechoose"},
          {40, "name-direct"},
          {55, "nameparty"}}},
        // With both, the suggestions go around the text as typed; cleaning drops its star.
        {"ab*", true, 82, {{26, "abz"}, {27, "eab*"}, {81, "ab*party"}}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> texts = QuickSearchTexts(c.typed, c.suggest);
        ASSERT_EQ(texts.size(), c.count) << c.typed;
        for (const auto& [index, text] : c.someTexts)
            EXPECT_EQ(texts[index], text) << c.typed << " #" << index;
    }
}

} // namespace

namespace {

// The grid's rows: the typed name once, then its variants; a text that cleans to nothing has none.
TEST(InstantNames, ATextThatCleansToNothingHasNoVariants)
{
    const TScanOptions options;
    const struct
    {
        const char* typed;
        bool suggest;
        std::size_t count;
    } cases[] = {
        {"garden", false, 1},
        // Hyphens stripped, "i-garden" is "igarden": shown once.
        {"garden", true, 3},
        {"", true, 0},
        {"--- !!", true, 0},
    };
    const std::vector<std::string> variants = {"igarden", "i-garden", "gardenhq"};
    for (const auto& c : cases)
        EXPECT_EQ(InstantNames(c.typed, c.suggest ? variants : std::vector<std::string>{}, options).size(),
                  c.count)
            << '"' << c.typed << '"';
}

} // namespace
