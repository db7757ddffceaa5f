// Word splitting, trimming and unscrambling.
#include "myutils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// WordDelimiter is global state read by WordAt. TearDown resets it after each test so that a
// delimiter set in one test cannot leak into the next. With no delimiter set, the whole line is
// one field.
class WithDelimiter : public testing::Test
{
  protected:
    void TearDown() override { WordDelimiter.reset(); }
};

// One row of the WordAt table: a line, a 1-based field number N and the field expected; N of 0 or
// past the last field gives an empty string.
struct TWordCase
{
    const char* Line;
    int N;
    const char* Expected;
};

TEST_F(WithDelimiter, WordAtGivesTheTextBetweenDelimiters)
{
    WordDelimiter = ' ';
    // With a space as delimiter, a double quote, CR and LF also end a field but a tab does not;
    // "one\r\ntwo" splits into "one", "" and "two", so field 3 is "two".
    const TWordCase cases[] = {
        {"alpha beta gamma", 1, "alpha"},
        {"alpha beta gamma", 3, "gamma"},
        {"alpha beta gamma", 4, ""},
        {"alpha beta gamma", 0, ""},
        {"alpha  beta", 2, ""}, // two delimiters in a row make an empty field
        {"alpha  beta", 3, "beta"},
        {" alpha", 1, ""},
        {" alpha", 2, "alpha"},
        {"", 1, ""},
        {"alpha ", 2, ""},
        {"say \"hello\" now", 2, ""}, // the space and the opening quote are two delimiters
        {"say \"hello\" now", 3, "hello"},
        {"\"hello\"", 1, ""},
        {"one\rtwo\nthree", 2, "two"},
        {"one\r\ntwo", 3, "two"},
        {"tab\tbed word", 1, "tab\tbed"},
    };
    for (const TWordCase& c : cases) {
        EXPECT_EQ(WordAt(c.Line, c.N), c.Expected) << "line \"" << c.Line << "\", field " << c.N;
    }
}

TEST_F(WithDelimiter, WithoutDelimiterTheWholeLineIsTheOnlyField)
{
    // Quotes and the CR turn into spaces and both ends are trimmed: the space before the opening
    // quote plus the quote itself give the double space in "words  quoted".
    EXPECT_EQ(WordAt("  two words \"quoted\"\r", 1), "two words  quoted");
    EXPECT_EQ(WordAt("two words", 2), "");
}

TEST_F(WithDelimiter, QuotesAndLineEndsBecomeSpacesInsideOtherDelimitersFields)
{
    WordDelimiter = ',';
    // The opening quote becomes a space inside the comma field, and the closing quote, now a
    // trailing space, is trimmed off.
    EXPECT_EQ(WordAt("a \"b\",c", 1), "a  b");
    EXPECT_EQ(WordAt("a \"b\",c", 2), "c");
    EXPECT_EQ(WordAt(" , x", 1), "");
}

std::vector<std::string> WalkedWords(std::string_view line, std::optional<char> delimiter)
{
    std::vector<std::string> words;
    TFieldWalker walker(line, delimiter);
    std::string_view word;
    // Next fills word with each word in turn and returns false once the line is used up.
    while (walker.Next(word)) {
        words.emplace_back(word);
    }
    EXPECT_FALSE(walker.Next(word)) << "the walk must stay ended";
    return words;
}

// Every field WordAt gives that is not empty, in order.
std::vector<std::string> NonEmptyFields(std::string_view line)
{
    std::vector<std::string> words;
    // A line of k bytes holds at most k delimiters and so at most k+1 fields, so counting N up to
    // size+1 reaches every field.
    for (int n = 1; n <= int(line.size()) + 1; ++n) {
        if (const std::string word = WordAt(line, n); !word.empty())
            words.push_back(word);
    }
    return words;
}

TEST_F(WithDelimiter, FieldWalkerGivesEveryWordOfALineWhateverBlanksStandBetween)
{
    using TWords = std::vector<std::string>;
    const struct
    {
        const char* Line;
        TWords Words;
    } cases[] = {
        {"alpha beta gamma", {"alpha", "beta", "gamma"}},
        {" charliez deltaz", {"charliez", "deltaz"}},
        {"hotelz  indiaz", {"hotelz", "indiaz"}},
        {"tab\tbed  word", {"tab\tbed", "word"}},
        {"last ", {"last"}},
        {"   ", {}},
        {"", {}},
        {"say \"hello\" now", {"say", "hello", "now"}},
        {"one\rtwo\n\nthree", {"one", "two", "three"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WalkedWords(c.Line, ' '), c.Words) << "line \"" << c.Line << "\"";
    }
}

TEST_F(WithDelimiter, FieldWalkerGivesTheNonEmptyFieldsOfWordAtForEveryDelimiter)
{
    const char* lines[] = {
        "alpha beta gamma", "alpha  beta gamma",    " alpha", "",   "alpha ",   "say \"hello\" now",
        "\"x\" y",          "one\rtwo\nthree four", "a,b c",  "  ", ",,a, ,b,",
    };
    for (const std::optional<char> delimiter :
         {std::optional<char>(' '), std::optional<char>(','), std::optional<char>()}) {
        // WordAt reads the global while the walker takes its delimiter as an argument, so both are
        // set alike before they are compared.
        WordDelimiter = delimiter;
        for (const char* line : lines) {
            EXPECT_EQ(WalkedWords(line, delimiter), NonEmptyFields(line)) << "line \"" << line << "\"";
        }
    }
}

TEST(TrimSpaces, RemovesOnlyLeadingAndTrailingSpaces)
{
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces(" "), "");
    // TrimSpaces takes off only the space byte, so the tabs at either end stay.
    EXPECT_EQ(TrimSpaces("\ta\t "), "\ta\t");
}

TEST(TrimBlanks, RemovesTheSixBlanksAtEitherEndAndNothingElse)
{
    EXPECT_EQ(TrimBlanks(""), "");
    EXPECT_EQ(TrimBlanks(" \t\r\n\v\f"), "");
    EXPECT_EQ(TrimBlanks("\r\n  a \t b\f\v\r\n"), "a \t b");
    // The bytes either side of the range tab to CR are no blanks.
    EXPECT_EQ(TrimBlanks("\x08x\x0e"), "\x08x\x0e");
}

TEST(Unscramble, DropsDigitsAndBars)
{
    // Each digit and each bar is dropped; every other byte keeps its place and order.
    EXPECT_EQ(Unscramble("f1i2r|e3f4o5x"), "firefox");
    EXPECT_EQ(Unscramble("0123456789|"), "");
    EXPECT_EQ(Unscramble("plain text."), "plain text.");
}

} // namespace
