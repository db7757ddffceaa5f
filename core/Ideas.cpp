/*
 * Turns typed words and patterns into ranked name ideas. Seven generators each walk the request
 * and hand every idea to a sink, stopping as soon as the sink returns false. MakeIdeas runs the
 * selected ones in table order, cleans and length-checks each idea, drops repeats and names the
 * taken callback reports, and keeps only the best count in a bounded heap. TIdeaData::Load reads
 * the affix and syllable lists from a folder, and WordNet's index is read once per folder and
 * shared across the process. InstantVariants is the narrow entry for one typed word.
 */
#include "Ideas.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_set>

#include "QuickSearch.h"
#include "WordNet.h"
#include "myutils.h"

namespace {
constexpr std::string_view Vowels = "aeiou";
constexpr std::string_view Consonants = "bcdfghjklmnpqrstvwxyz";
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view Digits = "0123456789";
// A pattern's letter classes: "\c" and the letters it stands for.
constexpr std::pair<char, std::string_view> LetterClasses[] = {
    {'c', Consonants}, {'v', Vowels}, {'d', Digits}, {'l', Letters}};
// Endings people add to a word to make a name of it.
constexpr std::string_view Endings[] = {"ly", "ify", "io", "hq", "app", "hub"};
// The synonyms taken of one word.
constexpr std::size_t SynonymsPerWord = 12;

bool IsVowel(char c)
{
    return Vowels.find(c) != std::string_view::npos;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

std::vector<std::string> SplitPlus(std::string_view word)
{
    std::vector<std::string> parts;
    for (const std::string_view part : SplitFields(word, '+'))
        parts.push_back(Lower(part));
    return parts;
}

// The words typed that are no patterns, each "a+b" in its parts.
std::vector<std::string> PlainWords(const TIdeaRequest& request)
{
    // Keeps the first sighting of each part, in the order typed: "sun+moon" followed by "moon"
    // gives sun, moon.
    std::vector<std::string> words;
    for (const std::string& word : request.Words)
        if (!IsPattern(word))
            for (std::string& part : SplitPlus(word))
                if (std::find(words.begin(), words.end(), part) == words.end())
                    words.push_back(std::move(part));
    return words;
}

// Emits until the sink has had enough; false once it has.
struct TEmit
{
    const TIdeaSink& Sink;
    std::string_view Generator;
    // Passes the sink's answer back: false tells the generator to stop at once.
    bool operator()(std::string name, std::string why, std::string suffix = {}) const
    {
        return Sink(TIdea{std::move(name), std::move(suffix), Generator, std::move(why)});
    }
};

class TAffixes : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData& data, const TIdeaSink& sink) const override
    {
        // Each plain word gets CoolWords first, the first PrefixCount of them placed before it and
        // the rest after, then the affixes read from affixes.txt; the first refusal from the sink
        // ends the whole generator.
        const TEmit emit{sink, "affixes"};
        for (const std::string& word : PlainWords(request)) {
            for (std::size_t i = 0; i < CoolWords.size(); ++i) {
                const std::string affix(CoolWords[i]);
                if (!(i < PrefixCount ? emit(affix + word, "before: " + affix)
                                      : emit(word + affix, "after: " + affix)))
                    return;
            }
            for (const TIdeaData::TAffix& affix : data.Affixes)
                if (!(affix.Prefix ? emit(affix.Text + word, "before: " + affix.Text)
                                   : emit(word + affix.Text, "after: " + affix.Text)))
                    return;
        }
    }
};

