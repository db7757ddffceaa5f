// The quick search's texts: the name typed in the quick-search box, each letter a to z in place of
// its stars, and, on request, the name with each of 55 words in front of it or behind it. The scan
// session checks them like a scan's names, without the ignore phrases, the length limits or the
// cache short-cut.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Candidates.h"
#include "ScanRequest.h"

// Put in front of the typed text (the first PrefixCount) or behind it (the rest), in this order,
// repeats and all.
inline constexpr std::size_t PrefixCount = 30;
inline constexpr std::array<std::string_view, 55> CoolWords{
    "e",      "i",       "e-",     "i-",     "my",     "the",   "all",    "for",     "hyper",   "free",
    "direct", "shop",    "uk",     "smart",  "great",  "real",  "search", "virtual", "cyber",   "easy",
    "goto",   "connect", "global", "world",  "pro",    "anti",  "call",   "super",   "protect", "cool",
    "choose", "media",   "group",  "net",    "online", "tech",  "web",    "online",  "direct",  "-direct",
    "shop",   "uk",      "it",     "link",   "site",   "pages", "cyber",  "domain",  "link",    "world",
    "hit",    "earth",   "sun",    "action", "party",
};

// The texts a quick search checks, in order: the typed text; with a star, the text with every star
// replaced by the same letter, a to z; with suggestions, each word of CoolWords around the text as
// typed (whose star the cleaning drops).
std::vector<std::string> QuickSearchTexts(std::string_view typed, bool suggest);

// The names an instant text shows, in order, each once: the text as typed, then its variants,
// cleaned as options say, those that clean to nothing left out; none when the text cannot be asked
// as typed (ParseTypedName says why).
std::vector<TCandidate> InstantNames(std::string_view typed, const std::vector<std::string>& variants,
                                     const TScanOptions& options);
