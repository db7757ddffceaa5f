// The name generators, each from a seed word to its ideas, and the maker that cleans, filters, asks
// each once, drops the taken and ranks them. The affixes and syllables are the program's own files.
#include "Ideas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Loaded once and shared by all tests. The WordNet folder and hack suffixes are set here, so the
// hack cases rest on this list: "delicious" ends in "us" and gives delicio.us.
const TIdeaData& Data()
{
    static const TIdeaData data = [] {
        TIdeaData read = TIdeaData::Load(SOLLENTRA_DATA_DIR);
        read.WordNetFolder = "/usr/share/wordnet";
        read.HackSuffixes = {"us", "la", "io", "ly", "me", "at"};
        return read;
    }();
    return data;
}

// Runs one generator by its key and checks that each idea names that generator and gives a reason.
// It collects name plus suffix, so hack ideas appear dotted, and the callback returns true for
// every idea.
std::vector<std::string> Generated(std::string_view key, TIdeaRequest request)
{
    std::vector<std::string> names;
    FindGenerator(key)->Generator.Generate(request, Data(), [&](TIdea&& idea) {
        EXPECT_EQ(idea.Generator, key);
        EXPECT_FALSE(idea.Why.empty()) << idea.Name;
        names.push_back(idea.Name + idea.Suffix);
        return true;
    });
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(IdeaGenerators, EachMakesItsIdeasFromTheWordsTyped)
{
    // Each row gives a generator key, its words, whether hyphens are kept, the names that must
    // appear and the names that must not.
    const struct
    {
        const char* key;
        std::vector<std::string> words;
        bool keepHyphens;
        std::vector<std::string> has, hasNot;
    } cases[] = {
        {"affixes", {"sun"}, false, {"mysun", "getsun", "sunly", "sunhq", "sunparty"}, {"sun"}},
        {"affixes", {"x"}, false, {"getx", "xhub"}, {}},
        {"combine", {"sun+moon"}, false, {"sunmoon", "moonsun"}, {"sun-moon", "sunsun"}},
        {"combine", {"sun", "moon"}, true, {"sunmoon", "moonsun", "sun-moon", "moon-sun"}, {}},
        {"combine", {"sun"}, false, {}, {"sunsun"}},
        {"hacks", {"delicious"}, false, {"delicio.us"}, {}},
        {"hacks", {"nutella"}, false, {"nutel.la"}, {}},
        // A word that is itself a suffix spells nothing with an empty name.
        {"hacks", {"us"}, false, {}, {".us"}},
        {"mutations",
         {"flicker"},
         false,
         {"flickr", "flckr", "flickerr", "flicke", "flickerly", "flickers"},
         {}},
        {"mutations", {"story"}, false, {"stories", "storyify"}, {}},
        {"mutations", {"boxes"}, false, {"box"}, {}},
        {"mutations", {"cats"}, false, {"cat"}, {"catses"}},
        {"mutations", {"a"}, false, {"aa", "as"}, {""}},
        {"patterns", {"sun\\v\\c"}, false, {"sunab", "sunuz"}, {"sunaa"}},
        {"patterns", {"[bc]at\\d"}, false, {"bat0", "cat9"}, {"dat0"}},
        {"patterns", {"ab*"}, false, {"aba", "abz"}, {}},
        // The words of other generators are no patterns, nor the patterns theirs.
        {"patterns", {"sun"}, false, {}, {"sun"}},
        {"affixes", {"sun*"}, false, {}, {"mysun*"}},
    };
    // The message names the generator, the first word and the name checked, so a failing row can
    // be found.
    for (const auto& c : cases) {
        TIdeaRequest request;
        request.Words = c.words;
        request.KeepHyphens = c.keepHyphens;
        const std::vector<std::string> names = Generated(c.key, request);
        for (const std::string& name : c.has)
            EXPECT_TRUE(Has(names, name)) << c.key << ' ' << c.words[0] << ": " << name;
        for (const std::string& name : c.hasNot)
            EXPECT_FALSE(Has(names, name)) << c.key << ' ' << c.words[0] << ": " << name;
    }
}

TEST(IdeaGenerators, APatternIsCountedBeforeItRunsAndAHugeOneRunsOnlyWhenConfirmed)
{
    // The count is the product of each position's choices: \v gives 5 and \c gives 21, so 105. A
    // bracket range gives its span, [a-e] = 5, and a plain word gives 1. An unreadable pattern
    // gives no count.
    EXPECT_EQ(PatternCount("sun\\v\\c"), 5u * 21u);
    EXPECT_EQ(PatternCount("[a-e]x"), 5u);
    EXPECT_EQ(PatternCount("plain"), 1u);
    for (const char* unreadable : {"ab[cd", "x\\q", "[]", "x\\"})
        EXPECT_FALSE(PatternCount(unreadable)) << unreadable;
    // Fourteen letter positions make 26^14, which exceeds the range of 64 bits, so the count stops
    // at the maximum instead of wrapping.
    EXPECT_EQ(PatternCount("\\l\\l\\l\\l\\l\\l\\l\\l\\l\\l\\l\\l\\l\\l"), UINT64_MAX) << "saturates";

    TIdeaRequest request;
    // 26^4 = 456976 names. Without confirmation, MakeIdeas makes none and leaves a single note
    // giving the count. With confirmation it makes them all and keeps the 10 allowed.
    request.Words = {"\\l\\l\\l\\l"}; // 456,976 names
    request.Generators = {"patterns"};
    TScanOptions options;
    TIdeaList list = MakeIdeas(request, Data(), options, 10);
    EXPECT_EQ(list.Made, 0u);
    ASSERT_EQ(list.Notes.size(), 1u);
    EXPECT_NE(list.Notes[0].find("456976"), std::string::npos) << list.Notes[0];
    request.PatternsConfirmed = true;
    list = MakeIdeas(request, Data(), options, 10);
    EXPECT_EQ(list.Made, 456976u);
    EXPECT_EQ(list.Ideas.size(), 10u);

    // A pattern of digits with numbers stripped: every idea made, none left.
    request.Words = {"\\d\\d\\d\\d"};
    // Made counts all 10000 ideas generated, even though none are left once the digits are
    // stripped.
    list = MakeIdeas(request, Data(), options, 10);
    EXPECT_EQ(list.Made, 10000u);
    EXPECT_TRUE(list.Ideas.empty());
}

TEST(IdeaGenerators, InventionsArePronounceableAndTheSameSeedMakesTheSameNames)
{
    // Fifty inventions from seed 7, each 4 to 7 letters with at least one vowel. The same seed
    // must repeat the list exactly, and seed 8 must change it.
    TIdeaRequest request;
    request.Inventions = 50;
    request.Seed = 7;
    const std::vector<std::string> names = Generated("inventions", request);
    ASSERT_EQ(names.size(), 50u);
    for (const std::string& name : names) {
        EXPECT_GE(name.size(), 4u) << name;
        EXPECT_LE(name.size(), 7u) << name;
        EXPECT_NE(name.find_first_of("aeiou"), std::string::npos) << name;
    }
    EXPECT_EQ(Generated("inventions", request), names);
    request.Seed = 8;
    EXPECT_NE(Generated("inventions", request), names);
}

TEST(IdeaGenerators, SynonymsComeFromWordNetAloneAndWithTheOtherWords)
{
    // Skips when WordNet's noun index is absent, since the synonyms come from those files.
    if (!std::filesystem::exists("/usr/share/wordnet/index.noun"))
        GTEST_SKIP() << "WordNet is not installed (Debian's wordnet-base)";
    TIdeaRequest request;
    request.Words = {"bright", "sun"};
    const std::vector<std::string> names = Generated("synonyms", request);
    EXPECT_TRUE(Has(names, "brilliant")) << "an adjective's synonym";
    EXPECT_TRUE(Has(names, "brilliantsun")) << "with the other word";
    EXPECT_TRUE(Has(names, "sunbrilliant"));
    EXPECT_FALSE(Has(names, "bright")) << "the word itself is no idea";
    request.Words = {"zzqxv"};
    EXPECT_TRUE(Generated("synonyms", request).empty()) << "a word WordNet does not know";
}

TEST(MakeIdeas, IdeasAreCleanedAskedOnceRankedAndTheTakenDropped)
{
    // Three generators, names limited to 4 to 7 characters, and at most 40 ideas kept. The ask
    // callback counts the calls and reports only "mysun" as taken.
    TIdeaRequest request;
    request.Words = {"Sun"};
    request.Generators = {"affixes", "mutations", "inventions"};
    request.Inventions = 20;
    TScanOptions options;
    options.MaxChars = 7;
    options.MinChars = 4;
    std::size_t asked = 0;
    const TIdeaList list =
        MakeIdeas(request, Data(), options, 40, [&asked](const TCandidate& name, const std::string&) {
            ++asked;
            return name.Name == "mysun";
        });
    ASSERT_EQ(list.Ideas.size(), 40u);
    // More than 300 ideas are made across the three generators, and exactly one is found taken.
    EXPECT_GT(list.Made, 300u);
    EXPECT_EQ(list.Taken, 1u);
    std::vector<std::string> names;
    for (const TRankedIdea& idea : list.Ideas) {
        names.push_back(idea.Name.Name);
        EXPECT_GE(idea.Name.Name.size(), 4u);
        EXPECT_LE(idea.Name.Name.size(), 7u);
    }
    EXPECT_FALSE(Has(names, "mysun")) << "taken";
    EXPECT_FALSE(Has(names, "e-sun")) << "hyphens stripped: esun";
    std::vector<std::string> once = names;
    std::sort(once.begin(), once.end());
    // After sorting, unique returning end() means no name appears twice.
    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "each idea once";
    // Ideas are ranked by length, shortest first.
    for (std::size_t i = 1; i < list.Ideas.size(); ++i)
        EXPECT_LE(list.Ideas[i - 1].Name.Name.size(), list.Ideas[i].Name.Name.size()) << "shorter first";
    // Of one length, the real words before the inventions.
    const auto firstInvention =
        std::find_if(list.Ideas.begin(), list.Ideas.end(),
                     [](const TRankedIdea& idea) { return idea.Generator == "inventions"; });
    // From the first invention on, every idea is either an invention or longer, so at any one
    // length the other generators' words come first.
    for (auto after = firstInvention; after != list.Ideas.end(); ++after) {
        EXPECT_TRUE(after->Generator == "inventions" ||
                    after->Name.Name.size() > firstInvention->Name.Name.size());
    }
}

} // namespace
