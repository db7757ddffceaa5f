// Turning a word into a candidate name and the filters a candidate must pass before it is queried.
#include "Candidates.h"

#include <algorithm>

#include "Idn.h"

TCharSet AllowedChars(bool stripNumbers, bool stripHashes)
{
    TCharSet allowed;
    const auto allowRange = [&allowed](unsigned char first, unsigned char last) {
        for (unsigned c = first; c <= last; ++c) {
            allowed.set(c);
        }
    };
    allowRange('A', 'Z');
    allowRange('a', 'z');
    if (!stripNumbers) {
        allowRange('0', '9');
    }
    if (!stripHashes) {
        allowed.set('-');
    }
    return allowed;
}

std::string CleanCandidate(std::string_view word, const TCharSet& allowed)
{
    // Every byte is written and only an allowed one kept: one allocation at most a word, and no
    // branch a byte that a word of letters mispredicts. Every word of every scan file passes here.
    std::string name(word.size(), '\0');
    char* const out = name.data();
    std::size_t kept = 0;
    bool possessive = false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        // The first possessive goes before the byte filter, so that its "s" goes with the apostrophe.
        if (c == '\'' && !possessive && i + 1 < word.size() && word[i + 1] == 's') {
            possessive = true;
            ++i;
            continue;
        }
        out[kept] = c;
        kept += allowed[static_cast<unsigned char>(c)];
    }
    name.resize(kept);
    return name;
}

namespace {

bool PhraseMatches(std::string_view name, std::string_view phrase, TIgnoreWay way)
{
    switch (way) {
    case TIgnoreWay::Ending:
        return name.ends_with(phrase);
    case TIgnoreWay::Begining:
        return name.starts_with(phrase);
    case TIgnoreWay::Containing:
        // An empty phrase would be found in every name; it is taken to contain nothing.
        return !phrase.empty() && name.find(phrase) != std::string_view::npos;
    case TIgnoreWay::None:
        break;
    }
    return false;
}

} // namespace

void ApplyIgnoreList(std::string& name, const std::vector<std::string>& phrases, TIgnoreWay way)
{
    for (const std::string& phrase : phrases) {
        if (PhraseMatches(name, phrase, way)) {
            name.clear();
        }
    }
}

bool PassesLengthLimits(std::string_view name, int maxChars, int minChars)
{
    const auto length = static_cast<long long>(name.size());
    return length <= maxChars && length >= minChars;
}

namespace {

TCandidate CleanedWord(std::string_view word, const TCharSet& allowed, bool international)
{
    const bool ascii =
        std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!international || ascii)
        return {CleanCandidate(word, allowed), {}};
    const std::optional<TInternationalName> name =
        CleanInternational(word, !allowed.test('0'), !allowed.test('-'));
    if (!name)
        return {};
    // A word whose other characters all went is an ASCII name, and asked as one.
    if (name->Shown == name->Asked)
        return {name->Shown, {}};
    return {name->Shown, name->Asked};
}

} // namespace

TCandidate CleanWord(std::string_view word, const TCharSet& allowed, bool international)
{
    TCandidate name = CleanedWord(word, allowed, international);
    // With hyphens kept, "-word", "word-" and "ab--cd" are left, which no registry can hold: a
    // registry answers "not found" for them, and they would be listed as free. A short name of
    // letters and digits alone, most of every list, is one.
    const std::string& asked = name.AskedName();
    const bool plain = asked.size() <= 63 && asked.find('-') == std::string::npos;
    if (!asked.empty() && !plain && !IsHostLabel(asked))
        return {};
    return name;
}

bool NameLengthPasses(std::string_view utf8Name, int maxChars, int minChars)
{
    const auto length = static_cast<long long>(CharacterCount(utf8Name));
    return length <= maxChars && length >= minChars;
}
