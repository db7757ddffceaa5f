/*
 * Runs the watch command's actions over the watch list file the app core names. Watch reads
 * defaults and the DNS option, builds the core and loads the list, then dispatches: add and remove
 * edit the file through TWatchList::Change, list prints the loaded copy, check scans the due
 * domains and records what they settled as, and calendar writes DropCalendar to standard output or
 * a file. Changes go through TWatchList::Change so they are made on the list as the file holds it
 * then, not on the copy loaded at the start. A list that cannot be loaded or changed ends with
 * CliBadInput.
 */
#include "CliWatch.h"

#include <QCoreApplication>

#include <ctime>
#include <fstream>
#include <iostream>

#include "AppCore.h"
#include "CliArguments.h"
#include "CliCheck.h"
#include "Idn.h"
#include "ResultText.h"
#include "SafeFile.h"
#include "WatchList.h"

namespace {
std::string Day(std::time_t time)
{
    // Keeps the first ten characters of IsoTime's text, the date part of an ISO 8601 time.
    return IsoTime(time).substr(0, 10);
}

int List(const TWatchList& list)
{
    for (const TWatched& watched : list.Watched()) {
        std::string domain = ToUnicode(watched.Domain());
        // Pads to at least 24 columns and always two spaces past the name: a 5-character name is
        // padded to 24, a 30-character one to 32.
        domain.resize(std::max<std::size_t>(domain.size() + 2, 24), ' ');
        std::cout << domain << (watched.State().empty() ? "not checked yet" : watched.State());
        // A zero Checked time means never checked, and no date is shown.
        if (watched.Checked)
            std::cout << " (checked " << Day(watched.Checked) << ")";
        if (!watched.Signals.DropsFrom.empty())
            std::cout << ", expected to drop " << DropsOn(watched.Signals);
        std::cout << '\n';
    }
    return FinishOutput();
}

// Asks every due domain of list, each registry at its pace and within its budget, and prints
// what changed.
int Check(TAppCore& core, const TScanOptions& options, const TWatchList& list, const std::string& file)
{
    TScanRequest watch;
    watch.Command = TScanCommand::Watch;
    watch.Options = options;
    for (const TWatched* due : list.Due(std::time(nullptr)))
        watch.Domains.emplace_back(due->Name, due->Suffix);
    TCliCheckSetup setup;
    setup.Rows = false;
    // With nothing due no request is added and no check runs; status stays 0 and there is nothing
    // to record.
    if (!watch.Domains.empty())
        setup.Requests.push_back(std::move(watch));
    std::vector<TResultEntry> settled;
    // The lambda holds settled by reference; it is only called during the check below, which ends
    // within this function.
    setup.OnSettled = [&settled](const TResultEntry& entry) { settled.push_back(entry); };
    int status = 0;
    if (!setup.Requests.empty()) {
        TCliCheck check(core, std::move(setup));
        // Whatever settled before the check returns, interrupted or not, is recorded below.
        status = check.ExecInterruptible();
    }
    // Recorded in the list as it is now: a name added or removed during the check stays so.
    std::vector<TWatchChange> changes;
    // A list that cannot be changed ends with CliBadInput, and no change is printed.
    try {
        TWatchList::Change(file, [&](TWatchList& now) {
            for (const TResultEntry& entry : settled)
                if (auto change = now.Record(entry, entry.Time ? entry.Time : std::time(nullptr)))
                    changes.push_back(std::move(*change));
        });
    } catch (const std::runtime_error& failure) {
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    }
    for (const TWatchChange& change : changes)
        std::cout << ToUnicode(change.Domain) << ": " << (change.From.empty() ? "first seen" : change.From)
                  << " -> " << change.To << '\n';
    // Statuses other than CliSettled and CliNotAnswered pass through unchanged; otherwise any
    // recorded change makes the status CliChanged.
    if (status != CliSettled && status != CliNotAnswered)
        return status;
    return !changes.empty() ? CliChanged : status;
}
} // namespace

int Watch(const QCommandLineParser& parser, QStringList arguments)
{
    if (arguments.isEmpty())
        return Usage("watch takes add, remove, list, check or calendar");
    // takeFirst leaves only the action's own arguments in arguments.
    const QString action = arguments.takeFirst();
    std::vector<std::string> warnings;
    const TAppDefaults defaults = TAppCore::ReadDefaults(warnings);
    std::string badServer;
    const std::optional<TNsResolverFactory> resolver = DnsServerOption(parser, badServer);
    if (!resolver)
        return Usage(badServer);
    TAppCore core(CoreSetup(*resolver));
    LoadServers(core, warnings);
    Warn(warnings);
    const std::string file = core.WatchListFile();
    TWatchList list;
    try {
        // A list that cannot be loaded ends the command; one that loads with an unreadable note is
        // reported and used.
        list = TWatchList::Load(file);
    } catch (const std::runtime_error& failure) {
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    }
    if (const std::string note = list.UnreadableNote(file); !note.empty())
        std::cerr << "sollentra-cli: " << note << '\n';
    if (action == "add" || action == "remove") {
        if (arguments.isEmpty())
            return Usage("watch " + Local(action) + " takes the domains to " + Local(action));
        std::vector<std::pair<std::string, std::string>> domains;
        for (const QString& given : arguments) {
            // Every domain is split before the file is touched, so one unknown suffix refuses the
            // whole command and changes nothing.
            auto domain = SplitDomain(Local(given), *core.Session().Registries());
            if (!domain)
                return Usage(Local(given) + " is not a domain under a suffix this program knows");
            domains.push_back(std::move(*domain));
        }
        // All domains added in one run share one timestamp.
        const std::time_t now = std::time(nullptr);
        try {
            TWatchList::Change(file, [&](TWatchList& watched) {
                for (const auto& [name, suffix] : domains) {
                    const bool done =
                        action == "add" ? watched.Add(name, suffix, now) : watched.Remove(name + suffix);
                    if (!done)
                        std::cerr << "sollentra-cli: " << ToUnicode(name + suffix)
                                  << (action == "add" ? " is watched already\n" : " is not watched\n");
                }
            });
        } catch (const std::runtime_error& failure) {
            std::cerr << "sollentra-cli: " << failure.what() << '\n';
            return CliBadInput;
        }
        return 0;
    }
    // Only calendar takes an argument, so "watch list x" is refused.
    if (!arguments.isEmpty() && action != "calendar")
        return Usage("watch " + Local(action) + " takes no arguments: " + Local(arguments.join(' ')));
    if (action == "list")
        return List(list);
    if (action == "check")
        return Check(core, defaults.Options, list, file);
    if (action == "calendar") {
        const std::string calendar = DropCalendar(list.Watched(), std::time(nullptr));
        // No argument, or "-", writes the calendar to standard output.
        if (arguments.isEmpty() || arguments[0] == "-") {
            std::cout << calendar;
            return FinishOutput();
        }
        try {
            // The writer reports success only when every byte was written; the last argument names
            // the file's content for ReplaceFile.
            ReplaceFile(
                Local(arguments[0]),
                [&calendar](std::FILE* out) {
                    return std::fwrite(calendar.data(), 1, calendar.size(), out) == calendar.size();
                },
                "the calendar of predicted drops");
        } catch (const std::runtime_error& failure) {
            std::cerr << "sollentra-cli: " << failure.what() << '\n';
            return CliBadInput;
        }
        return 0;
    }
    // An unknown action is refused only after the core is built and the list loaded.
    return Usage("watch takes add, remove, list, check or calendar, not " + Local(action));
}
