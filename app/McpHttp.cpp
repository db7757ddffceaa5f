#include "McpHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "HttpRequest.h"
#include "SafeFile.h"
#include "myutils.h"

namespace {
// The longest a request's line and headers may be.
constexpr std::size_t MaxHeaderBytes = 64 * 1024;
// How long a client has for its request's head, and for the whole request, from its connect; and
// how long an answered client's last bytes are waited for. A client that drips or idles past them is
// hung up on.
constexpr std::chrono::seconds HeadWait{10}, RequestWait{30}, DrainWait{2};
// Connections at once: beyond them the oldest that has not sent its request is hung up on, so that
// idle clients can neither take the process's every descriptor nor keep others out.
constexpr std::size_t MaxConnections = 256;
// After the process ran out of descriptors, accepting rests this long rather than spinning.
constexpr int AcceptRestMs = 100;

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
    THttpHead Head;
    bool Served = false;
    std::string Out;
    bool CloseWhenSent = false;
    bool Closed = false;
    // Answered and shut for writing: what the client still sends is read and dropped until it hangs
    // up, so that closing with its bytes unread does not reset the answer on their way.
    bool Draining = false;
    TClock::time_point Expires; // when an unserved or draining connection is given up
    std::unique_ptr<QSocketNotifier> Reading, Writing;
};

std::string McpToken(const std::string& fileName)
{
    // The token is a password: one that others may read is no secret, and is not used.
    struct stat kept
    {
    };
    const bool exists = ::stat(fileName.c_str(), &kept) == 0;
    if (exists) {
        if (kept.st_mode & (S_IRWXG | S_IRWXO))
            throw std::runtime_error("the agent server's token file \"" + fileName +
                                     "\" may be read by others: make it the user's alone (chmod 600) or "
                                     "remove it for a new token");
        std::ifstream file(fileName);
        if (!file)
            ThrowFileError("Cannot read the agent server's token file", fileName, errno);
        std::string token;
        std::getline(file, token);
        token = std::string(TrimBlanks(token));
        if (!token.empty())
            return token;
        // An empty file (a save cut short) holds no token: a new one replaces it.
    } else if (errno != ENOENT)
        ThrowFileError("Cannot read the agent server's token file", fileName, errno);
    unsigned char random[32];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        throw std::runtime_error("no random bytes for the agent server's token");
    static const char Hex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : random)
        token += {Hex[byte >> 4], Hex[byte & 15]};
    const int fd = ::open(fileName.c_str(),
                          O_WRONLY | O_CREAT | (exists ? O_TRUNC : O_EXCL) | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Another server of the user's made it a moment ago: its token is the one.
    if (fd < 0 && !exists && errno == EEXIST)
        return McpToken(fileName);
    if (fd < 0)
        ThrowFileError("Cannot make the agent server's token file", fileName, errno);
    const std::string line = token + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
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
    FSweep.setInterval(1000);
    connect(&FSweep, &QTimer::timeout, this, [this] { Sweep(); });
    FSweep.start();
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
        const bool outOfDescriptors =
            fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM);
        // Full, by our count or the system's: the client that has sent least of a request the longest
        // gives way, so that idle clients cannot keep out one that asks.
        if (outOfDescriptors || FConnections.size() >= MaxConnections) {
            const auto oldest =
                std::min_element(FConnections.begin(), FConnections.end(), [](const auto& a, const auto& b) {
                    return std::pair(a.second->Served, a.second->Expires) <
                           std::pair(b.second->Served, b.second->Expires);
                });
            const bool room = oldest != FConnections.end() && !oldest->second->Served;
            if (room)
                Close(oldest->first);
            if (outOfDescriptors && room)
                continue; // accepted again, into the room made
            if (outOfDescriptors) {
                // Nobody to give way: the listener stays readable, so accepting rests rather than spins.
                FAccepting->setEnabled(false);
                QTimer::singleShot(AcceptRestMs, this, [this] { FAccepting->setEnabled(true); });
                return;
            }
            if (!room) {
                ::close(fd);
                continue;
            }
        }
        if (fd < 0)
            return;
        auto connection = std::make_shared<TConnection>();
        connection->Fd = fd;
        connection->Expires = TClock::now() + HeadWait;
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
            auto head = ParseHttpHead(std::string_view(connection->In).substr(0, connection->HeaderEnd));
            if (const auto* refusal = std::get_if<THttpRefusal>(&head))
                return Respond(connection, refusal->Status, refusal->Reason);
            connection->Head = std::move(std::get<THttpHead>(head));
            connection->Expires = TClock::now() + RequestWait;
            // Whoever may not ask is answered before a byte of the body is read.
            if (Refuse(connection))
                return;
            if (connection->Head.BodyLength > TMcpServer::MaxMessageBytes)
                return Respond(connection, 413, "Content Too Large", TMcpServer::TooLarge().dump(),
                               "Content-Type: application/json\r\n");
        }
        if (connection->In.size() >= connection->HeaderEnd + 4 + connection->Head.BodyLength) {
            connection->Served = true;
            Serve(connection);
            return;
        }
    }
}

bool TMcpHttpTransport::Refuse(const std::shared_ptr<TConnection>& connection)
{
    const THttpHead& head = connection->Head;
    const auto header = [&head](const char* name) {
        const auto found = head.Headers.find(name);
        return found == head.Headers.end() ? std::string() : found->second;
    };
    if (head.Headers.count("origin") && !LocalOrigin(header("origin")))
        Respond(connection, 403, "Forbidden", "a page of another site may not call this server");
    else if (const std::string authorization = header("authorization");
             !authorization.starts_with("Bearer ") || !SameSecret(authorization.substr(7), FToken))
        Respond(connection, 401, "Unauthorized", "the bearer token of the data folder's mcp-token is needed",
                "WWW-Authenticate: Bearer\r\n");
    else if (head.Target.substr(0, head.Target.find('?')) != EndpointPath)
        Respond(connection, 404, "Not Found");
    else if (head.Method != "POST")
        Respond(connection, 405, "Method Not Allowed", {}, "Allow: POST\r\n");
    else
        return false;
    return true;
}

void TMcpHttpTransport::Sweep()
{
    const auto now = TClock::now();
    std::vector<int> late;
    for (const auto& [fd, connection] : FConnections)
        if ((!connection->Served || connection->Draining) && connection->Expires <= now)
            late.push_back(fd);
    for (const int fd : late)
        Close(fd);
}

void TMcpHttpTransport::Serve(const std::shared_ptr<TConnection>& connection)
{
    const std::string& in = connection->In;
    const std::string body = in.substr(connection->HeaderEnd + 4, connection->Head.BodyLength);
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
    if (connection.Out.empty() && connection.CloseWhenSent && !connection.Draining) {
        ::shutdown(fd, SHUT_WR);
        connection.Draining = true;
        connection.Expires = TClock::now() + DrainWait;
    }
}
