// International names: cleaning words of every script into names, the forms asked and shown, and
// the reading of 8-bit text.
#include "Candidates.h"
#include "Idn.h"

#include <gtest/gtest.h>

namespace {

TEST(Idn, WordsOfEveryScriptBecomeNamesShownInUnicodeAndAskedInAscii)
{
    const struct
    {
        const char* word;
        const char* shown; // empty: refused
        const char* asked;
    } cases[] = {
        {"Zürich", "zürich", "xn--zrich-kva"},
        {"naïve", "naïve", "xn--nave-6pa"},
        {"Straße", "straße", "xn--strae-oqa"},      // not turned into "strasse"
        {"a\xcc\x88rger", "ärger", "xn--rger-koa"}, // a diaeresis written apart joins its letter
        {"Москва", "москва", "xn--80adxhks"},
        {"Αθήνα", "αθήνα", "xn--jxafb0a0a"},
        {"東京", "東京", "xn--1lqs71d"},
        {"Café!", "café", "xn--caf-dma"},     // punctuation goes as ever
        {"cafe's", "cafe", "cafe"},           // so does a possessive
        {"p\xd0\xb0ypal", "", ""},            // a Cyrillic "а" among Latin letters: a look-alike
        {"\xe2\x82\xac\xe2\x80\x94", "", ""}, // nothing that may stand in a name
    };
    for (const auto& c : cases) {
        const std::optional<TInternationalName> name = CleanInternational(c.word, true, true);
        if (*c.shown == 0) {
            EXPECT_FALSE(name) << c.word;
            continue;
        }
        ASSERT_TRUE(name) << c.word;
        EXPECT_EQ(name->Shown, c.shown) << c.word;
        EXPECT_EQ(name->Asked, c.asked) << c.word;
    }
}

TEST(Idn, WithTheOptionOffOrAnAsciiWordTheCleaningIsTheOldOne)
{
    const TCharSet allowed = AllowedChars(true, true);
    for (const char* word : {"Zürich", "Alpha-Beta's", "x!y1"}) {
        const TCandidate off = CleanWord(word, allowed, false);
        EXPECT_EQ(off.Name, CleanCandidate(word, allowed)) << word;
        EXPECT_TRUE(off.Asked.empty()) << word;
    }
    EXPECT_EQ(CleanWord("Alpha", allowed, true).Name, "Alpha") << "an ASCII word keeps its letter case";
    const TCandidate zurich = CleanWord("Zürich", allowed, true);
    EXPECT_EQ(zurich.Name, "zürich");
    EXPECT_EQ(zurich.AskedName(), "xn--zrich-kva");
    EXPECT_EQ(CleanWord("café", AllowedChars(false, false), true).AskedName(), "xn--caf-dma");
}

TEST(Idn, OnlyLabelsARegistryCanHoldAreAsked)
{
    const struct
    {
        const char* word;
        bool international;
        const char* asked; // empty: skipped
    } cases[] = {
        {"-hyphen", false, ""},
        {"trailing-", false, ""},
        {"ab--cd", false, ""},
        {"xn--abcd", false, ""}, // an A-label that decodes to control characters
        {"xn--abcd", true, ""},
        {"XN--ZRICH-KVA", false, "XN--ZRICH-KVA"}, // a valid A-label, as typed
        {"xn--zrich-kva", true, "xn--zrich-kva"},
        {"xn--Zrich-kva", true, "xn--Zrich-kva"},
        {"web-to-go", false, "web-to-go"},
        {"a-b", true, "a-b"},
        {"-zürich", true, ""},
        {"zürich-", true, ""},
        {"---", false, ""},
        {"x", false, "x"},
    };
    const TCharSet keepHyphens = AllowedChars(false, false);
    for (const auto& c : cases)
        EXPECT_EQ(CleanWord(c.word, keepHyphens, c.international).AskedName(), c.asked)
            << c.word << " " << c.international;
    EXPECT_EQ(CleanWord(std::string(63, 'a'), keepHyphens, false).Name.size(), 63u);
    EXPECT_TRUE(CleanWord(std::string(64, 'a'), keepHyphens, false).Name.empty()) << "over 63 octets";
    EXPECT_EQ(CleanWord("-hyphen-", AllowedChars(false, true), false).Name, "hyphen")
        << "with hyphens stripped the word is still asked";
}

TEST(Idn, TheSwitchesHoldForWhatMappingBringsIn)
{
    const struct
    {
        const char* word;
        bool stripNumbers;
        bool stripHashes;
        const char* asked;
    } cases[] = {
        {"x\u00b2long", true, true, "xlong"}, // superscript two maps to "2"
        {"x\u00b2long", false, true, "x2long"},
        {"\uff58\uff11", true, true, "x"}, // fullwidth "x1"
        {"z\u00fcrich\u00b9", true, true, "xn--zrich-kva"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanWord(c.word, AllowedChars(c.stripNumbers, c.stripHashes), true).AskedName(), c.asked)
            << c.word << " " << c.stripNumbers << c.stripHashes;
}

TEST(Idn, AJoinerIsKeptWhereIdnaAllowsItAndDroppedElsewhere)
{
    // Persian "I want", with the ZERO WIDTH NON-JOINER its spelling needs.
    const TCandidate persian =
        CleanWord("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645", AllowedChars(true, true), true);
    EXPECT_EQ(persian.AskedName(), "xn--mgbn2ecje63gr19l");
    // Between two Latin letters no context rule allows it: it goes, as a stray character.
    EXPECT_EQ(CleanWord("caf\u200c\u00e9", AllowedChars(true, true), true).AskedName(), "xn--caf-dma");
}

TEST(Idn, EightBitTextIsUtf8WhereItCanBeAndLatin1Else)
{
    EXPECT_TRUE(IsUtf8("Z\xc3\xbcrich"));
    EXPECT_FALSE(IsUtf8("Z\xfcrich"));
    EXPECT_FALSE(IsUtf8("\xed\xa0\x80")) << "a UTF-16 surrogate";
    EXPECT_FALSE(IsUtf8("\xc0\xaf")) << "an overlong form";
    EXPECT_EQ(AsUtf8("Z\xfcrich"), "Z\xc3\xbcrich") << "Latin-1 read as such";
    EXPECT_EQ(AsUtf8("Z\xc3\xbcrich"), "Z\xc3\xbcrich");
    EXPECT_EQ(CharacterCount("z\xc3\xbcrich"), 6u);
    EXPECT_TRUE(NameLengthPasses("z\xc3\xbcrich", 6, 6)) << "the limits count the characters users see";
    EXPECT_EQ(ToUnicode(".xn--p1ai"), ".\xd1\x80\xd1\x84");
    EXPECT_EQ(ToAscii(".\xd1\x80\xd1\x84"), ".xn--p1ai");
    EXPECT_EQ(ToUnicode("plain.com"), "plain.com");
}

} // namespace
