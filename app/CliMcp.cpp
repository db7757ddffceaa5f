#include "CliMcp.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "CliArguments.h"
#include "McpServer.h"

namespace {
// Standard input and output as MCP's stdio transport: one message a line each way, UTF-8, and
// nothing else on standard output.
class TStdioTransport : public QObject
{
  public:
    explicit TStdioTransport(TMcpServer& server)
        : FServer(server), FInput(STDIN_FILENO, QSocketNotifier::Read)
    {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        connect(&FInput, &QSocketNotifier::activated, this, [this] { Read(); });
        FSend = [](const TJson& message) {
            const std::string line = message.dump(-1, ' ', false, TJson::error_handler_t::replace) + '\n';
            // A client that went away reads nothing more: the server ends with its input.
            if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
                QCoreApplication::exit(0);
        };
    }

  private:
    void Read()
    {
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0) {
                FInput.setEnabled(false);
                FServer.StopAll();
                QCoreApplication::exit(0);
                return;
            }
            Take(std::string_view(block, std::size_t(got)));
        }
    }

    // Splits what came into lines; a line longer than the server reads is dropped as it comes.
    void Take(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            const std::string_view part = bytes.substr(0, end);
            if (!FTooLong && FLine.size() + part.size() > TMcpServer::MaxMessageBytes) {
                FTooLong = true;
                FLine.clear();
            }
            if (!FTooLong)
                FLine.append(part);
            if (end == std::string_view::npos)
                return;
            bytes.remove_prefix(end + 1);
            if (FTooLong)
                FSend(TMcpServer::TooLarge());
            else if (FLine.find_first_not_of(" \t\r") != std::string::npos)
                FServer.Receive(FLine, FSend);
            FLine.clear();
            FTooLong = false;
        }
    }

    TMcpServer& FServer;
    QSocketNotifier FInput;
    TMcpSend FSend;
    std::string FLine;
    bool FTooLong = false;
};
} // namespace

int Mcp(const QCommandLineParser& parser, const QStringList& arguments)
{
    if (!arguments.isEmpty())
        return Usage("mcp takes no arguments: " + Local(arguments.join(' ')));
    std::string why;
    const std::optional<TNsResolverFactory> resolver = DnsServerOption(parser, why);
    if (!resolver)
        return Usage(why);
    std::vector<std::string> warnings;
    TAppCore core(CoreSetup(parser.isSet("no-dns") ? TNsResolverFactory() : *resolver));
    LoadServers(core, warnings);
    // Standard output is the protocol's: what the settings could not give goes to standard error.
    Warn(warnings);
    TMcpServer server(core);
    TStdioTransport transport(server);
    return QCoreApplication::exec();
}
