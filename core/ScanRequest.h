// What a command of the scan session is asked to do, as one value: the window (or the command line)
// reads its controls once into a TScanRequest and makes one call. Nothing asks it for an option
// while the command runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Candidates.h"
#include "ScanSource.h"

// The options in force for one command, as they stood when it started.
struct TScanOptions
{
    int MaxChars = 10;
    int MinChars = 4;
    bool StripNumbers = true;
    bool StripHashes = true;
    bool IgnoreWords = false; // "Ignore words list active"
    std::vector<std::string> IgnorePhrases;
    TIgnoreWay IgnoreWay = TIgnoreWay::Ending;
    bool NeverTwice = true;    // a cached name is taken without asking
    bool UseCache = true;      // off: the caches are neither read nor written
    bool Sort = false;         // "Sort names alphabetically": once on, the lists stay sorted
    bool TimeOut = true;       // "Time out if server is unavailable": off, a connect waits long
    bool International = true; // "International names": words of every script, asked in ASCII form
    bool DnsFirst = true;      // "Ask the DNS first": delegated names are taken without a question
    bool OverBudget = false;   // ask a registry past its daily budget (the user said so)
};

enum class TScanCommand
{
    Run,         // every word of the scan files under every suffix
    QuickSearch, // the typed text, its stars and, on request, the suggested names
    Recheck,     // the "WhoIS" command: one listed name asked again
    CheckAgain,  // the names a run did not settle, asked again
    MoreInfo,    // the detailed record of one registered domain
    // The typed text (and, on request, its suggested names) under every suffix given, beside any
    // other command and ahead of its questions; a newer text cancels it. Filed in no list.
    Instant,
    // The watched domains (Domains), each asked of its registry whatever the cache and the DNS hold,
    // since a taken name's status and expiry are wanted; beside any other command and ahead of its
    // questions. Filed in no list.
    Watch,
};

// Whether a command runs beside the others, its questions going between theirs.
constexpr bool RunsBeside(TScanCommand command)
{
    return command == TScanCommand::Instant || command == TScanCommand::Watch;
}

struct TScanRequest
{
    TScanCommand Command = TScanCommand::Run;
    // Run: the sources whose lines are read, in order.
    std::vector<TScanSource> Sources;
    // QuickSearch, Instant: the typed text; Recheck: the name; MoreInfo: the name of the domain.
    std::string Typed;
    bool Suggest = false; // QuickSearch: "Suggest cool domain name"
    // Instant: the names shown below the typed one, in order (its best ideas).
    std::vector<std::string> Variants;
    // Run: every suffix each name is checked under; the other commands: the one suffix.
    std::vector<std::string> Suffixes;
    // CheckAgain, Watch: the names with their suffixes.
    std::vector<std::pair<std::string, std::string>> Domains;
    TScanOptions Options;
};
