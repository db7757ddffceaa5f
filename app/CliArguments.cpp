#include "CliArguments.h"

#include <poll.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "CliCheck.h"
#include "Idn.h"
#include "IniCtrl.h"
#include "NsResolver.h"

std::string Local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

int Usage(const std::string& why)
{
    std::cerr << "sollentra-cli: " << why << "\nTry 'sollentra-cli --help' for more information.\n";
    return CliBadInput;
}

int FinishOutput()
{
    std::cout.flush();
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout)
        return 0;
    const int error = errno;
    // A reader gone leaves the pipe's write end in error, whatever errno a buffered write left.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (error == EPIPE || (::poll(&out, 1, 0) == 1 && (out.revents & POLLERR)))
        return CliPipeClosed;
    std::cerr << "sollentra-cli: cannot write the standard output: " << std::strerror(error) << '\n';
    return CliBadInput;
}

void Warn(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings)
        std::cerr << "sollentra-cli: warning: " << warning << '\n';
}

// Why the open descriptor of a source is none to read words from; empty when it is: a regular
// file, a pipe or a terminal. A folder has no words, and a device such as /dev/zero never ends.
std::string SourceProblem(int file)
{
    struct stat status
    {
    };
    if (::fstat(file, &status) != 0)
        return std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "it is a folder";
    if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || ::isatty(file))
        return {};
    return "it is a device, not a file, a pipe or a terminal";
}

// The same for a source named by its path. A FIFO is not opened to be looked at: a writer waiting
// for its reader would take that look for the reader, write, and die of the closed pipe.
std::string PathProblem(const std::string& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode))
        return ::access(path.c_str(), R_OK) == 0 ? std::string() : std::strerror(errno);
    // Opened without blocking: a device must not hold the command.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return std::strerror(errno);
    const std::string problem = SourceProblem(file);
    ::close(file);
    return problem;
}

bool IsAddress(const QString& source)
{
    return source.startsWith("http://", Qt::CaseInsensitive) ||
           source.startsWith("https://", Qt::CaseInsensitive);
}

// "127.0.0.1", "127.0.0.1:5353", "::1", "[::1]:53", several joined by commas: what the DNS stage's
// resolver takes.
bool IsServerList(const std::string& servers)
{
    const QStringList items = QString::fromStdString(servers).split(',');
    for (const QString& item : items) {
        QString address = item.trimmed();
        QString port;
        if (address.startsWith('[')) {
            const qsizetype close = address.indexOf(']');
            if (close < 0)
                return false;
            port = address.mid(close + 1);
            address = address.mid(1, close - 1);
            if (!port.isEmpty() && !port.startsWith(':'))
                return false;
            port = port.mid(1);
        } else if (address.count(':') == 1) {
            port = address.section(':', 1);
            address = address.section(':', 0, 0);
        }
        in6_addr binary{};
        const QByteArray text = address.toLatin1();
        if (::inet_pton(AF_INET, text.constData(), &binary) != 1 &&
            ::inet_pton(AF_INET6, text.constData(), &binary) != 1)
            return false;
        bool ok = true;
        if (!port.isNull() && (port.toInt(&ok) < 1 || !ok || port.toInt() > 65535))
            return false;
    }
    return !items.isEmpty();
}

// The core as every command builds it: the whole table, the user's data folder; a check asks the
// DNS through resolver.
std::optional<TNsResolverFactory> DnsServerOption(const QCommandLineParser& parser, std::string& why)
{
    const std::string dnsServer = Local(parser.value("dns-server"));
    if (parser.isSet("dns-server") && !IsServerList(dnsServer)) {
        why = "--dns-server takes an address with an optional port (127.0.0.1:5353, [::1]:53), not " +
              dnsServer;
        return std::nullopt;
    }
    return [dnsServer] { return MakeNsResolver(dnsServer); };
}

TAppCoreSetup CoreSetup(TNsResolverFactory resolver)
{
    TAppCoreSetup setup;
    setup.SuffixSources = TSuffixSources{};
    setup.MakeNsResolver = std::move(resolver);
    return setup;
}