class TCombine : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData&, const TIdeaSink& sink) const override
    {
        const TEmit emit{sink, "combine"};
        const std::vector<std::string> first = PlainWords(request);
        std::vector<std::string> second;
        for (const std::string& other : request.Others)
            second.push_back(Lower(other));
        // With no list of its own, the words typed are joined with each other.
        if (second.empty())
            second = first;
        for (const std::string& a : first)
            for (const std::string& b : second) {
                if (a == b)
                    continue;
                // Both orders: with the second list the words typed, the pair comes round again
                // the other way; with a list of its own, it is made here.
                const bool ownList = !request.Others.empty();
                // Example: typed sun and moon with no list: the pair (sun, moon) gives sunmoon and
                // the pair (moon, sun) gives moonsun, each made once; with KeepHyphens also
                // sun-moon and moon-sun.
                for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                    if (!ownList && x != &a)
                        continue;
                    if (!emit(*x + *y, *x + " + " + *y))
                        return;
                    if (request.KeepHyphens && !emit(*x + "-" + *y, *x + " + " + *y))
                        return;
                }
            }
    }
};

// WordNet's index is read once per folder for the program's life: the grid asks per keystroke.
const TWordNet* WordNetAt(const std::string& folder)
{
    // The map and lock are statics shared by every caller; a folder that fails to read leaves a
    // null entry, so the next call tries it again. Only std::runtime_error counts as failure here.
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<TWordNet>> read;
    const std::lock_guard guard(lock);
    auto& wordNet = read[folder];
    if (!wordNet) {
        try {
            wordNet = std::make_unique<TWordNet>(folder);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }
    return wordNet.get();
}

class TSynonyms : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData& data, const TIdeaSink& sink) const override
    {
        // Without a folder or a readable index the generator makes nothing; MakeIdeas adds a note
        // saying so.
        const TWordNet* wordNet = data.WordNetFolder.empty() ? nullptr : WordNetAt(data.WordNetFolder);
        if (!wordNet)
            return;
        const TEmit emit{sink, "synonyms"};
        const std::vector<std::string> words = PlainWords(request);
        // Each synonym comes alone, then joined with each other plain word in both orders: typed
        // fast and car, a synonym quick of fast gives quick, quickcar and carquick.
        for (const std::string& word : words)
            for (const std::string& synonym : wordNet->Synonyms(word, SynonymsPerWord)) {
                if (!emit(synonym, "like " + word))
                    return;
                for (const std::string& other : words)
                    if (other != word && (!emit(synonym + other, "like " + word + ", with " + other) ||
                                          !emit(other + synonym, "like " + word + ", with " + other)))
                        return;
            }
    }
};

class TSuffixHacks : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData& data, const TIdeaSink& sink) const override
    {
        const TEmit emit{sink, "hacks"};
        // An ordered set with std::less<> so a string_view ending is looked up without building a
        // string.
        const std::set<std::string, std::less<>> suffixes(data.HackSuffixes.begin(), data.HackSuffixes.end());
        for (const std::string& word : PlainWords(request))
            // The name before the suffix is one letter at least.
            for (std::size_t split = 1; split < word.size(); ++split) {
                const std::string_view end = std::string_view(word).substr(split);
                if (suffixes.contains(end) &&
                    !emit(word.substr(0, split),
                          word.substr(0, split) + "." + std::string(end) + " spells " + word,
                          "." + std::string(end)))
                    return;
            }
    }
};

