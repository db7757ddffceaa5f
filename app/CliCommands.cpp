/*
 * The command table of sollentra-cli, with the help text and the option check built on it. Each
 * row holds a command's name (two words for an action, as in "watch add"), its arguments, a
 * summary and the long names of the options it accepts, joined from shared groups. CliOptions
 * describes every option once; CommandHelp and ForeignOption match a row's long names against it.
 * FindCliCommand, HasActions, CommandNames and ActionNames all work on the text of the row names,
 * split at their first space.
 */
#include "CliCommands.h"

#include <algorithm>
#include <cctype>

namespace {
using TNames = std::vector<std::string_view>;

// The groups of options the rows share: how a list's words are cleaned, how names are asked, how
// rows are written, how ideas are made.
const TNames ScanOptions = {"min",          "max",         "strip-numbers", "keep-numbers",
                            "strip-hashes", "keep-hashes", "ignore",        "ignore-way"};
const TNames AskOptions = {"no-dns", "dns-server", "no-cache", "over-budget", "recheck"};
const TNames OutputOptions = {"only", "format", "output"};
const TNames IdeaOptions = {"generator", "count", "seed", "with", "yes"};

// Concatenates the groups in the order given and keeps duplicates; the groups joined below share
// no name, so no row lists an option twice.
TNames Joined(std::initializer_list<TNames> groups)
{
    TNames all;
    for (const TNames& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

// Row order is the order of the help listing and of CommandNames. Options are long names only:
// ForeignOption compares them with the last name of a CliOptions entry, so a row lists "format",
// never "f". check takes IdeaOptions because --ideas turns its words into seeds.
const std::vector<TCliCommand> Commands = {
    {"check", "[FILE|URL|-]...", "check every word under every suffix",
     Joined({{"suffix", "name", "suggest", "ideas"}, ScanOptions, AskOptions, OutputOptions, IdeaOptions})},
    {"search", "NAME...", "each name under every favourite suffix, the DNS first",
     Joined({{"suffix", "suggest"}, ScanOptions, AskOptions, OutputOptions})},
    {"ideas", "WORD...", "name ideas made from the words, best first",
     Joined({{"suffix", "format"}, ScanOptions, IdeaOptions})},
    {"watch add", "DOMAIN...", "watch domains for a drop or a registration", {}},
    {"watch remove", "DOMAIN...", "stop watching domains", {}},
    {"watch list", "", "the watched domains and their states", {}},
    {"watch check", "", "ask the watched domains that are due; 3 when one changed", {"no-dns", "dns-server"}},
    {"watch calendar", "[FILE]", "the predicted drops as an iCalendar file", {}},
    {"mcp",
     "",
     "serve the checks to an AI assistant (Model Context Protocol) over standard input and output, or HTTP",
     {"no-dns", "dns-server", "http", "listen-any"}},
    {"zone import", "SUFFIX FILE", "index a zone file (gzip or plain): its names cost no question", {"yes"}},
    {"zone download", "SUFFIX", "download a zone from ICANN's zone service and index it", {"yes"}},
    {"zone transfer", "SUFFIX HOST[:PORT]", "index a zone by zone transfer (AXFR) from its server", {"yes"}},
    {"zone update",
     "SUFFIX",
     "import a zone again from where it came, or transfer it where anyone may",
     {"yes"}},
    {"zone status", "", "the zones imported, and how old they are", {}},
    {"zone drops", "SUFFIX", "the names that left the zone at its last import", {}},
    {"zone new", "SUFFIX", "the names that came into the zone at its last import", {}},
    {"zone account", "", "keep the account of ICANN's zone service (asked on standard input)", {}},
    {"suffixes", "", "list the suffixes known, with their services", {"filter"}},
    {"update-suffixes", "", "fetch IANA's list of RDAP services", {"bootstrap-url"}},
    {"help", "[COMMAND [ACTION]]", "this help, or a command's own", {}},
};

std::string_view CommandOf(std::string_view name)
{
    // "watch add" gives "watch"; a one-word name has no space, and substr up to npos gives the
    // whole name back.
    return name.substr(0, name.find(' '));
}
} // namespace

const std::vector<TCliCommand>& CliCommands()
{
    return Commands;
}

const std::vector<QCommandLineOption>& CliOptions()
{
    // Built once, on the first call, and returned by reference. The long name must come last in
    // each entry's names ({"f", "format"}): CommandHelp and ForeignOption take names().last() as
    // the long name.
    static const std::vector<QCommandLineOption> Options = {
        {{"s", "suffix"},
         "Suffixes to check under, comma-separated (default: the window's scan suffixes, else .com; for "
         "search, the favourite suffixes).",
         "LIST"},
        {{"n", "name"},
         "Check TEXT (a name without its suffix, as typed) as the quick search does; * stands for each "
         "letter "
         "a to z. Repeatable.",
         "TEXT"},
        {"suggest", "Also the suggested names made from each name."},
        {"min", "Shortest name checked (default 4).", "N"},
        {"max", "Longest name checked (default 10).", "N"},
        {"strip-numbers", "Take digits out of a list's words (of this and --keep-numbers, the last holds)."},
        {"keep-numbers", "Keep digits in a list's words."},
        {"strip-hashes", "Take hyphens out of a list's words (of this and --keep-hashes, the last holds)."},
        {"keep-hashes", "Keep hyphens in a list's words."},
        {"ignore", "Take PHRASE out of every name (see --ignore-way). Repeatable.", "PHRASE"},
        {"ignore-way", "Where --ignore phrases are taken from: begin, end or anywhere.", "WAY"},
        {"no-dns", "Ask every name at its registry, not the DNS first."},
        {"dns-server", "Ask this DNS server (address[:port]) instead of the system's.", "ADDRESS"},
        {"no-cache", "Neither read nor write the cache of names found taken."},
        {"over-budget", "Ask a registry past its daily budget."},
        {"recheck", "Ask even the names the cache holds as taken."},
        {"only", "Write only the domains that are available, registered or not-answered.", "VERDICT"},
        {{"f", "format"}, "text, csv, json or jsonl (default text).", "FORMAT", "text"},
        {{"o", "output"}, "Write to FILE, which appears only when whole.", "FILE"},
        {"filter", "Only the suffixes one of whose labels starts with TEXT.", "TEXT"},
        {"bootstrap-url", "Fetch from this address instead of IANA's.", "URL"},
        {"ideas", "The words given are seeds: check the name ideas made from them."},
        {{"g", "generator"},
         "The generators to run, comma-separated (default: all): affixes, combine, synonyms, hacks, "
         "mutations, "
         "patterns, inventions.",
         "LIST"},
        {"count", "How many of the best ideas (default 50).", "N"},
        {"seed", "The seed of the invented names; the same seed makes the same names (default 1).", "N"},
        {"with", "Combine the words with the words of FILE.", "FILE"},
        {"yes",
         "Run a pattern that makes more than 100000 names; import a zone that drops over half the index."},
        {"http",
         "Serve Streamable HTTP at ADDRESS:PORT (loopback only unless --listen-any; port 0 picks one) "
         "instead of "
         "standard input and output; every request needs the bearer token kept in the data folder's "
         "mcp-token.",
         "ADDRESS:PORT"},
        {"listen-any", "Let --http listen on an address other than loopback."},
    };
    return Options;
}

const TCliCommand* FindCliCommand(const QString& command, const QString& action)
{
    // The name a row would carry: "watch" and "add" give "watch add". A command given without an
    // action matches only one-word rows, so "watch" alone finds nothing, since no row is named
    // just "watch".
    const std::string name = (action.isEmpty() ? command : command + ' ' + action).toStdString();
    const auto found = std::find_if(Commands.begin(), Commands.end(),
                                    [&name](const TCliCommand& row) { return row.Name == name; });
    return found == Commands.end() ? nullptr : &*found;
}

bool HasActions(const QString& command)
{
    // The trailing space makes "zone" match "zone import" and the other zone actions, but not a
    // one-word row named "zone" or a name that merely begins with "zone".
    const std::string prefix = command.toStdString() + ' ';
    return std::any_of(Commands.begin(), Commands.end(),
                       [&prefix](const TCliCommand& row) { return row.Name.starts_with(prefix); });
}

std::string CommandNames()
{
    // Each first word once, in table order, help left out: check, search, ideas, watch, mcp, zone,
    // suffixes, update-suffixes.
    std::vector<std::string_view> names;
    for (const TCliCommand& row : Commands)
        if (const std::string_view name = CommandOf(row.Name);
            name != "help" && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    std::string text;
    // No separator before the first name, " or " before the last and ", " before the others:
    // "check, search, …, suffixes or update-suffixes". A single name comes out alone.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return text;
}

std::string ActionNames(const QString& command)
{
    const std::string prefix = command.toStdString() + ' ';
    std::string text;
    // For "watch": "add, remove, list, check, calendar"; empty for a command that has no actions.
    for (const TCliCommand& row : Commands)
        if (row.Name.starts_with(prefix))
            text += (text.empty() ? "" : ", ") + std::string(row.Name.substr(prefix.size()));
    return text;
}

std::string CommandsHelp()
{
    std::string text = "Commands:\n";
    for (const TCliCommand& row : Commands) {
        std::string usage =
            "  " + std::string(row.Name) + (row.Arguments.empty() ? "" : " ") + std::string(row.Arguments);
        // Pads the usage out to column 36 but always leaves at least one space, so a usage that is
        // already 36 characters or longer gets exactly one space before its summary.
        usage.resize(std::max<std::size_t>(usage.size() + 1, 36), ' ');
        text += usage + std::string(row.Summary) + '\n';
    }
    return text;
}

std::string CommandHelp(const TCliCommand& row)
{
    std::string summary(row.Summary);
    // Capitalises the first letter, so "check every word under every suffix" is printed as the
    // sentence "Check every word under every suffix.".
    summary[0] = char(std::toupper(static_cast<unsigned char>(summary[0])));
    std::string text = "Usage: sollentra-cli " + std::string(row.Name) +
                       (row.Options.empty() ? "" : " [OPTIONS]") + (row.Arguments.empty() ? "" : " ") +
                       std::string(row.Arguments) + "\n\n" + summary + ".\n";
    if (row.Options.empty())
        return text;
    text += "\nOptions:\n";
    // Options are printed in the row's order. A row name absent from CliOptions prints nothing,
    // and one present in several entries would print once for each of them.
    for (const std::string_view name : row.Options)
        for (const QCommandLineOption& option : CliOptions())
            if (option.names().contains(QString::fromUtf8(name.data(), qsizetype(name.size())))) {
                std::string flags;
                // One-letter names get "-" and longer ones "--", giving "-f, --format FORMAT" for
                // the format option.
                for (const QString& each : option.names())
                    flags += (flags.empty() ? "" : ", ") + std::string(each.size() == 1 ? "-" : "--") +
                             each.toStdString();
                if (!option.valueName().isEmpty())
                    flags += " " + option.valueName().toStdString();
                std::string line = "  " + flags;
                // Descriptions start at column 28, with at least two spaces after flags that are
                // longer.
                line.resize(std::max<std::size_t>(line.size() + 2, 28), ' ');
                text += line + option.description().toStdString() + '\n';
            }
    return text;
}

std::optional<std::string> ForeignOption(const QCommandLineParser& parser, const TCliCommand& row)
{
    for (const QString& given : parser.optionNames()) {
        // Help and version are accepted by every command, so they are never refused here.
        if (given == "h" || given == "help" || given == "help-all" || given == "v" || given == "version")
            continue;
        const auto option =
            std::find_if(CliOptions().begin(), CliOptions().end(),
                         [&given](const QCommandLineOption& one) { return one.names().contains(given); });
        // A short name is checked by its long name: "-s" given to a command is refused as
        // "--suffix". A name found nowhere in CliOptions is compared as it was given.
        const std::string longName =
            option == CliOptions().end() ? given.toStdString() : option->names().last().toStdString();
        // The first option the row does not list ends the scan; the others are not examined.
        if (std::find(row.Options.begin(), row.Options.end(), longName) == row.Options.end())
            return "--" + longName + " is no option of " + std::string(row.Name) + " (sollentra-cli help " +
                   std::string(row.Name) + " lists its options)";
    }
    return std::nullopt;
}
