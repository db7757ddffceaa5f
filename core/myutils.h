// Shared text routines: splitting a line into words, trimming, comparing ignoring letter case and
// unscrambling stored texts. Everything works on single bytes; nothing here depends on the locale,
// and letter case means the ASCII letters only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The character that separates fields in WordAt; empty means that no character separates fields.
extern std::optional<char> WordDelimiter;

// The fields of line between its separators, none empty.
std::vector<std::string_view> SplitFields(std::string_view line, char separator = ' ');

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

// text from outside (a registry, the DNS, a page) made safe for a terminal or a spreadsheet's cell:
// tabs and line ends become blanks, every other control character (C0, DEL, and C1 as UTF-8 writes
// it) U+FFFD, so that no escape sequence reaches whoever reads it.
std::string WithoutControls(std::string_view text);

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
    TFieldWalker(std::string_view line, std::optional<char> delimiter) : FLine(line), FDelimiter(delimiter)
    {
        if (FDelimiter == ' ')
            LoadBlock(0);
    }

    // Points word at the next word and returns true; false, with word empty, once the line is done.
    // The word lives as long as the line, or, with another delimiter than the space, until the next
    // call: no word is copied where none needs to be.
    bool Next(std::string_view& word)
    {
        // The space, the usual delimiter, needs neither mapping nor trimming: a word is a run of
        // bytes between those that end one. They are found 64 bytes at a time as a mask with a bit
        // a byte, and a word's ends by counting zero bits: a loop a byte would stop at every word's
        // end on a branch no processor can foresee. Inline: every word of every scan file passes here.
        if (FDelimiter != ' ')
            return NextField(word);
        std::uint64_t words = ~FEnds & From(FPos - FBlock);
        while (words == 0) {
            if (FBlock + BlockBytes >= FLine.size()) {
                FPos = FLine.size();
                word = {};
                return false;
            }
            LoadBlock(FBlock + BlockBytes);
            words = ~FEnds;
        }
        const std::size_t start = FBlock + std::size_t(__builtin_ctzll(words));
        std::uint64_t ends = FEnds & From(start - FBlock);
        while (ends == 0 && FBlock + BlockBytes < FLine.size()) {
            LoadBlock(FBlock + BlockBytes);
            ends = FEnds;
        }
        FPos = ends == 0 ? FLine.size() : FBlock + std::size_t(__builtin_ctzll(ends));
        word = FLine.substr(start, FPos - start);
        return true;
    }

  private:
    static constexpr std::size_t BlockBytes = 64;
    // The bits from bit n up.
    static constexpr std::uint64_t From(std::size_t n)
    {
        return n >= BlockBytes ? 0 : ~std::uint64_t(0) << n;
    }
    // FEnds for the 64 bytes from block: a bit for each byte that ends a word with the space as the
    // delimiter (it, and those that count as it), and for each byte past the line's end.
    void LoadBlock(std::size_t block);

    bool NextField(std::string_view& word);

    std::string_view FLine;
    std::optional<char> FDelimiter;
    std::size_t FPos = 0;
    std::size_t FBlock = 0;
    std::uint64_t FEnds = 0;
    std::string FField; // a field mapped and trimmed, for delimiters other than the space
};
