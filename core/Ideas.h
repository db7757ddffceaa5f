// Name ideas: generators that turn the words a user typed into names worth checking, each idea with
// the generator that made it and why; and the maker that runs the chosen generators, cleans and
// filters every idea as a word of a list is, asks each once, drops those already known taken and
// ranks the rest: shorter first, then fewer hyphens and digits, then real words before inventions.
// A new generator is one class behind TIdeaGenerator and one row of IdeaGenerators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Candidates.h"
#include "ScanRequest.h"

// What the generators read besides the words: our own files in the program's data folder, the
// WordNet database and the suffixes a name may end in.
struct TIdeaData
{
    struct TAffix
    {
        std::string Text;
        bool Prefix = false; // before the word, else after it
    };
    std::vector<TAffix> Affixes;
    // The sounds of short inventions: a syllable is an onset and a vowel; the last may take a coda.
    std::vector<std::string> Onsets, Vowels, Codas;
    std::string WordNetFolder; // empty: no synonyms
    // Suffixes a word's end may be (suffix hacks), without their dot: "us", "la", "io".
    std::vector<std::string> HackSuffixes;

    // Reads affixes.txt and syllables.txt from folder; throws std::runtime_error naming a file that
    // cannot be read or a line it does not understand.
    static TIdeaData Load(const std::string& folder);
};

struct TIdeaRequest
{
    std::vector<std::string> Words;      // as typed; "a+b" gives Combine its lists
    std::vector<std::string> Others;     // Combine's second list (a file's words); none: the words typed
    std::vector<std::string> Generators; // their keys; none: every one
    bool KeepHyphens = false;
    std::uint32_t Seed = 1;         // the same seed makes the same inventions
    std::size_t Inventions = 200;   // how many short inventions to make
    bool PatternsConfirmed = false; // a pattern over MaxUnaskedPatternIdeas ideas runs only when set
};

struct TIdea
{
    std::string Name;
    std::string Suffix;         // set where the generator chose it (".us" for delicio.us); else empty
    std::string_view Generator; // the key of its row
    std::string Why;            // "after sun", "synonym of bright", "pattern sun\v\c"
};

// Returns false to stop the generator: enough ideas.
using TIdeaSink = std::function<bool(TIdea&&)>;

class TIdeaGenerator
{
  public:
    virtual ~TIdeaGenerator() = default;
    virtual void Generate(const TIdeaRequest& request, const TIdeaData& data,
                          const TIdeaSink& sink) const = 0;
};

struct TGeneratorRow
{
    std::string_view Key;  // what --generator and the settings name it by
    std::string_view Says; // what it makes, for a menu and --help
    bool Invents;          // its ideas are no real words: ranked after those that are
    const TIdeaGenerator& Generator;
};

std::span<const TGeneratorRow> IdeaGenerators();
// The row of key, or nullptr.
const TGeneratorRow* FindGenerator(std::string_view key);

// Reads WordNet's index in folder now, once for the program's life, so that the first synonyms asked
// wait for nothing; from any thread. A folder without WordNet is passed over.
void ReadWordNet(const std::string& folder);

// A pattern: a word holding "*" (a letter a to z), "\c" (a consonant), "\v" (a vowel), "\d" (a
// digit), "\l" (a letter) or "[abc]" (one of a set).
bool IsPattern(std::string_view word);
// How many names it makes, saturating at UINT64_MAX; nullopt for a pattern it cannot read (an
// unclosed "[", an unknown "\x").
std::optional<std::uint64_t> PatternCount(std::string_view pattern);
// Above this many ideas, a pattern runs only once the user said yes.
inline constexpr std::uint64_t MaxUnaskedPatternIdeas = 100000;

struct TRankedIdea
{
    TCandidate Name;
    std::string Suffix; // empty: the caller's suffixes
    std::string_view Generator;
    std::string Why;
};

struct TIdeaList
{
    std::vector<TRankedIdea> Ideas; // ranked, at most the count asked for
    std::size_t Made = 0;           // every idea the generators made
    std::size_t Taken = 0;          // dropped as known taken
    // Why a generator made nothing: a pattern too big to run unasked, an unreadable pattern, no
    // WordNet. One line each.
    std::vector<std::string> Notes;
};

// The rows below a name in the instant grid: its best ideas of the generators that keep to real words
// (affixes, mutations, synonyms, combine), as many as count, without checking them.
std::vector<std::string> InstantVariants(std::string_view typed, const TIdeaData& data,
                                         const TScanOptions& options, std::size_t count);

// Runs the request's generators over its words; each idea cleaned and filtered as options say for a
// list's words (length, ignore phrases, valid labels), asked once, dropped when taken(name, suffix)
// says so (the cache, the DNS), and the best count kept.
TIdeaList MakeIdeas(const TIdeaRequest& request, const TIdeaData& data, const TScanOptions& options,
                    std::size_t count,
                    const std::function<bool(const TCandidate& name, const std::string& suffix)>& taken = {});
