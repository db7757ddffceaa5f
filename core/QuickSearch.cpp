/*
 * Turns the quick-search text into the texts to check and the instant names to show.
 * QuickSearchTexts adds one copy for each letter when the text has a star, then wraps the text in
 * CoolWords. InstantNames parses the typed text first, and only if that succeeds does it clean the
 * text and each variant through CleanWord, keeping the first of any that ask the same name.
 */
#include "QuickSearch.h"

#include <algorithm>

#include "TypedName.h"

namespace {
constexpr char Star = '*';
} // namespace

std::vector<std::string> QuickSearchTexts(std::string_view typed, bool suggest)
{
    std::vector<std::string> texts{std::string(typed)};
    if (typed.find(Star) != std::string_view::npos)
        for (char letter = 'a'; letter <= 'z'; ++letter) {
            std::string text(typed);
            // Every star in a copy takes the same letter: "a*b*" gives "aaba" for a and "abbb" for
            // b.
            std::replace(text.begin(), text.end(), Star, letter);
            texts.push_back(std::move(text));
        }
    if (suggest)
        for (std::size_t i = 0; i < CoolWords.size(); ++i) {
            const std::string word(CoolWords[i]);
            // The first PrefixCount words go in front and the rest behind: "my" (index 4) gives
            // "mytext", while "online" (index 34) gives "textonline".
            texts.push_back(i < PrefixCount ? word + std::string(typed) : std::string(typed) + word);
        }
    return texts;
}

std::vector<TCandidate> InstantNames(std::string_view typed, const std::vector<std::string>& variants,
                                     const TScanOptions& options)
{
    std::vector<TCandidate> names;
    // The typed text is asked as typed, or not at all: then it has no variants either, which are
    // ideas of the text's.
    const TTypedName asTyped = ParseTypedName(typed, options.International);
    if (!asTyped.Error.empty())
        return names;
    const auto add = [&](std::string_view text, const TCharSet& allowed) {
        TCandidate name = CleanWord(text, allowed, options.International);
        // Duplicates are judged by AskedName, so two texts that clean to the same name show once,
        // and the earlier one is kept.
        const auto same = [&name](const TCandidate& other) { return other.AskedName() == name.AskedName(); };
        if (!name.Name.empty() && std::none_of(names.begin(), names.end(), same))
            names.push_back(std::move(name));
    };
    // The typed text is cleaned with AllowedChars(false, false) whatever the options say;
    // StripNumbers and StripHashes apply only to the variants.
    add(asTyped.Name, AllowedChars(false, false));
    const TCharSet allowed = AllowedChars(options.StripNumbers, options.StripHashes);
    for (const std::string& variant : variants)
        add(variant, allowed);
    return names;
}
