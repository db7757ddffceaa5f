/*
 * Runs the "zone" command. Zone checks the action and its arguments, builds the core and then
 * hands off to one helper per action. Import, transfer, download and update all end in Import,
 * which runs ImportZone with a progress callback and prints what the index now holds. Drops and
 * new stream a list file that the last import left, and status prints one line per imported zone.
 * Account reads the username and password for ICANN's zone service and stores them.
 */
#include "CliZone.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <system_error>

#include "AppCore.h"
#include "AxfrClient.h"
#include "CliArguments.h"
#include "CliCheck.h"
#include "Idn.h"
#include "ZoneDrops.h"
#include "ZoneFile.h"
#include "ZoneImport.h"
#include "ZoneSources.h"

namespace {
// Decimal megabytes with one decimal place: 1234567 bytes gives "1.2 MB".
std::string Megabytes(std::uint64_t bytes)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << double(bytes) / 1e6 << " MB";
    return text.str();
}

// A terminal's progress bar for a share done, with its percentage.
std::string Bar(double done)
{
    constexpr int Width = 30;
    // With done 0.5, filled is 15: fifteen '#' and fifteen spaces, then "50%". The clamp keeps the
    // repeat counts inside 0 to 30 when done falls outside 0 to 1.
    const int filled = std::clamp(int(done * Width), 0, Width);
    return "[" + std::string(std::size_t(filled), '#') + std::string(std::size_t(Width - filled), ' ') +
           "] " + std::to_string(int(done * 100)) + "%";
}

// Imports source's zone, with a bar on a terminal, and says what the index holds; the status to
// exit with. An import that would drop over half the index asks for --yes (confirmed).
int Import(TAppCore& core, TZoneSource source, bool confirmed)
{
    // Without --yes, MayShrink stays false, so an import that would shrink the index ends in the
    // TZoneShrinks branch below.
    source.MayShrink = confirmed;
    const bool terminal = ::isatty(STDERR_FILENO);
    const std::string from = source.File.empty() ? source.Server : source.File;
    // Starts a second in the past, so the first progress call prints at once instead of waiting
    // 200 ms.
    auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    try {
        const TZoneImported imported = ImportZone(core.Zones(), source, [&](double done) {
            // Progress is only drawn on a terminal, at most once every 200 ms. A negative done
            // gets the "transferring" message instead of a bar. "\r" goes back to the start of the
            // line and "\x1b[K" erases what is left of it.
            if (!terminal || std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(200))
                return;
            shown = std::chrono::steady_clock::now();
            std::cerr << "\r"
                      << (done < 0 ? "transferring the zone of " + ToUnicode(source.Suffix) + " from " +
                                         from + "\u2026"
                                   : "reading " + from + " " + Bar(done))
                      << "\x1b[K" << std::flush;
        });
        const TZoneInfo& info = imported.Info;
        // Erases the progress line so the summary on standard output does not run into it.
        if (terminal)
            std::cerr << "\r\x1b[K";
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << ToUnicode(source.Suffix) << ": " << info.Names << " delegated names imported from "
                  << info.Source << " in " << std::fixed << std::setprecision(1) << seconds << " s\n";
        if (!imported.Changes.NotCompared.empty())
            std::cerr << "sollentra-cli: not compared with the last import: " << imported.Changes.NotCompared
                      << '\n';
        if (imported.Changes.Compared)
            std::cout << "since the last import: " << imported.Changes.Dropped << " dropped, "
                      << imported.Changes.Added << " new (sollentra-cli zone drops|new "
                      << ToUnicode(source.Suffix) << ")\n";
        return 0;
    } catch (const TZoneShrinks& shrinks) {
        // Each failure path also erases the bar before writing its message.
        if (terminal)
            std::cerr << "\r\x1b[K";
        std::cerr << "sollentra-cli: " << shrinks.what()
                  << "; the index in use stays (give --yes to import it all the same)\n";
        return CliBadInput;
    } catch (const std::runtime_error& failure) {
        if (terminal)
            std::cerr << "\r\x1b[K";
        std::cerr << "sollentra-cli: " << failure.what() << "; the index in use stays\n";
        return CliBadInput;
    }
}

