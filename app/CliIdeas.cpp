/*
 * Turns the ideas command's words and options into a request, makes the ideas over the app core's
 * data and cache, and writes them to standard output, best first. Ideas reads the saved defaults,
 * then the scan options, then the request through ReadIdeas, and checks the format before the core
 * is built; the suffixes come last because they are parsed against the core's registries.
 * MakeCliIdeas gets the idea data from the core and hands MakeIdeas a lambda that asks the core's
 * cache whether a name is taken. Notes and counts go to standard error, so standard output carries
 * only the ideas.
 */
#include "CliIdeas.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "CliArguments.h"
#include "CliCheck.h"
#include "Idn.h"

std::optional<TCliIdeas> ReadIdeas(const QCommandLineParser& parser, const QStringList& words,
                                   const TScanOptions& options, std::string& why)
{
    TCliIdeas ideas;
    for (const QString& word : words)
        ideas.Request.Words.push_back(word.toUtf8().toStdString());
    // Each key must be known to FindGenerator; the first unknown one stops the read, and why then
    // lists every key IdeaGenerators has, so the user sees the choices.
    for (const std::string& key : SplitList(parser.values("generator"))) {
        if (!FindGenerator(key)) {
            why = "unknown generator " + key + "; there are:";
            for (const TGeneratorRow& row : IdeaGenerators())
                why += " " + std::string(row.Key);
            return std::nullopt;
        }
        ideas.Request.Generators.push_back(key);
    }
    // ok is shared by --count and --seed; each conversion sets it afresh.
    bool ok = true;
    if (parser.isSet("count")) {
        const qulonglong count = parser.value("count").toULongLong(&ok);
        // The range is checked on the wide value before it is narrowed to size_t, so 0 and 1000001
        // are both refused; without --count the request keeps TCliIdeas' default of 50.
        if (!ok || count < 1 || count > 1000000) {
            why = "--count takes a number from 1 to 1000000";
            return std::nullopt;
        }
        ideas.Count = std::size_t(count);
    }
    if (parser.isSet("seed")) {
        // toUInt fails on anything an unsigned int cannot hold, so 4294967296 is refused, as is
        // text that is no number.
        ideas.Request.Seed = parser.value("seed").toUInt(&ok);
        if (!ok) {
            why = "--seed takes a number from 0 to 4294967295";
            return std::nullopt;
        }
    }
    if (parser.isSet("with")) {
        const std::string path = Local(parser.value("with"));
        // An empty problem string means the path can be read; any other is given back as the
        // reason.
        if (const std::string problem = PathProblem(path); !problem.empty()) {
            why = "cannot read " + path + ": " + problem;
            return std::nullopt;
        }
        std::ifstream file(path);
        // Words are split on any whitespace, so a line "alpha beta" gives two entries and an empty
        // file gives none.
        for (std::string word; file >> word;)
            ideas.Request.Others.push_back(word);
    }
    ideas.Request.KeepHyphens = !options.StripHashes;
    // The --yes switch is only recorded in the request; nothing here acts on it.
    ideas.Request.PatternsConfirmed = parser.isSet("yes");
    // How many names a pattern makes is said before it runs.
    for (const std::string& word : ideas.Request.Words)
        if (IsPattern(word))
            if (const auto count = PatternCount(word))
                std::cerr << "sollentra-cli: the pattern " << word << " makes " << *count << " names\n";
    return ideas;
}

// The ideas made, each dropped that the cache holds as taken under every suffix it would be asked
// under; the notes and the counts said on standard error.
std::optional<TIdeaList> MakeCliIdeas(TAppCore& core, const TCliIdeas& ideas, const TScanOptions& options,
                                      const std::vector<std::string>& suffixes)
{
    // data is set only inside the try, so the failure path returns before it could be
    // dereferenced.
    const TIdeaData* data = nullptr;
    try {
        data = &core.IdeaData();
    } catch (const std::runtime_error& failure) {
        // Only std::runtime_error is caught; the caller turns the nullopt into CliBadInput without
        // printing again.
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return std::nullopt;
    }
    // The lambda holds core, suffixes and options by reference; it is used only inside the
    // MakeIdeas call below, while all three still live.
    const auto taken = [&](const TCandidate& name, const std::string& suffix) {
        return core.IdeaCachedTaken(name, suffix, suffixes, options);
    };
    TIdeaList list = MakeIdeas(ideas.Request, *data, options, ideas.Count, taken);
    for (const std::string& note : list.Notes)
        std::cerr << "sollentra-cli: " << note << '\n';
    // This line is written on every success, even when nothing is kept, e.g. "120 ideas made, 0
    // kept, 7 dropped as found taken before".
    std::cerr << "sollentra-cli: " << list.Made << " ideas made, " << list.Ideas.size() << " kept, "
              << list.Taken << " dropped as found taken before\n";
    return list;
}

// ideas: the ideas made from the words, best first, one a line.
int Ideas(const QCommandLineParser& parser, const QStringList& words)
{
    // Refused before any setting is read or any core is built.
    if (words.isEmpty())
        return Usage("ideas takes the words to make names from");
    std::vector<std::string> warnings;
    // Warnings from the defaults are held and printed together with those of LoadServers at Warn.
    const TAppDefaults defaults = TAppCore::ReadDefaults(warnings);
    std::string why;
    const std::optional<TScanOptions> options = ReadOptions(parser, defaults.Options, why);
    if (!options)
        return Usage(why);
    const std::optional<TCliIdeas> ideas = ReadIdeas(parser, words, *options, why);
    if (!ideas)
        return Usage(why);
    // The format is checked before the core is built, so a bad value fails without loading the
    // servers.
    const QString format = parser.value("format");
    if (format != "text" && format != "jsonl")
        return Usage("ideas writes text or jsonl, not " + Local(format));
    TAppCore core(CoreSetup());
    LoadServers(core, warnings);
    Warn(warnings);
    const std::optional<std::vector<std::string>> suffixes =
        ParseSuffixes(parser.isSet("suffix") ? SplitList(parser.values("suffix")) : defaults.Suffixes,
                      *core.Session().Registries(), why);
    if (!suffixes)
        return Usage(why);
    const std::optional<TIdeaList> list = MakeCliIdeas(core, *ideas, *options, *suffixes);
    if (!list)
        return CliBadInput;
    for (const TRankedIdea& idea : list->Ideas) {
        // Name and suffix are shown in Unicode form, and the same text goes into both output
        // formats.
        const std::string name = ToUnicode(idea.Name.AskedName()) + ToUnicode(idea.Suffix);
        // dump(-1) keeps each object on one line, as jsonl needs; the replace handler puts
        // replacement characters in place of invalid UTF-8 instead of throwing.
        if (format == "jsonl")
            std::cout << nlohmann::json{{"name", name},
                                        {"generator", std::string(idea.Generator)},
                                        {"why", idea.Why}}
                             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
        else
            std::cout << name << '\t' << idea.Generator << '\t' << idea.Why << '\n';
    }
    return FinishOutput();
}
