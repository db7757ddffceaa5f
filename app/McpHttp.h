// MCP's Streamable HTTP transport for the agent server: one endpoint, "/mcp", taking each JSON-RPC
// message in a POST and answering a request with a stream of server-sent events (its progress and
// logging, then its answer), every request carrying the user's bearer token. QtCore and POSIX
// sockets only.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <netinet/in.h>

#include "McpServer.h"

class TMcpHttpTransport : public QObject
{
  public:
    // The path of the one endpoint.
    static constexpr const char* EndpointPath = "/mcp";

    // Listens on address (IPv4) for server; every request must carry token. Throws std::runtime_error
    // when it cannot listen there.
    TMcpHttpTransport(TMcpServer& server, const sockaddr_in& address, std::string token);
    ~TMcpHttpTransport() override;
    // The port listened on (the one chosen, for port 0).
    int Port() const { return FPort; }

  private:
    using TClock = std::chrono::steady_clock;
    struct TConnection;

    void Accept();
    void Read(int fd);
    void Write(int fd);
    // Answers a request whose head shows it may not be served (another site's page, no token, another
    // path or method); true when it did.
    bool Refuse(const std::shared_ptr<TConnection>& connection);
    // Hangs up on the clients past their time.
    void Sweep();
    // Handles the request read whole on connection.
    void Serve(const std::shared_ptr<TConnection>& connection);
    // Queues a whole response: status line, headers and body; the connection closes once it is sent.
    void Respond(const std::shared_ptr<TConnection>& connection, int status, const std::string& reason,
                 const std::string& body = {}, const std::string& headers = {});
    // Queues bytes and writes what the socket takes now.
    void Send(const std::shared_ptr<TConnection>& connection, const std::string& bytes, bool last);
    void Close(int fd);

    TMcpServer& FServer;
    std::string FToken;
    int FListener = -1;
    int FPort = 0;
    std::unique_ptr<QSocketNotifier> FAccepting;
    QTimer FSweep;
    std::map<int, std::shared_ptr<TConnection>> FConnections;
};

// The bearer token kept in fileName, made (32 random bytes, as hex, mode 0600) when there is none.
// Throws std::runtime_error naming the file when it can be neither read nor made.
std::string McpToken(const std::string& fileName);
