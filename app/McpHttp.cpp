#include "McpHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "SafeFile.h"
#include "myutils.h"

namespace {
// The longest a request's line and headers may be.
constexpr std::size_t MaxHeaderBytes = 64 * 1024;

// Compares in time independent of where they differ: the token is a secret.
bool SameSecret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// Whether an Origin header names this machine: a page elsewhere must not reach the server through a
// browser (DNS rebinding).
bool LocalOrigin(std::string_view origin)
{
    for (const std::string_view local : {"http://127.0.0.1", "http://localhost", "http://[::1]",
                                         "https://127.0.0.1", "https://localhost", "https://[::1]"})
        if (origin.starts_with(local) && (origin.size() == local.size() || origin[local.size()] == ':'))
            return true;
    return false;
}
} // namespace

struct TMcpHttpTransport::TConnection
{
    int Fd = -1;
    std::string In;
    std::size_t HeaderEnd = std::string::npos;
    std::size_t BodyLength = 0;
    bool Served = false;
    std::string Out;
    bool CloseWhenSent = false;
    bool Closed = false;
    std::unique_ptr<QSocketNotifier> Reading, Writing;
    std::map<std::string, std::string> Headers; // names in lower case
};

std::string McpToken(const std::string& fileName)
{
    std::ifstream kept(fileName);
    std::string token;
    if (kept && std::getline(kept, token) && !token.empty())
        return token;
    unsigned char random[32];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        throw std::runtime_error("no random bytes for the agent server's token");
    static const char Hex[] = "0123456789abcdef";
    for (const unsigned char byte : random)
        token += {Hex[byte >> 4], Hex[byte & 15]};
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowFileError("Cannot make the agent server's token file", fileName, errno);
    const std::string line = token + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    const int error = errno;
    ::close(fd);
    if (!written)
        ThrowFileError("Cannot write the agent server's token file", fileName, error);
    return token;
}

TMcpHttpTransport::TMcpHttpTransport(TMcpServer& server, const sockaddr_in& address, std::string token)
    : FServer(server), FToken(std::move(token))
{
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in bound = address;
    socklen_t length = sizeof bound;
    if (FListener < 0 ||
        ::bind(FListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(FListener, 64) != 0 ||
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        const std::string why = std::strerror(errno);
        if (FListener >= 0)
            ::close(FListener);
        char shown[INET_ADDRSTRLEN] = "";
        ::inet_ntop(AF_INET, &address.sin_addr, shown, sizeof shown);
        throw std::runtime_error("cannot listen on " + std::string(shown) + ":" +
                                 std::to_string(ntohs(address.sin_port)) + ": " + why);
    }
    FPort = ntohs(bound.sin_port);
    FAccepting = std::make_unique<QSocketNotifier>(FListener, QSocketNotifier::Read);
    connect(FAccepting.get(), &QSocketNotifier::activated, this, [this] { Accept(); });
}

TMcpHttpTransport::~TMcpHttpTransport()
{
    while (!FConnections.empty())
        Close(FConnections.begin()->first);
    ::close(FListener);
}

void TMcpHttpTransport::Accept()
{
    for (;;) {
        const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto connection = std::make_shared<TConnection>();
        connection->Fd = fd;
        connection->Reading = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connection->Writing = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        connection->Writing->setEnabled(false);
        connect(connection->Reading.get(), &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        connect(connection->Writing.get(), &QSocketNotifier::activated, this, [this, fd] { Write(fd); });
        FConnections[fd] = std::move(connection);
    }
}

void TMcpHttpTransport::Close(int fd)
{
    const auto found = FConnections.find(fd);
    if (found == FConnections.end())
        return;
    // The channels handed to the server may outlive the connection: they find it closed.
    const std::shared_ptr<TConnection> connection = found->second;
    FConnections.erase(found);
    connection->Closed = true;
    // Their own signals may be what closes the connection: they go once those have returned.
    for (std::unique_ptr<QSocketNotifier>* notifier : {&connection->Reading, &connection->Writing}) {
        (*notifier)->setEnabled(false);
        notifier->release()->deleteLater();
    }
    ::close(fd);
}

void TMcpHttpTransport::Read(int fd)
{
    const std::shared_ptr<TConnection> connection = FConnections.at(fd);
    char block[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, block, sizeof block, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got <= 0) {
            // A client that hung up is told nothing more; what it asked goes on, as a hang-up is no cancel.
            Close(fd);
            return;
        }
        if (connection->Served)
            continue;
        connection->In.append(block, std::size_t(got));
        if (connection->HeaderEnd == std::string::npos) {
            connection->HeaderEnd = connection->In.find("\r\n\r\n");
            if (connection->HeaderEnd == std::string::npos) {
                if (connection->In.size() > MaxHeaderBytes)
                    return Respond(connection, 431, "Request Header Fields Too Large");
                continue;
            }
            std::istringstream lines(connection->In.substr(0, connection->HeaderEnd));
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line)) {
                const std::size_t colon = line.find(':');
                if (colon == std::string::npos)
                    continue;
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(" \t"));
                value.erase(value.find_last_not_of(" \t\r") + 1);
                connection->Headers[LowerCase(line.substr(0, colon))] = value;
            }
            const std::string length = connection->Headers["content-length"];
            connection->BodyLength = length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
            if (connection->BodyLength > TMcpServer::MaxMessageBytes)
                return Respond(connection, 413, "Content Too Large", TMcpServer::TooLarge().dump(),
                               "Content-Type: application/json\r\n");
        }
        if (connection->In.size() >= connection->HeaderEnd + 4 + connection->BodyLength) {
            connection->Served = true;
            Serve(connection);
            return;
        }
    }
}

