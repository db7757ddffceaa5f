// sollentra-cli: the checks of the desktop program from a terminal, a script or a server without a
// display, on the same session, settings, caches and budgets. QtCore only.
//   sollentra-cli check [OPTIONS] [FILE|URL|-]...
//   sollentra-cli ideas [OPTIONS] WORD...
//   sollentra-cli suffixes [--filter TEXT]
//   sollentra-cli update-suffixes
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "AppCore.h"
#include "CliArguments.h"
#include "CliCheck.h"
#include "CliCommands.h"
#include "CliIdeas.h"
#include "CliMcp.h"
#include "CliWatch.h"
#include "CliZone.h"
#include "Ideas.h"
#include "Idn.h"
#include "PageFetch.h"
#include "QuickSearch.h"
#include "ScanFileReader.h"
#include "SuffixTable.h"
#include "TypedName.h"
#include "Version.h"
#include "WhoisLookup.h"
#include "lookupw.h"

namespace {
// Cap handed to Download for the suffix list body: 8 × 1024 × 1024 = 8,388,608 bytes.
constexpr std::int64_t MaxBootstrapBytes = 8 * 1024 * 1024;

// Prints one line per offered suffix, in its Unicode form padded to a column, followed by the
// services a lookup uses for it; --filter narrows the list. Returns what FinishOutput returns.
int ListSuffixes(const QCommandLineParser& parser)
{
    std::vector<std::string> warnings;
    TAppCore core(CoreSetup());
    LoadServers(core, warnings);
    Warn(warnings);
    // The table belongs to the core's session, so this reference is only good while core lives.
    const TWhoisServerTable& table = *core.Session().Registries();
    // The filter is lowercased, and a leading dot is dropped so ".uk" and "uk" filter alike.
    std::string filter = parser.value("filter").toLower().toStdString();
    if (filter.starts_with('.'))
        filter.erase(0, 1);
    // A suffix one of whose labels (or whose whole text) starts with the filter: "uk" is .uk's and
    // .co.uk's, not fukushima.jp's.
    const auto matches = [&filter](const std::string& suffix) {
        // at marks a dot, starting at 0, and each compare begins one past it. For ".co.uk" with
        // filter "uk": at=0 compares "co" (no), then at=3 compares "uk" (yes). find returning npos
        // ends the loop.
        for (std::size_t at = 0; at != std::string::npos && at < suffix.size();) {
            if (suffix.compare(at + 1, filter.size(), filter) == 0)
                return true;
            at = suffix.find('.', at + 1);
        }
        return false;
    };
    // Both the stored form and the Unicode form are tried, so a filter typed in either script
    // finds an internationalised suffix.
    for (const std::string& suffix : OfferedSuffixes(table)) {
        const std::string shown = ToUnicode(suffix);
        if (!filter.empty() && !matches(suffix) && !matches(shown))
            continue;
        // Every service a name of the suffix is put to, in the order the lookup tries them.
        const TWhoisServer& row = table.at(suffix);
        // A row with both services reads "WHOIS HOST:PORT, then RDAP BASE"; one with neither reads
        // "none known".
        std::string service;
        if (!row.Host.empty())
            service = "WHOIS " + row.Host + ":" + std::to_string(row.Port);
        if (!row.RdapBase.empty())
            service += (service.empty() ? "RDAP " : ", then RDAP ") + row.RdapBase;
        if (service.empty())
            service = "none known";
        std::string padded = shown;
        // Pads the name to at least 20 characters and always leaves two spaces: "uk" becomes 20
        // wide, a 19-character name 21.
        padded.resize(std::max<std::size_t>(padded.size() + 2, 20), ' ');
        std::cout << padded << service << '\n';
    }
    return FinishOutput();
}

// Downloads the suffix list from --bootstrap-url or the default address and gives it to the core.
// A failed download or a rejected list prints why, keeps the list in use and returns
// CliNotAnswered.
int UpdateSuffixes(const QCommandLineParser& parser)
{
    if (parser.isSet("bootstrap-url") && !IsAddress(parser.value("bootstrap-url")))
        return Usage("--bootstrap-url takes an http:// or https:// address, not " +
                     Local(parser.value("bootstrap-url")));
    // A default-constructed TSuffixSources supplies the address when no option names one.
    const std::string address = parser.isSet("bootstrap-url") ? Local(parser.value("bootstrap-url"))
                                                              : TSuffixSources{}.BootstrapAddress;
    std::string why;
    const std::optional<std::string> body = Download(address, MaxBootstrapBytes, why);
    if (!body) {
        std::cerr << "sollentra-cli: the suffix list could not be updated: " << why
                  << ". The list in use stays.\n";
        return CliNotAnswered;
    }
    // The core is built only once the body has arrived, so a failed download touches no core
    // state.
    TAppCore core(CoreSetup());
    std::optional<TBootstrapChanges> changes;
    try {
        // TakeBootstrap may return no changes; the report then gives the service count of the list
        // now in use instead of a description of changes.
        changes = core.TakeBootstrap(*body);
    } catch (const std::runtime_error& failure) {
        std::cerr << "sollentra-cli: the suffix list could not be updated: " << failure.what()
                  << ". The list in use stays.\n";
        return CliNotAnswered;
    }
    std::cout << "The suffix list of " << core.Bootstrap()->Publication << " is in use: "
              << (changes ? DescribeChanges(*changes)
                          : std::to_string(core.Bootstrap()->Services) + " services")
              << ".\n";
    return 0;
}

// check, or with search the typed names as instant texts under the favourite suffixes.
int Check(const QCommandLineParser& parser, QStringList sources, bool search)
{
    std::vector<std::string> warnings;
    // The saved defaults supply the starting options and the suffix lists used when --suffix is
    // not given.
    const TAppDefaults defaults = TAppCore::ReadDefaults(warnings);
    std::string badServer;
    // An empty optional means the DNS server option was refused, with badServer holding the
    // message.
    const std::optional<TNsResolverFactory> resolver = DnsServerOption(parser, badServer);
    if (!resolver)
        return Usage(badServer);
    // A run asks the DNS only where its options say so.
    TAppCore core(CoreSetup(*resolver));
    // What saves killed midway left behind (the window clears it at its start too).
    RemoveUnfinishedSaves(Local(core.DataFolder()));
    LoadServers(core, warnings);
    Warn(warnings);
    const TWhoisServerTable& table = *core.Session().Registries();

    std::string refused;
    // The options given on the command line are laid over the saved options; refused holds the
    // reason when one is rejected.
    const std::optional<TScanOptions> read = ReadOptions(parser, defaults.Options, refused);
    if (!read)
        return Usage(refused);
    TScanOptions options = *read;
    // Kept in the options as well as checked again before the run, where it decides whether a run
    // over budget goes ahead.
    options.OverBudget = parser.isSet("over-budget");

    TCliCheckSetup setup;
    // Without --only, setup.Only keeps its default; an unknown value stops with a usage error.
    if (parser.isSet("only")) {
        const QString only = parser.value("only");
        if (only == "available")
            setup.Only = TListKind::Available;
        else if (only == "registered")
            setup.Only = TListKind::Registered;
        else if (only == "not-answered")
            setup.Only = TListKind::NotAnswered;
        else
            return Usage("--only takes available, registered or not-answered, not " + Local(only));
    }
    // "text" leaves setup.Format at its default; any value other than the four listed is a usage
    // error.
    const QString format = parser.value("format");
    if (format == "csv")
        setup.Format = TExportFormat::Csv;
    else if (format == "json")
        setup.Format = TExportFormat::Json;
    else if (format == "jsonl")
        setup.Format = TExportFormat::JsonLines;
    else if (format != "text")
        return Usage("--format takes text, csv, json or jsonl, not " + Local(format));
    setup.OutputFile = Local(parser.value("output"));

    std::string why;
    // --suffix wins; otherwise search uses the favourite suffixes and check the default ones.
    // ParseSuffixes checks each against the table and fills why when it refuses one.
    const std::optional<std::vector<std::string>> suffixes =
        ParseSuffixes(parser.isSet("suffix") ? SplitList(parser.values("suffix"))
                      : search               ? defaults.Favourites
                                             : defaults.Suffixes,
                      table, why);
    if (!suffixes)
        return Usage(why);
    // The words are seeds: the ideas made from them are checked, each as a word of a list is.
    std::vector<TScanRequest> ideaRuns;
    if (parser.isSet("ideas")) {
        if (search)
            return Usage("--ideas goes with check, not search");
        // The positional words are taken out of sources, so they become idea seeds and are not
        // read as files.
        const std::optional<TCliIdeas> ideas = ReadIdeas(parser, std::exchange(sources, {}), options, why);
        if (!ideas)
            return Usage(why);
        if (ideas->Request.Words.empty())
            return Usage("--ideas takes the words to make names from");
        const std::optional<TIdeaList> list = MakeCliIdeas(core, *ideas, options, *suffixes);
        if (!list)
            return CliBadInput;
        // A suffix hack is asked under its own suffix alone.
        std::map<std::string, std::string> texts;
        // Ideas are grouped by suffix, one newline-separated text each. The empty key gathers
        // plain names, run under all chosen suffixes; each suffix hack gets a run of its own.
        for (const TRankedIdea& idea : list->Ideas)
            texts[idea.Suffix] += idea.Name.Name + '\n';
        for (const auto& [suffix, text] : texts) {
            TScanRequest run;
            run.Command = TScanCommand::Run;
            run.Suffixes = suffix.empty() ? *suffixes : std::vector<std::string>{suffix};
            run.Options = options;
            run.Sources.push_back({TSourceKind::Text, text});
            ideaRuns.push_back(std::move(run));
        }
    }
    // In search the positional words are the names (sources is emptied); in check they come from
    // --name.
    const QStringList names = search ? std::exchange(sources, {}) : parser.values("name");
    if (search && names.isEmpty())
        return Usage("search takes the names to show under every suffix");
    // Every name is parsed before anything is asked, so one bad name stops the whole command with
    // a usage error.
    for (const QString& name : names)
        if (const TTypedName typed =
                ParseTypedName(name.toUtf8().toStdString(), options.International, !search);
            !typed.Error.empty())
            return Usage(typed.Error);
    // Idea runs count as something to check, so "check --ideas WORD" passes here with no sources.
    if (sources.isEmpty() && names.isEmpty() && ideaRuns.empty())
        return Usage("nothing to check: name files, web addresses, - for standard input, or --name TEXT");

    // The sources as they are named: the session reads each, a web page as its text.
    TScanRequest run;
    run.Command = TScanCommand::Run;
    run.Suffixes = *suffixes;
    run.Options = options;
    // Each source is checked as it is added: "-" must be readable standard input, an http(s)
    // address becomes a web page, anything else must be a readable path. Any problem returns
    // CliBadInput before a request is made.
    for (const QString& source : sources) {
        if (source == "-") {
            if (const std::string problem = SourceProblem(STDIN_FILENO); !problem.empty()) {
                std::cerr << "sollentra-cli: cannot read standard input: " << problem << '\n';
                return CliBadInput;
            }
            run.Sources.push_back({TSourceKind::StandardInput, {}});
        } else if (IsAddress(source)) {
            run.Sources.push_back({TSourceKind::WebPage, Local(source)});
        } else {
            const std::string path = Local(source);
            if (const std::string problem = PathProblem(path); !problem.empty()) {
                std::cerr << "sollentra-cli: cannot read " << path << ": " << problem << '\n';
                return CliBadInput;
            }
            run.Sources.push_back({TSourceKind::File, path});
        }
    }
    // Progress is shown only when standard error is a terminal.
    setup.Progress = ::isatty(STDERR_FILENO) != 0;
    // The files are counted for a registry's daily budget alone (the progress goes by the bytes
    // read). Only a regular file can be read twice: a pipe's count would leave nothing to check.
    const bool rationed =
        std::any_of(suffixes->begin(), suffixes->end(),
                    [&table](const std::string& suffix) { return table.at(suffix).DailyLimit > 0; });
    // Each typed name counts once, or with --suggest once plus once per cool word: 2 names and 5
    // cool words give 2 × 6 = 12.
    std::size_t words = std::size_t(names.size()) * (parser.isSet("suggest") ? CoolWords.size() + 1 : 1);
    struct stat source
    {
    };
    // A file that fails stat, is not regular, or cannot be measured adds nothing to the counts.
    if (rationed)
        for (const TScanSource& file : run.Sources)
            if (file.Kind == TSourceKind::File && ::stat(file.Value.c_str(), &source) == 0 &&
                S_ISREG(source.st_mode))
                if (const auto size = TScanFileReader::Measure(file.Value)) {
                    setup.SourceLines += size->Lines;
                    words += size->Words;
                }
    // Requests go in this order: the named sources, then the idea runs, then the typed names.
    if (!run.Sources.empty())
        setup.Requests.push_back(run);
    for (TScanRequest& ideaRun : ideaRuns) {
        // Each idea name was written with a trailing newline, so the newline count is that run's
        // number of names.
        words += std::count(ideaRun.Sources[0].Value.begin(), ideaRun.Sources[0].Value.end(), '\n');
        setup.Requests.push_back(std::move(ideaRun));
    }
    // search makes one Instant request per name over all suffixes; check makes one QuickSearch per
    // name per suffix, so 2 names and 3 suffixes give 6 requests.
    for (const QString& name : names) {
        if (search) {
            TScanRequest instant;
            instant.Command = TScanCommand::Instant;
            instant.Typed = name.toUtf8().toStdString();
            if (parser.isSet("suggest")) {
                try {
                    // A runtime_error from InstantVariants is reported and ends the command with
                    // CliBadInput before anything is asked.
                    instant.Variants =
                        InstantVariants(instant.Typed, core.IdeaData(), options, SearchVariants);
                } catch (const std::runtime_error& failure) {
                    std::cerr << "sollentra-cli: " << failure.what() << '\n';
                    return CliBadInput;
                }
            }
            instant.Suffixes = *suffixes;
            instant.Options = options;
            setup.Requests.push_back(instant);
            continue;
        }
        for (const std::string& suffix : *suffixes) {
            TScanRequest quick;
            quick.Command = TScanCommand::QuickSearch;
            quick.Typed = name.toUtf8().toStdString();
            quick.Suggest = parser.isSet("suggest");
            quick.Suffixes = {suffix};
            quick.Options = options;
            setup.Requests.push_back(quick);
        }
    }

    // setup is moved into the check; from here only check holds it.
    TCliCheck check(core, std::move(setup));
    // A registry that rations its answers is warned of before the run spends what is left, and
    // nothing is asked unless the user says so.
    if (const std::vector<TBudgetLeft> over = check.BudgetsShort(*suffixes, words); !over.empty()) {
        for (const TBudgetLeft& budget : over)
            std::cerr << "sollentra-cli: this check may ask " << budget.Registry << " more than the "
                      << budget.Left << " of its " << budget.Limit << " daily questions left today\n";
        if (!parser.isSet("over-budget")) {
            std::cerr << "sollentra-cli: nothing was asked; give --over-budget to check anyway\n";
            return CliBadInput;
        }
    }
    // The run's own result becomes the exit status.
    return check.ExecInterruptible();
}
} // namespace

