// The quick search's texts: which it checks, in which order.
#include "QuickSearch.h"
#include "TypedName.h"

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

namespace {

// A typed name is asked as typed or refused, one way for every front end: the grid showed
// "garden" for "garden24" (the scan's Strip Numbers), the agent asked "alphacom" for "alpha.com".
TEST(ParseTypedName, ATypedNameIsAskedAsTypedOrRefusedWithItsReason)
{
    const std::string tooLong(64, 'a');
    const struct
    {
        const char* typed;
        bool patterns;
        const char* name; // empty: refused
        const char* says; // in the refusal
    } cases[] = {
        {"garden24", false, "garden24", ""},
        {"  my-garden \t", false, "my-garden", ""},
        {"Zürich", false, "Zürich", ""},
        {"sun*", true, "sun*", ""},
        {"sun*", false, "", "letters, digits and hyphens"},
        {"alpha.com", false, "", "without its suffix"},
        {"garden shop", false, "", "letters, digits and hyphens"},
        {"ca cb cc cd ce", false, "", "letters, digits and hyphens"},
        {"gar_den", false, "", "letters, digits and hyphens"},
        {"-garden", false, "", "no valid name"},
        {"ab--cd", false, "", "no valid name"},
        {tooLong.c_str(), false, "", "no valid name"},
        {"", false, "", "cannot be blank"},
        {"   ", false, "", "cannot be blank"},
    };
    for (const auto& c : cases) {
        const TTypedName typed = ParseTypedName(c.typed, true, c.patterns);
        EXPECT_EQ(typed.Name, c.name) << '"' << c.typed << '"';
        EXPECT_NE(typed.Error.find(c.says), std::string::npos) << '"' << c.typed << "\": " << typed.Error;
        EXPECT_EQ(typed.Error.empty(), *c.name != 0) << '"' << c.typed << '"';
    }
    EXPECT_NE(ParseTypedName("Zürich", false).Error, "") << "international names off: ASCII only";

    TScanOptions stripping;
    stripping.StripNumbers = true;
    stripping.StripHashes = true;
    const std::vector<TCandidate> names = InstantNames("garden-24", {"garden-24hq"}, stripping);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].Name, "garden-24") << "the strip switches are for the words of files";
    EXPECT_EQ(names[1].Name, "gardenhq") << "an idea is cleaned as a word is";
    EXPECT_TRUE(InstantNames("alpha.com", {"alphahq"}, stripping).empty());
}

} // namespace