// Lays the "Servers" settings over core's table; what it does not take is named in warnings.
void LoadServers(TAppCore& core, std::vector<std::string>& warnings)
{
    std::vector<std::string> rejected;
    try {
        core.LoadServers(rejected);
    } catch (const TIniError& error) {
        warnings.push_back(std::string("the \"Servers\" settings cannot be read: ") + error.what());
    }
    for (const std::string& entry : rejected)
        warnings.push_back("the \"Servers\" entry " + entry + " is not understood and is ignored");
}

// The suffixes of --suffix in ASCII form, each known to the table; none when one is not.
std::optional<std::vector<std::string>> ParseSuffixes(const std::vector<std::string>& given,
                                                      const TWhoisServerTable& table, std::string& why)
{
    std::vector<std::string> suffixes;
    for (std::string suffix : given) {
        if (suffix.empty())
            continue;
        if (suffix.front() != '.')
            suffix.insert(0, ".");
        const std::optional<std::string> ascii = ToAscii(suffix);
        if (!ascii || !table.count(*ascii)) {
            why = suffix + " is not a suffix this program knows (see 'sollentra-cli suffixes')";
            return std::nullopt;
        }
        if (std::find(suffixes.begin(), suffixes.end(), *ascii) == suffixes.end())
            suffixes.push_back(*ascii);
    }
    if (suffixes.empty()) {
        why = "--suffix names no suffix";
        return std::nullopt;
    }
    return suffixes;
}

std::vector<std::string> SplitList(const QStringList& values)
{
    std::vector<std::string> items;
    for (const QString& value : values)
        for (const QString& item : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            items.push_back(item.trimmed().toUtf8().toStdString());
    return items;
}

// The options of check and ideas, over the settings' own; nullopt with why for a bad value.
std::optional<TScanOptions> ReadOptions(const QCommandLineParser& parser, TScanOptions options,
                                        std::string& why)
{
    const auto Refuse = [&why](std::string text) -> std::optional<TScanOptions> {
        why = std::move(text);
        return std::nullopt;
    };
    const auto number = [&](const char* name, int& value) {
        if (!parser.isSet(name))
            return true;
        bool ok = false;
        const int given = parser.value(name).toInt(&ok);
        if (!ok || given < 1 || given > 63)
            return false;
        value = given;
        return true;
    };
    if (!number("min", options.MinChars) || !number("max", options.MaxChars))
        return Refuse("--min and --max take a length from 1 to 63");
    if (options.MinChars > options.MaxChars)
        return Refuse("--min is longer than --max");
    // Of two switches that undo each other, the last one given holds.
    for (const QString& option : parser.optionNames()) {
        if (option == "strip-numbers" || option == "keep-numbers")
            options.StripNumbers = option == "strip-numbers";
        if (option == "strip-hashes" || option == "keep-hashes")
            options.StripHashes = option == "strip-hashes";
    }
    if (parser.isSet("ignore")) {
        options.IgnoreWords = true;
        options.IgnorePhrases.clear();
        for (const QString& phrase : parser.values("ignore"))
            options.IgnorePhrases.push_back(phrase.toUtf8().toStdString());
    }
    if (parser.isSet("ignore-way")) {
        const QString way = parser.value("ignore-way");
        if (way == "end")
            options.IgnoreWay = TIgnoreWay::Ending;
        else if (way == "begin")
            options.IgnoreWay = TIgnoreWay::Begining;
        else if (way == "anywhere")
            options.IgnoreWay = TIgnoreWay::Containing;
        else
            return Refuse("--ignore-way takes begin, end or anywhere, not " + Local(way));
    }
    options.DnsFirst = options.DnsFirst && !parser.isSet("no-dns");
    options.UseCache = !parser.isSet("no-cache");
    options.NeverTwice = !parser.isSet("recheck") && options.UseCache;
    options.Sort = false;
    return options;
}

std::optional<std::pair<std::string, std::string>> SplitDomain(const std::string& domain,
                                                               const TWhoisServerTable& table)
{
    const std::optional<std::string> ascii = ToAscii(domain);
    if (!ascii)
        return std::nullopt;
    const std::size_t dot = ascii->find('.');
    if (dot == std::string::npos || dot == 0 || !table.count(ascii->substr(dot)))
        return std::nullopt;
    return std::pair{ascii->substr(0, dot), ascii->substr(dot)};
}