int main(int argc, char* argv[])
{
    // The application object must exist before QCoreApplication::arguments() is read below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Sollentra");
    QCoreApplication::setApplicationVersion(ProgramVersion);
    // With SIGPIPE ignored, writing to a closed pipe no longer kills the process by signal; the
    // write fails instead.
    std::signal(SIGPIPE, SIG_IGN);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromStdString(
        "Finds unregistered domain names: checks the words of files, web pages or standard "
        "input, or typed names, at the registry of each suffix.\n\n" +
        CommandsHelp() +
        "\nExit status: 0 every domain settled (watch check: nothing changed), 1 some not "
        "answered, 2 bad usage, unreadable input or an output that cannot be written, 3 a "
        "watched domain changed, 130 interrupted, 141 standard output closed by its reader."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("command", QString::fromStdString(CommandNames()));
    parser.addOptions(QList<QCommandLineOption>(CliOptions().begin(), CliOptions().end()));
    // parse() returns false rather than exiting, so Qt's error text goes through Usage like every
    // other usage error.
    if (!parser.parse(QCoreApplication::arguments()))
        return Usage(Local(parser.errorText()));
    QStringList arguments = parser.positionalArguments();
    // The command is taken off the front; arguments keeps the rest for the command's handler.
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    // "help COMMAND [ACTION]" is "COMMAND [ACTION] --help".
    const bool help = parser.isSet("help") || command == "help";
    // "help --help" is help's own.
    QString named = command != "help"                             ? command
                    : arguments.isEmpty() && parser.isSet("help") ? QStringLiteral("help")
                                                                  : arguments.value(0);
    // After "help" the action is the second word; otherwise the first remaining one. Commands
    // without actions keep none.
    QString action = command == "help" ? arguments.value(1) : arguments.value(0);
    if (!HasActions(named))
        action.clear();
    // row is null when no command matches the name and action.
    const TCliCommand* row = FindCliCommand(named, action);
    if (help) {
        if (named.isEmpty())
            std::cout << Local(parser.helpText());
        else if (row)
            std::cout << CommandHelp(*row);
        else if (HasActions(named) && action.isEmpty()) {
            // "zone --help" with no action prints the help of every command whose name starts with
            // "zone ".
            for (const TCliCommand& each : CliCommands())
                if (each.Name.starts_with(named.toStdString() + ' '))
                    std::cout << CommandHelp(each) << '\n';
        } else
            return Usage("no command " + Local(named + (action.isEmpty() ? "" : " " + action)) +
                         "; there are " + CommandNames());
        return FinishOutput();
    }
    if (parser.isSet("version")) {
        std::cout << "sollentra-cli " << ProgramVersion << '\n';
        return FinishOutput();
    }
    if (command.isEmpty())
        return Usage("name a command: " + CommandNames());
    // A command with actions but no matched row still goes on to its own handler, which deals with
    // the action.
    if (!row && !HasActions(command))
        return Usage("unknown command " + Local(command) + "; there are " + CommandNames());
    // An option another command takes is refused, not passed over ("ideas --filter xyz").
    if (row)
        if (const std::optional<std::string> foreign = ForeignOption(parser, *row))
            return Usage(*foreign);
    if (command == "check" || command == "search")
        return Check(parser, arguments, command == "search");
    if (command == "ideas")
        return Ideas(parser, arguments);
    if (command == "watch")
        return Watch(parser, arguments);
    if (command == "mcp")
        return Mcp(parser, arguments);
    if (command == "zone")
        return Zone(parser, arguments);
    // Each command dispatched before this line reads its own positionals; those after it take
    // none.
    if (!arguments.isEmpty())
        return Usage(Local(command) + " takes no arguments: " + Local(arguments.join(' ')));
    if (command == "suffixes")
        return ListSuffixes(parser);
    // Any command not dispatched above reaches UpdateSuffixes.
    return UpdateSuffixes(parser);
}
