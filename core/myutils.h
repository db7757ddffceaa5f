// Shared text routines: splitting a line into words, trimming, comparing ignoring letter case and
// unscrambling stored texts. Everything works on single bytes; nothing here depends on the locale,
// and letter case means the ASCII letters only.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character that separates fields in WordAt; empty means that no character separates fields.
extern std::optional<char> WordDelimiter;

// s without leading and trailing spaces (byte 32 only; tabs and other white space stay).
std::string TrimSpaces(std::string_view s);

// text without leading and trailing white space (space, tab, CR, LF, vertical tab, form feed).
std::string_view TrimBlanks(std::string_view text);

// c in lower case, when it is an ASCII letter.
constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Comparisons that ignore the letter case of ASCII letters.
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsNoCase(std::string_view text, std::string_view prefix);
// text with its ASCII letters in lower case.
std::string LowerCase(std::string_view text);
// Where needle first stands in text, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view needle);

// Field n (counted from 1) of line, trimmed, or an empty string when the line has no such field.
// A double quote, CR and LF count as spaces.
std::string WordAt(std::string_view line, int n);

// text without its decimal digits and without any "|".
std::string Unscramble(std::string_view text);

// Walks a line's fields once, front to back, giving every field that is not empty, in order: the
// fields WordAt would give with delimiter as WordDelimiter, without the empty ones that blanks at the
// start or end of a line and blanks in a row make. Calling WordAt for every field would rescan the
// line from its start each time, and stopping at the first empty field would lose every word after
// a double blank.
class TFieldWalker
{
  public:
    TFieldWalker(std::string_view line, std::optional<char> delimiter) : FLine(line), FDelimiter(delimiter) {}

    // Points word at the next word and returns true; false, with word empty, once the line is done.
    // The word lives as long as the line, or, with another delimiter than the space, until the next
    // call: no word is copied where none needs to be.
    bool Next(std::string_view& word)
    {
        // The space, the usual delimiter, needs neither mapping nor trimming: a word is a run of
        // bytes between those that end one, found by one look-up a byte. Inline: every word of
        // every scan file passes here.
        if (FDelimiter != ' ')
            return NextField(word);
        const auto ends = [this](std::size_t at) {
            return EndsSpacedWord[static_cast<unsigned char>(FLine[at])];
        };
        std::size_t start = FPos;
        while (start < FLine.size() && ends(start))
            ++start;
        std::size_t end = start;
        while (end < FLine.size() && !ends(end))
            ++end;
        word = FLine.substr(start, end - start);
        FPos = end < FLine.size() ? end + 1 : end;
        return end > start;
    }

  private:
    // The bytes that end a word when the space is the delimiter: it, and those that count as it.
    static constexpr std::array<bool, 256> EndsSpacedWord = [] {
        std::array<bool, 256> ends{};
        for (const unsigned char c : {' ', '"', '\r', '\n'})
            ends[c] = true;
        return ends;
    }();

    bool NextField(std::string_view& word);

    std::string_view FLine;
    std::optional<char> FDelimiter;
    std::size_t FPos = 0;
    std::string FField; // a field mapped and trimmed, for delimiters other than the space
};