class TMutations : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData&, const TIdeaSink& sink) const override
    {
        const TEmit emit{sink, "mutations"};
        for (const std::string& word : PlainWords(request)) {
            const std::size_t n = word.size();
            if (n == 0)
                continue;
            std::vector<std::pair<std::string, std::string>> made;
            // Keeps the first and last letters and every consonant between: flicker gives flckr.
            if (n >= 3) {
                std::string inner(1, word[0]);
                for (std::size_t i = 1; i + 1 < n; ++i)
                    if (!IsVowel(word[i]))
                        inner += word[i];
                inner += word[n - 1];
                made.emplace_back(inner, "inner vowels dropped");
            }
            // flicker -> flickr: the vowel before a last consonant dropped.
            if (n >= 4 && !IsVowel(word[n - 1]) && IsVowel(word[n - 2]) && !IsVowel(word[n - 3]))
                made.emplace_back(word.substr(0, n - 2) + word[n - 1], "last vowel dropped");
            // Made for every word: flicker gives flickerr.
            made.emplace_back(word + word[n - 1], "last letter doubled");
            if (n >= 3)
                made.emplace_back(word.substr(0, n - 1), "last letter dropped");
            for (const std::string_view ending : Endings)
                made.emplace_back(word + std::string(ending), "with -" + std::string(ending));
            const auto endsWith = [&](std::string_view tail) {
                return std::string_view(word).ends_with(tail);
            };
            // The first matching rule wins: boxes gives box, cats gives cat, glass (ending in ss)
            // falls to the plural glasses, city gives cities, day gives days, and flicker takes an
            // s.
            if (endsWith("ies") && n > 3)
                made.emplace_back(word.substr(0, n - 3) + "y", "singular");
            else if ((endsWith("ses") || endsWith("xes") || endsWith("zes") || endsWith("ches") ||
                      endsWith("shes")) &&
                     n > 3)
                made.emplace_back(word.substr(0, n - 2), "singular");
            else if (endsWith("s") && !endsWith("ss") && n > 2)
                made.emplace_back(word.substr(0, n - 1), "singular");
            else if (endsWith("s") || endsWith("x") || endsWith("z") || endsWith("ch") || endsWith("sh"))
                made.emplace_back(word + "es", "plural");
            else if (endsWith("y") && n > 1 && !IsVowel(word[n - 2]))
                made.emplace_back(word.substr(0, n - 1) + "ies", "plural");
            else
                made.emplace_back(word + "s", "plural");
            // A form equal to the word is dropped: html has no inner vowel, so its inner-vowel
            // form is html again.
            for (auto& [name, why] : made)
                if (name != word && !emit(std::move(name), std::move(why)))
                    return;
        }
    }
};

// A pattern read into the choices of each of its places.
std::optional<std::vector<std::string>> PatternPlaces(std::string_view pattern)
{
    // Each place holds the characters it may be, at least one: * all 26 letters, a backslash class
    // its letters, [..] its sorted, de-duplicated set, and any other character itself, lowered. A
    // trailing backslash, an unknown class or an empty or unclosed set gives nothing.
    std::vector<std::string> places;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '*') {
            places.emplace_back(Letters);
        } else if (c == '\\') {
            if (i + 1 >= pattern.size())
                return std::nullopt;
            const char name = pattern[++i];
            const auto* const found = std::find_if(std::begin(LetterClasses), std::end(LetterClasses),
                                                   [name](const auto& entry) { return entry.first == name; });
            if (found == std::end(LetterClasses))
                return std::nullopt;
            places.emplace_back(found->second);
        } else if (c == '[') {
            const std::size_t close = pattern.find(']', i + 1);
            if (close == std::string_view::npos || close == i + 1)
                return std::nullopt;
            std::string set;
            for (std::size_t j = i + 1; j < close; ++j) {
                // "a-e": a range.
                if (j + 2 < close && pattern[j + 1] == '-' && pattern[j] <= pattern[j + 2]) {
                    for (char x = pattern[j]; x <= pattern[j + 2]; ++x)
                        set += Lower(std::string(1, x));
                    j += 2;
                } else {
                    set += Lower(std::string(1, pattern[j]));
                }
            }
            std::sort(set.begin(), set.end());
            set.erase(std::unique(set.begin(), set.end()), set.end());
            places.push_back(std::move(set));
            i = close;
        } else {
            places.push_back(Lower(std::string(1, c)));
        }
    }
    return places;
}

