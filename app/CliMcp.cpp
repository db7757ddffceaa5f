/*
 * Serves the agent protocol of the mcp command, either over standard input and output or over HTTP
 * on an IPv4 address, inside Qt's event loop. In stdio mode a socket notifier calls Read whenever
 * input waits; Read drains the non-blocking descriptor, Take cuts the bytes into lines, and each
 * non-blank line goes to the server's Receive along with FSend, which writes each reply as one
 * compact JSON line. End of input stops the server and leaves the loop with 0. In HTTP mode the
 * address is parsed and checked for loopback, and the token file in the data folder is handed to
 * the transport and named on standard error.
 */
#include "CliMcp.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

#include "CliArguments.h"
#include "CliCheck.h"
#include "McpHttp.h"
#include "McpServer.h"

namespace {
// Standard input and output as MCP's stdio transport: one message a line each way, UTF-8, and
// nothing else on standard output.
class TStdioTransport : public QObject
{
  public:
    // FServer refers to a server its caller owns; in Mcp both live in the same scope, the server
    // outliving the transport.
    explicit TStdioTransport(TMcpServer& server)
        : FServer(server), FInput(STDIN_FILENO, QSocketNotifier::Read)
    {
        ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        connect(&FInput, &QSocketNotifier::activated, this, [this] { Read(); });
        // A short write or a failed flush means the reader is gone, so the loop ends with 0 rather
        // than going on writing into nothing.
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
        // A message longer than one 64 KiB block arrives over several reads and is joined in
        // FLine.
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
            // A read broken by a signal is simply tried again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // Zero bytes is the end of input, and any other error is treated the same; the
            // notifier is turned off first so it cannot fire again before the loop exits.
            if (got <= 0) {
                FInput.setEnabled(false);
                FServer.StopAll();
                QCoreApplication::exit(0);
                return;
            }
            // Blocks are passed on as they come; a line cut between two blocks waits in FLine.
            Take(std::string_view(block, std::size_t(got)));
        }
    }

    // Splits what came into lines; a line longer than the server reads is dropped as it comes.
    void Take(std::string_view bytes)
    {
        // For bytes "a\nb" the loop appends "a" and sends it, then appends "b" and returns with
        // "b" held for the next block.
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            const std::string_view part = bytes.substr(0, end);
            // The check counts what is already held plus the new piece, so a line is caught once
            // its total passes the limit however small each block was; clearing FLine keeps memory
            // bounded while the rest of that line is skipped.
            if (!FTooLong && FLine.size() + part.size() > TMcpServer::MaxMessageBytes) {
                FTooLong = true;
                FLine.clear();
            }
            if (!FTooLong)
                FLine.append(part);
            if (end == std::string_view::npos)
                return;
            bytes.remove_prefix(end + 1);
            // An over-long line gets the TooLarge reply only when its newline arrives; a line of
            // only spaces, tabs or carriage returns gets no reply at all.
            if (FTooLong)
                FSend(TMcpServer::TooLarge());
            else if (FLine.find_first_not_of(" \t\r") != std::string::npos)
                FServer.Receive(FLine, FSend);
            // Both are reset so the next line starts clean.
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
// "127.0.0.1:8080" as a socket address; none for anything else.
std::optional<sockaddr_in> ListenAddress(const std::string& given)
{
    const std::size_t colon = given.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    const std::string port = given.substr(colon + 1);
    char* end = nullptr;
    const unsigned long number = std::strtoul(port.c_str(), &end, 10);
    // The empty test is needed because strtoul reads "" as 0 with end at the terminator; "80x"
    // leaves *end at 'x' and is refused; the host must parse as IPv4.
    if (port.empty() || *end || number > 65535 ||
        ::inet_pton(AF_INET, given.substr(0, colon).c_str(), &address.sin_addr) != 1)
        return std::nullopt;
    // The port goes into the address in network byte order.
    address.sin_port = htons(std::uint16_t(number));
    return address;
}
} // namespace

int Mcp(const QCommandLineParser& parser, const QStringList& arguments)
{
    if (!arguments.isEmpty())
        return Usage("mcp takes no arguments: " + Local(arguments.join(' ')));
    std::string why;
    // The DNS option is checked even when --no-dns then discards it, so a bad value is refused
    // either way.
    const std::optional<TNsResolverFactory> resolver = DnsServerOption(parser, why);
    if (!resolver)
        return Usage(why);
    std::vector<std::string> warnings;
    TAppCore core(CoreSetup(parser.isSet("no-dns") ? TNsResolverFactory() : *resolver));
    LoadServers(core, warnings);
    // Standard output is the protocol's: what the settings could not give goes to standard error.
    Warn(warnings);
    TMcpServer server(core);
    if (!parser.isSet("http")) {
        // The transport lives in this frame for the whole of exec, and its notifier drives all the
        // work.
        TStdioTransport transport(server);
        return QCoreApplication::exec();
    }
    const std::optional<sockaddr_in> address = ListenAddress(Local(parser.value("http")));
    if (!address)
        return Usage("--http takes ADDRESS:PORT, an IPv4 address and a port, not " +
                     Local(parser.value("http")));
    if (ntohl(address->sin_addr.s_addr) >> 24 != 127 && !parser.isSet("listen-any"))
        return Usage("--http listens on loopback (127.0.0.1) only; another address needs --listen-any");
    try {
        const std::string tokenFile = Local(core.DataFolder()) + "/mcp-token";
        TMcpHttpTransport transport(server, *address, McpToken(tokenFile));
        // The bound address is turned back into text only for the message below.
        char host[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &address->sin_addr, host, sizeof host);
        // The port printed is the one the transport reports, which need not be the number given.
        std::cerr << "sollentra-cli: serving MCP at http://" << host << ":" << transport.Port()
                  << TMcpHttpTransport::EndpointPath << " with the bearer token in " << tokenFile
                  << std::endl;
        // SIGINT and SIGTERM end the server as the end of its input does.
        OnStopSignals(&server, [] { QCoreApplication::exit(0); });
        return QCoreApplication::exec();
    } catch (const std::runtime_error& failure) {
        // Any std::runtime_error from the token, the transport or the loop ends the command with
        // CliBadInput.
        std::cerr << "sollentra-cli: " << failure.what() << '\n';
        return CliBadInput;
    }
}