// server: "host" or "host:port".
int Transfer(TAppCore& core, const std::string& suffix, const std::string& server, bool confirmed)
{
    // Splits at the last colon: "zonedata.iis.se:5353" gives port 5353, and no colon gives 53. A
    // port that is not a number gives 0 from atoi, which the range check rejects.
    const std::size_t colon = server.rfind(':');
    const std::string host = colon == std::string::npos ? server : server.substr(0, colon);
    const int port = colon == std::string::npos ? 53 : std::atoi(server.c_str() + colon + 1);
    if (host.empty() || port <= 0 || port > 65535)
        return Usage("zone transfer takes a server as HOST or HOST:PORT, not " + server);
    return Import(core, TZoneSource::OfServer(suffix, host, std::uint16_t(port)), confirmed);
}

// Prints the domains that dropped out of suffix's zone at its last import, or came in.
int Changes(TAppCore& core, const std::string& suffix, TZoneList list)
{
    // The list file's name is derived from the zone file's name. The error_code overloads of
    // exists make a failed check count as absent instead of throwing.
    const std::string file = ZoneListFile(core.Zones().FileOf(suffix).string(), list);
    std::error_code absent;
    // No list but a zone file present means only one import has run, so there is nothing yet to
    // compare.
    if (!std::filesystem::exists(file, absent)) {
        std::cerr << "sollentra-cli: " << ToUnicode(suffix)
                  << (std::filesystem::exists(core.Zones().FileOf(suffix), absent)
                          ? " was imported once: its changes are known after the next import\n"
                          : " has no imported zone: sollentra-cli zone import " + ToUnicode(suffix) +
                                " FILE imports one\n");
        return 1;
    }
    std::string lines;
    // A failed write ends the list: the reader went away (| head), or the output is full.
    const auto write = [&lines] {
        if (std::fwrite(lines.data(), 1, lines.size(), stdout) != lines.size() || std::fflush(stdout) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot write the standard output");
        lines.clear();
    };
    try {
        ForEachZoneLabel(file, [&](std::string_view label) {
            lines.append(label).append(suffix).push_back('\n');
            // Writes in chunks of about 64 KiB, so a large zone is neither held whole in memory
            // nor written one line at a time.
            if (lines.size() > (1 << 16))
                write();
        });
        // Flushes whatever the last chunk left behind.
        write();
    } catch (const std::system_error& failure) {
        // A closed pipe ends quietly with its own status and no message.
        if (failure.code().value() == EPIPE)
            return CliPipeClosed;
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    } catch (const std::runtime_error& failure) {
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    }
    return 0;
}

// Prints one line per imported zone; a zone whose index cannot be opened gets the reason instead.
int Status(TAppCore& core)
{
    bool any = false;
    for (const std::string& suffix : ImportedZones(core.Zones())) {
        std::string why;
        const std::shared_ptr<const TZoneIndex> index = core.Zones().Index(suffix, &why);
        any = true;
        std::string shown = ToUnicode(suffix);
        // Pads the shown suffix to at least 10 columns, and always at least two spaces past its
        // length: ".se" becomes 10 wide.
        shown.resize(std::max<std::size_t>(shown.size() + 2, 10), ' ');
        if (!index) {
            std::cout << shown << why << '\n';
            continue;
        }
        const TZoneInfo& info = index->Info();
        // Compares the age in seconds since the import with TZoneShelf::MaxAge; past it, the line
        // says the index is not used.
        const std::time_t age = std::time(nullptr) - info.Imported;
        std::cout << shown << info.Names << " names, imported " << ZoneDate(info.Imported) << " from "
                  << info.Source << ", " << Megabytes(index->Bytes())
                  << (age > TZoneShelf::MaxAge ? "; more than 3 days old: not used" : "") << '\n';
    }
    if (!any)
        std::cout << "No zone is imported: sollentra-cli zone import SUFFIX FILE imports one.\n";
    return FinishOutput();
}

// Keeps the account of ICANN's zone service read from standard input: the username, then the
// password, unseen on a terminal.
int Account(TAppCore& core)
{
    // Echo is turned off only when standard input is a terminal and its settings can be read.
    // Piped input simply gives two lines.
    const bool terminal = ::isatty(STDIN_FILENO);
    TCzdsAccount account;
    if (terminal)
        std::cerr << "Username of ICANN's zone service: " << std::flush;
    std::getline(std::cin, account.Username);
    termios shown{};
    const bool hidden = terminal && ::tcgetattr(STDIN_FILENO, &shown) == 0;
    if (hidden) {
        termios unseen = shown;
        unseen.c_lflag &= tcflag_t(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &unseen);
        std::cerr << "Password: " << std::flush;
    }
    std::getline(std::cin, account.Password);
    if (hidden) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
        std::cerr << '\n';
    }
    if (account.Username.empty() || account.Password.empty())
        return Usage("zone account reads a username and a password, a line each");
    try {
        SaveCzdsAccount(Local(core.DataFolder()), account);
    } catch (const std::runtime_error& failure) {
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    }
    std::cout << "The account is kept in " << Local(core.DataFolder())
              << "/czds-account, readable by you alone.\n";
    return 0;
}
} // namespace