class TPatterns : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData&, const TIdeaSink& sink) const override
    {
        const TEmit emit{sink, "patterns"};
        for (const std::string& word : request.Words) {
            if (!IsPattern(word))
                continue;
            const auto count = PatternCount(word);
            if (!count || (*count > MaxUnaskedPatternIdeas && !request.PatternsConfirmed))
                continue; // the maker says why
            // PatternCount read the pattern just above, so the places are there.
            const std::vector<std::string> places = *PatternPlaces(word);
            // An odometer over the places, the last turning fastest: names in alphabetical order.
            std::vector<std::size_t> at(places.size(), 0);
            while (true) {
                std::string name;
                for (std::size_t p = 0; p < places.size(); ++p)
                    name += places[p][at[p]];
                if (!emit(std::move(name), "pattern " + word))
                    return;
                // Turns the last place; a place that wraps goes back to 0 and carries into the one
                // before. Example [ab][xy]: ax, ay, bx, by, then the first place wraps and the
                // loop ends.
                std::size_t p = places.size();
                while (p > 0 && ++at[p - 1] == places[p - 1].size())
                    at[--p] = 0;
                if (p == 0)
                    break;
            }
        }
    }
};

class TInventions : public TIdeaGenerator
{
  public:
    void Generate(const TIdeaRequest& request, const TIdeaData& data, const TIdeaSink& sink) const override
    {
        // Without onsets or vowels no syllable can be built.
        if (data.Onsets.empty() || data.Vowels.empty())
            return;
        const TEmit emit{sink, "inventions"};
        // The engine's own draw, not a distribution's: the same seed gives the same names with
        // every standard library.
        std::mt19937 draw(request.Seed);
        const auto pick = [&draw](const std::vector<std::string>& from) -> const std::string& {
            return from[draw() % from.size()];
        };
        std::size_t made = 0;
        // Tries are capped at twenty per name asked for, so syllables that seldom fit 4 to 7
        // letters end the loop instead of spinning; made counts names that pass the length test,
        // whatever the sink does with them.
        for (std::size_t tries = 0; made < request.Inventions && tries < request.Inventions * 20; ++tries) {
            std::string name;
            // Two or three syllables of onset and vowel, then a coda on half the draws when there
            // are codas.
            const unsigned syllables = 2 + draw() % 2;
            for (unsigned s = 0; s < syllables; ++s)
                name += pick(data.Onsets) + pick(data.Vowels);
            if (!data.Codas.empty() && draw() % 2 == 0)
                name += pick(data.Codas);
            if (name.size() < 4 || name.size() > 7)
                continue;
            ++made;
            if (!emit(std::move(name), "invented from seed " + std::to_string(request.Seed)))
                return;
        }
    }
};

const TAffixes AffixesGenerator;
const TCombine CombineGenerator;
const TSynonyms SynonymsGenerator;
const TSuffixHacks HacksGenerator;
const TMutations MutationsGenerator;
const TPatterns PatternsGenerator;
const TInventions InventionsGenerator;

// This order is the order MakeIdeas runs them in and the fourth part of its ranking key; the third
// field is true only for inventions, whose names rank after others of equal length and marks.
const TGeneratorRow Generators[] = {
    {"affixes", "the word with prefixes and suffixes people register names with", false, AffixesGenerator},
    {"combine", "two words joined, both ways (\"sun+moon\", or the words of a file)", false,
     CombineGenerator},
    {"synonyms", "words of the same sense, from WordNet, alone and with the other words", false,
     SynonymsGenerator},
    {"hacks", "the word spelled by a name and its suffix (delicio.us)", false, HacksGenerator},
    {"mutations", "vowels dropped, letters doubled, -ly -ify -io -hq -app -hub, plural and singular", false,
     MutationsGenerator},
    {"patterns", "* a letter, \\c a consonant, \\v a vowel, \\d a digit, \\l a letter, [abc] one of a set",
     false, PatternsGenerator},
    {"inventions", "short pronounceable names of 4 to 7 letters", true, InventionsGenerator},
};

std::vector<std::string> WordsOf(const std::string& path)
{
    // Throws when the file cannot be opened; a trailing carriage return is cut so CRLF files read
    // alike, and blank lines and lines starting with # are skipped.
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

} // namespace

