// Turning a word into a candidate name and the filters a candidate must pass before it is queried:
// the ignore phrases and the length limits. Bytes, not characters: no step changes letter case.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One flag per byte value; a candidate keeps only the bytes whose flag is set. A byte a flag, not a
// bit: the test is one load, for every byte of every word of a scan file.
class TCharSet
{
  public:
    void set(unsigned char c) { FFlags[c] = true; }
    bool test(unsigned char c) const { return FFlags[c]; }
    bool operator[](unsigned char c) const { return FFlags[c]; }
    std::size_t count() const { return std::size_t(std::count(FFlags.begin(), FFlags.end(), true)); }

  private:
    std::array<bool, 256> FFlags{};
};

// Letters always; digits unless stripNumbers; the hyphen unless stripHashes. Never a byte of 128 or more.
TCharSet AllowedChars(bool stripNumbers, bool stripHashes);

// The word without its first "'s" and without every byte that allowed does not hold. May be empty.
std::string CleanCandidate(std::string_view word, const TCharSet& allowed);

// A word made a candidate name, with the form a registry is asked about it.
struct TCandidate
{
    std::string Name;  // as users read it; may be empty
    std::string Asked; // the ASCII form the registry is asked; empty when it is Name itself
    const std::string& AskedName() const { return Asked.empty() ? Name : Asked; }
};

// The word cleaned into a candidate: with international names on and a word of other than ASCII
// letters, the letters and digits of every script are kept and mapped as IDNA prescribes (a word
// IDNA refuses gives an empty name); otherwise CleanCandidate's bytes exactly. A name that is no
// valid host label (a hyphen first or last, "--" in the third and fourth places outside a valid
// A-label, over 63 octets) is empty too: it is skipped like a word the filters take out.
TCandidate CleanWord(std::string_view word, const TCharSet& allowed, bool international);

// The item index of the ignore-way list; None when nothing is selected.
enum class TIgnoreWay
{
    None = -1,
    Ending = 0,
    Begining = 1,
    Containing = 2,
};

// Empties name when one of the phrases matches it in the given way. Comparisons are exact, case included.
void ApplyIgnoreList(std::string& name, const std::vector<std::string>& phrases, TIgnoreWay way);

// True when name is at most maxChars and at least minChars long, in bytes; the checking run
// counts the characters of UTF-8 names the same way through NameLengthPasses.
bool PassesLengthLimits(std::string_view name, int maxChars, int minChars);
// The limits counted in the characters users see.
bool NameLengthPasses(std::string_view utf8Name, int maxChars, int minChars);
