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