TIdeaData TIdeaData::Load(const std::string& folder)
{
    TIdeaData data;
    const std::string affixes = folder + "/affixes.txt";
    // Each line must be exactly prefix or suffix and one word, else the load fails naming the file
    // and the line.
    for (const std::string& line : WordsOf(affixes)) {
        const std::vector<std::string_view> fields = SplitFields(line);
        if (fields.size() != 2 || (fields[0] != "prefix" && fields[0] != "suffix"))
            throw std::runtime_error(affixes + ": not \"prefix WORD\" or \"suffix WORD\": " + line);
        data.Affixes.push_back({std::string(fields[1]), fields[0] == "prefix"});
    }
    const std::string syllables = folder + "/syllables.txt";
    for (const std::string& line : WordsOf(syllables)) {
        const std::vector<std::string_view> read = SplitFields(line);
        if (read.empty())
            continue;
        const std::string_view kind = read[0];
        std::vector<std::string> fields(read.begin() + 1, read.end());
        // A later line of the same kind replaces the earlier list instead of adding to it.
        if (kind == "onset")
            data.Onsets = std::move(fields);
        else if (kind == "vowel")
            data.Vowels = std::move(fields);
        else if (kind == "coda")
            data.Codas = std::move(fields);
        else
            throw std::runtime_error(syllables + ": not onset, vowel or coda: " + line);
    }
    return data;
}

void ReadWordNet(const std::string& folder)
{
    // Fills WordNetAt's cache for the folder before any synonyms request; an empty folder does
    // nothing.
    if (!folder.empty())
        WordNetAt(folder);
}

std::span<const TGeneratorRow> IdeaGenerators()
{
    return Generators;
}

const TGeneratorRow* FindGenerator(std::string_view key)
{
    for (const TGeneratorRow& row : Generators)
        if (row.Key == key)
            return &row;
    return nullptr;
}

bool IsPattern(std::string_view word)
{
    // A word with a star, a backslash or an opening bracket is a pattern and is kept out of
    // PlainWords.
    return word.find_first_of("*\\[") != std::string_view::npos;
}

std::optional<std::uint64_t> PatternCount(std::string_view pattern)
{
    const auto places = PatternPlaces(pattern);
    if (!places)
        return std::nullopt;
    std::uint64_t count = 1;
    // The product of the places' sizes, held at UINT64_MAX instead of wrapping; every place has at
    // least one choice, so nothing divides by zero. Example: \c\v\c counts 21 × 5 × 21 = 2205.
    for (const std::string& place : *places)
        count = count > UINT64_MAX / place.size() ? UINT64_MAX : count * place.size();
    return count;
}