void TMcpHttpTransport::Serve(const std::shared_ptr<TConnection>& connection)
{
    const std::string& in = connection->In;
    const std::string requestLine = in.substr(0, in.find("\r\n"));
    const std::string method = requestLine.substr(0, requestLine.find(' '));
    std::string target = requestLine.substr(method.size() + 1);
    target = target.substr(0, target.find(' '));
    auto& headers = connection->Headers;
    if (headers.count("origin") && !LocalOrigin(headers["origin"]))
        return Respond(connection, 403, "Forbidden", "a page of another site may not call this server");
    const std::string& authorization = headers["authorization"];
    if (!authorization.starts_with("Bearer ") || !SameSecret(authorization.substr(7), FToken))
        return Respond(connection, 401, "Unauthorized",
                       "the bearer token of the data folder's mcp-token is needed",
                       "WWW-Authenticate: Bearer\r\n");
    if (target.substr(0, target.find('?')) != EndpointPath)
        return Respond(connection, 404, "Not Found");
    if (method != "POST")
        return Respond(connection, 405, "Method Not Allowed", {}, "Allow: POST\r\n");
    const std::string body = in.substr(connection->HeaderEnd + 4, connection->BodyLength);
    const TJson message = TJson::parse(body, nullptr, false);
    // Notifications and responses are taken and answered by nothing.
    if (message.is_object() && !message.contains("id") && message.contains("method")) {
        FServer.Receive(body, [](const TJson&) {});
        return Respond(connection, 202, "Accepted");
    }
    // A request's answer comes as a stream: its progress and logging first, its answer last.
    Send(connection,
         "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\nConnection: "
         "close\r\n\r\n",
         false);
    const TJson id = message.is_object() ? message.value("id", TJson()) : TJson();
    FServer.Receive(body, [this, connection, id](const TJson& sent) {
        if (connection->Closed)
            return;
        const bool answer = !sent.contains("method") && sent.value("id", TJson()) == id;
        Send(connection,
             "event: message\ndata: " + sent.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n\n",
             answer);
    });
}

void TMcpHttpTransport::Respond(const std::shared_ptr<TConnection>& connection, int status,
                                const std::string& reason, const std::string& body,
                                const std::string& headers)
{
    connection->Served = true;
    Send(connection,
         "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + headers +
             "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
         true);
}

void TMcpHttpTransport::Send(const std::shared_ptr<TConnection>& connection, const std::string& bytes,
                             bool last)
{
    if (connection->Closed)
        return;
    connection->Out += bytes;
    connection->CloseWhenSent = connection->CloseWhenSent || last;
    Write(connection->Fd);
}

void TMcpHttpTransport::Write(int fd)
{
    const auto found = FConnections.find(fd);
    if (found == FConnections.end())
        return;
    TConnection& connection = *found->second;
    while (!connection.Out.empty()) {
        const ssize_t sent = ::send(fd, connection.Out.data(), connection.Out.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (sent < 0)
            return Close(fd);
        connection.Out.erase(0, std::size_t(sent));
    }
    connection.Writing->setEnabled(!connection.Out.empty());
    if (connection.Out.empty() && connection.CloseWhenSent)
        Close(fd);
}
