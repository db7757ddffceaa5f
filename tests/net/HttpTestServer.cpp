/*
 * Serves scripted HTTP replies on loopback. The constructor starts Run on its own thread, which
 * accepts each connection, picks its response under FMutex by the connection's place in FRequests,
 * reserves that place and hands the socket to a serving thread. Serve reads the request head,
 * stores it in the reserved place unless SetResponses has raised FGeneration meanwhile, then
 * answers as the response's flags say. The listener's stop ends the waits in both Run and Serve.
 */
#include "HttpTestServer.h"

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {
// Any code outside these four gets the generic reason phrase "Status".
std::string Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

THttpTestServer::THttpTestServer(std::vector<TResponse> responses) : FResponses(std::move(responses))
{
    // Run reads index FResponses.size() - 1 at the least, which would underflow on an empty list.
    if (FResponses.empty())
        throw std::invalid_argument("a test server needs at least one response");
    FThread = std::thread(&THttpTestServer::Run, this);
}

THttpTestServer::~THttpTestServer()
{
    // Stop comes first so that Accept and the serving threads' waits return. Members are then
    // destroyed in reverse order, so FConnections joins the serving threads while FListener still
    // exists.
    FListener.Stop();
    FThread.join();
}

void THttpTestServer::SetResponses(std::vector<TResponse> responses)
{
    if (responses.empty())
        throw std::invalid_argument("a test server needs at least one response");
    std::lock_guard lock(FMutex);
    // Clearing FRequests makes the next connection index 0 again, and raising FGeneration keeps
    // connections still being served from writing into the fresh record at a stale index.
    FResponses = std::move(responses);
    FRequests.clear();
    ++FGeneration;
}

std::vector<std::string> THttpTestServer::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

// Waits for the connection (or the listener) to be readable; false when the server is stopping.
void THttpTestServer::Run()
{
    // Each pass accepts one connection. On a stop Accept returns an invalid handle, and the loop
    // condition then ends the loop.
    while (!FListener.Stopped()) {
        TDescriptor connection = FListener.Accept();
        if (!connection.Valid())
            continue;
        TResponse response;
        std::size_t index = 0;
        std::size_t generation = 0;
        {
            std::lock_guard lock(FMutex);
            // With three responses, the fifth connection (four earlier requests) gets min(4, 2) =
            // index 2, the last.
            response = FResponses[std::min(FRequests.size(), FResponses.size() - 1)];
            index = FRequests.size();
            generation = FGeneration;
            // Taking the slot now keeps the record in the order of acceptance, even when
            // connections finish out of order.
            FRequests.emplace_back();
        }
        // std::function needs a copyable callable, so the move-only descriptor rides in a
        // shared_ptr owned by the lambda.
        FConnections.Start([this, socket = std::make_shared<TDescriptor>(std::move(connection)), response,
                            index, generation] { Serve(socket->Get(), response, index, generation); });
    }
}

bool THttpTestServer::SendAll(int connection, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a peer that has left into an error return instead of
        // SIGPIPE. A short write sends the rest on the next pass.
        const ssize_t wrote = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(std::size_t(wrote));
    }
    return true;
}

void THttpTestServer::Serve(int connection, const TResponse& response, std::size_t index,
                            std::size_t generation)
{
    // The request's place in the record, unless the responses were replaced meanwhile.
    const auto record = [&](std::string text) {
        std::lock_guard lock(FMutex);
        if (generation == FGeneration)
            FRequests[index] = std::move(text);
    };
    std::string head;
    std::array<char, 4096> buffer;
    while (head.find("\r\n\r\n") == std::string::npos) {
        // A stop or a closed connection before the head is complete leaves the reserved slot an
        // empty string.
        if (!FListener.WaitReadable(connection))
            return;
        const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return;
        head.append(buffer.data(), std::size_t(got));
        // A TLS handshake record: this server speaks plain HTTP only.
        if (head[0] == 0x16) {
            record("TLS");
            return;
        }
    }
    record(head.substr(0, head.find("\r\n\r\n")));
    // Reads and discards until the client closes or the server stops.
    const auto drain = [&] {
        while (FListener.WaitReadable(connection) &&
               ::recv(connection, buffer.data(), buffer.size(), 0) > 0) {
        }
    };
    if (response.Silent)
        return drain();
    std::string reply =
        "HTTP/1.1 " + std::to_string(response.Status) + " " + Reason(response.Status) + "\r\n";
    for (const std::string& header : response.Headers)
        reply += header + "\r\n";
    if (response.WithLength)
        reply += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (!SendAll(connection, reply))
        return;
    // With npos, substr keeps the whole body. With body "hello" and ResetAfter 2, only "he" goes
    // out.
    const std::string_view body = std::string_view(response.Body).substr(0, response.ResetAfter);
    if (response.DripMs > 0) {
        for (const char c : body) {
            // Stopping doubles as the pause between bytes, so a stop cuts a slow drip short.
            if (FListener.Stopping(response.DripMs) || !SendAll(connection, std::string_view(&c, 1)))
                return;
        }
    } else if (!SendAll(connection, body))
        return;
    if (response.ResetAfter != std::string::npos) {
        usleep(50 * 1000); // the part arrives before the reset
        // A zero-second linger makes closing the socket reset the connection instead of ending it
        // in order.
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    ::shutdown(connection, SHUT_WR);
    drain();
}