TIdeaList MakeIdeas(const TIdeaRequest& request, const TIdeaData& data, const TScanOptions& options,
                    std::size_t count,
                    const std::function<bool(const TCandidate&, const std::string&)>& taken)
{
    TIdeaList list;
    // Notes for patterns that cannot be read or wait for a yes; TPatterns skips the same words
    // without a word of its own.
    for (const std::string& word : request.Words) {
        if (!IsPattern(word))
            continue;
        const auto made = PatternCount(word);
        if (!made)
            list.Notes.push_back("cannot read the pattern " + word);
        else if (*made > MaxUnaskedPatternIdeas && !request.PatternsConfirmed)
            list.Notes.push_back("the pattern " + word + " makes " + std::to_string(*made) +
                                 " names: it runs only once you say yes");
    }
    const TCharSet allowed = AllowedChars(options.StripNumbers, options.StripHashes);
    // The best count so far, worst on top, each once: every idea made is weighed, but only these are
    // kept, so millions cost no more memory than the count asked for.
    using TKey = std::tuple<std::size_t, std::size_t, bool, std::size_t, std::string, std::string>;
    struct TKept
    {
        TKey Key;
        TRankedIdea Idea;
    };
    // Ordering by key puts the worst kept idea at the heap's front, the one to drop first.
    const auto worse = [](const TKept& a, const TKept& b) { return a.Key < b.Key; };
    std::vector<TKept> kept;
    std::unordered_set<std::string> keptKeys, takenKeys; // each idea is asked once
    const auto selected = [&request](const TGeneratorRow& row) {
        return request.Generators.empty() || std::find(request.Generators.begin(), request.Generators.end(),
                                                       row.Key) != request.Generators.end();
    };
    std::size_t order = 0;
    for (const TGeneratorRow& row : Generators) {
        ++order;
        if (!selected(row))
            continue;
        if (row.Key == "synonyms" && (data.WordNetFolder.empty() || !WordNetAt(data.WordNetFolder)))
            list.Notes.push_back("no synonyms: WordNet is not installed (Debian's wordnet-base)");
        row.Generator.Generate(request, data, [&](TIdea&& idea) {
            ++list.Made;
            // With a count of zero each generator stops at its first idea, which is still counted
            // in Made.
            if (count == 0)
                return false;
            TCandidate name = CleanWord(idea.Name, allowed, options.International);
            if (options.IgnoreWords)
                ApplyIgnoreList(name.Name, options.IgnorePhrases, options.IgnoreWay);
            if (name.Name.empty() || !NameLengthPasses(name.Name, options.MaxChars, options.MinChars))
                return true;
            const std::string& asked = name.AskedName();
            std::size_t marks = 0;
            for (const char c : asked)
                marks += c == '-' || (c >= '0' && c <= '9');
            TKey key{name.Name.size(), marks, row.Invents, order, asked, idea.Suffix};
            // Once the list is full, an idea no better than the worst kept is dropped before taken
            // is asked, so the checker sees only names that could enter.
            if (kept.size() == count && !(key < kept.front().Key))
                return true;
            // The asked name and suffix joined by a space identify an idea, so one name with two
            // suffixes counts as two.
            std::string once = asked + ' ' + idea.Suffix;
            if (keptKeys.contains(once) || takenKeys.contains(once))
                return true;
            // A taken name is remembered, so it is neither asked nor counted again.
            if (taken && taken(name, idea.Suffix)) {
                ++list.Taken;
                takenKeys.insert(std::move(once));
                return true;
            }
            // The worst kept idea goes out and its identity leaves keptKeys, so the same idea may
            // be kept again if made later.
            if (kept.size() == count) {
                std::pop_heap(kept.begin(), kept.end(), worse);
                keptKeys.erase(std::get<4>(kept.back().Key) + ' ' + std::get<5>(kept.back().Key));
                kept.pop_back();
            }
            keptKeys.insert(once);
            kept.push_back({std::move(key),
                            TRankedIdea{std::move(name), idea.Suffix, idea.Generator, std::move(idea.Why)}});
            std::push_heap(kept.begin(), kept.end(), worse);
            return true;
        });
    }
    // sort_heap with the same order leaves kept ascending by key: the best idea first.
    std::sort_heap(kept.begin(), kept.end(), worse);
    for (TKept& idea : kept)
        list.Ideas.push_back(std::move(idea.Idea));
    return list;
}

std::vector<std::string> InstantVariants(std::string_view typed, const TIdeaData& data,
                                         const TScanOptions& options, std::size_t count)
{
    TIdeaRequest request;
    request.Words = {std::string(typed)};
    // MakeIdeas walks the table in its own order, so the order listed here does not matter; no
    // taken check is passed.
    request.Generators = {"affixes", "mutations", "synonyms", "combine"};
    request.KeepHyphens = !options.StripHashes;
    // The grid shows a name of any length, as the quick search checks one.
    TScanOptions any = options;
    // Length limits widened to 1 to 63 and the ignore list turned off on a copy, so the caller's
    // options stay as they are.
    any.MinChars = 1;
    any.MaxChars = 63;
    any.IgnoreWords = false;
    std::vector<std::string> variants;
    for (TRankedIdea& idea : MakeIdeas(request, data, any, count).Ideas)
        variants.push_back(std::move(idea.Name.Name));
    return variants;
}