// Actions that take no arguments are handled before the count check. Every other action first has
// its suffix parsed through the registries.
int Zone(const QCommandLineParser& parser, QStringList arguments)
{
    const bool confirmed = parser.isSet("yes");
    constexpr const char* Actions = "import, download, transfer, update, status, drops, new or account";
    if (arguments.isEmpty())
        return Usage(std::string("zone takes ") + Actions);
    const QString action = arguments.takeFirst();
    std::vector<std::string> warnings;
    TAppCore core(CoreSetup());
    // Warnings from loading the servers are printed before any action runs.
    LoadServers(core, warnings);
    Warn(warnings);
    if (action == "status" || action == "account") {
        if (!arguments.isEmpty())
            return Usage("zone " + Local(action) + " takes no arguments: " + Local(arguments.join(' ')));
        return action == "status" ? Status(core) : Account(core);
    }
    const bool twoArguments = action == "import" || action == "transfer";
    if (!twoArguments && action != "download" && action != "update" && action != "drops" && action != "new")
        return Usage(std::string("zone takes ") + Actions + ", not " + Local(action));
    // import and transfer take a suffix plus a file or server, and the other actions take only a
    // suffix.
    if (arguments.size() != (twoArguments ? 2 : 1))
        return Usage(action == "import" ? "zone import takes a suffix and a zone file (gzip or plain): zone "
                                          "import .com com.zone.gz"
                     : action == "transfer"
                         ? "zone transfer takes a suffix and a server: zone transfer .se "
                           "zonedata.iis.se"
                         : "zone " + Local(action) + " takes a suffix: zone " + Local(action) + " .com");
    std::string why;
    const std::optional<std::vector<std::string>> suffixes =
        ParseSuffixes({Local(arguments[0])}, *core.Session().Registries(), why);
    if (!suffixes)
        return Usage(why);
    // Exactly one argument was passed to ParseSuffixes, and only its first result is used.
    const std::string& suffix = suffixes->front();
    if (action == "drops" || action == "new")
        return Changes(core, suffix, action == "drops" ? TZoneList::Dropped : TZoneList::Added);
    if (action == "transfer")
        return Transfer(core, suffix, Local(arguments[1]), confirmed);
    if (action == "import") {
        const std::string file = Local(arguments[1]);
        if (const std::string problem = PathProblem(file); !problem.empty())
            return Usage("cannot read " + file + ": " + problem);
        return Import(core, TZoneSource::OfFile(suffix, file), confirmed);
    }
    // Only "download" and "update" get this far. update takes its source from ZoneSourceFor, and
    // when that finds none, control falls through to the usage message.
    try {
        if (action == "download")
            return Import(core, CzdsSourceFor(core, suffix), confirmed);
        if (const std::optional<TZoneSource> source = ZoneSourceFor(core, suffix))
            return Import(core, *source, confirmed);
    } catch (const std::runtime_error& failure) { // the account of ICANN's zone service
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    }
    std::string known;
    // Collects the suffixes that have a known transfer, each after a space, for the message below.
    for (const TZoneTransferRow& row : ZoneTransfers())
        known += " " + row.Suffix;
    return Usage("no zone of " + suffix + " was imported and no transfer of it is known (there is one for" +
                 known + "): zone import " + suffix + " FILE, or zone download " + suffix);
}
