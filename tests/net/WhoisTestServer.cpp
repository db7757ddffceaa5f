/*
 * A scripted WHOIS server on loopback for tests. The constructor starts one accepting thread on
 * Run. For each connection, Run locks the mutex and picks a script by arrival count. It reserves
 * that connection's slot in received_ and charges the token bucket, swapping the script for the
 * refusal text when no token is left. It then hands the connection to a serving task on Serve.
 * Serve reads the request line, records it in the reserved slot, may swap in a per-domain answer,
 * and plays the behaviour. The destructor stops the listener before joining, because Run loops
 * only while the listener is not stopped.
 */
#include "WhoisTestServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// A request longer than this is recorded up to here; tests never send more.
constexpr std::size_t MaxRecordedRequest = 64 * 1024;

} // namespace

// An empty script list is refused here and in SetScripts because Run indexes scripts_ by modulo
// and by size minus one.
TWhoisTestServer::TWhoisTestServer(std::vector<TScript> scripts, uint16_t port, TAfterScripts afterScripts)
    : scripts_(std::move(scripts)), afterScripts_(afterScripts), listener_(port)
{
    if (scripts_.empty())
        throw std::invalid_argument("a test server needs at least one script");
    thread_ = std::thread(&TWhoisTestServer::Run, this);
}

TWhoisTestServer::~TWhoisTestServer()
{
    listener_.Stop();
    thread_.join();
}

// Raising generation_ keeps connections accepted before the swap from writing their request into
// the cleared received_ through an index that is no longer valid.
void TWhoisTestServer::SetScripts(std::vector<TScript> scripts)
{
    if (scripts.empty())
        throw std::invalid_argument("a test server needs at least one script");
    std::lock_guard lock(mutex_);
    scripts_ = std::move(scripts);
    received_.clear();
    ++generation_;
}

// The bucket starts full, so the first burst connections pass at once however close together they
// come.
void TWhoisTestServer::LimitRate(double perSecond, int burst, std::string refusal)
{
    std::lock_guard lock(mutex_);
    perSecond_ = perSecond;
    burst_ = burst;
    tokens_ = burst;
    refusal_ = std::move(refusal);
    refilled_ = std::chrono::steady_clock::now();
}

void TWhoisTestServer::AnswerFor(std::map<std::string, std::string> answers)
{
    std::lock_guard lock(mutex_);
    answersFor_ = std::move(answers);
}

int TWhoisTestServer::Refusals() const
{
    std::lock_guard lock(mutex_);
    return refusals_;
}

std::vector<std::string> TWhoisTestServer::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

// This counts slots reserved at accept. It includes refused connections and those still reading
// their request.
int TWhoisTestServer::Connections() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(received_.size());
}

void TWhoisTestServer::Run()
{
    while (!listener_.Stopped()) {
        TDescriptor connection = listener_.Accept();
        if (!connection.Valid())
            continue;
        TScript script;
        std::size_t index = 0;
        std::size_t generation = 0;
        bool refused = false;
        {
            std::lock_guard lock(mutex_);
            // An example with three scripts and a fifth connection (four already received):
            // StartAgain plays scripts_[4 % 3] = scripts_[1], while RepeatLast plays
            // scripts_[min(4, 2)] = scripts_[2].
            script = scripts_[afterScripts_ == TAfterScripts::StartAgain
                                  ? received_.size() % scripts_.size()
                                  : std::min(received_.size(), scripts_.size() - 1)];
            index = received_.size();
            generation = generation_;
            // The slot is reserved while still under the lock. This fixes the index before Serve
            // runs on another thread.
            received_.emplace_back();
            if (perSecond_ > 0) {
                const auto now = std::chrono::steady_clock::now();
                // The refill is capped at burst. For example, at 20 per second with 0.5 tokens
                // left and 0.03 s elapsed, 0.5 + 0.6 = 1.1, so the connection passes and 0.1
                // remains.
                tokens_ = std::min<double>(
                    burst_, tokens_ + perSecond_ * std::chrono::duration<double>(now - refilled_).count());
                refilled_ = now;
                if (tokens_ >= 1)
                    tokens_ -= 1;
                else {
                    ++refusals_;
                    refused = true;
                    char wait[32];
                    // With 0.1 tokens at 20 per second, (1 - 0.1) / 20 gives "0.045", the seconds
                    // until a whole token is back.
                    std::snprintf(wait, sizeof wait, "%.3f", (1 - tokens_) / perSecond_);
                    std::string text = refusal_;
                    // Only the first "%.3f" in the refusal is replaced.
                    if (const auto at = text.find("%.3f"); at != std::string::npos)
                        text.replace(at, 4, wait);
                    script = Answer(text);
                }
            }
        }
        // The accepted descriptor is moved into a shared_ptr captured by the task, so the task
        // holds it for as long as it serves.
        connections_.Start([this, socket = std::make_shared<TDescriptor>(std::move(connection)), script,
                            index, generation,
                            refused] { Serve(socket->Get(), script, index, generation, refused); });
    }
}

void TWhoisTestServer::Serve(int connection, TScript script, std::size_t index, std::size_t generation,
                             bool refused)
{
    // Nagle's delay is turned off so each small chunk is sent at once rather than being held back
    // to merge with the next.
    const int yes = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (script.Behaviour == TBehaviour::CloseAtOnce) {
        // Half-close first so the client sees a clean end of stream, then take in its
        // request: closing with unread bytes would turn the close into a reset.
        ::shutdown(connection, SHUT_WR);
    }

    std::string request;
    const bool complete = ReadRequest(connection, request);
    {
        std::lock_guard lock(mutex_);
        if (generation == generation_) // unless the scripts were replaced meanwhile
            received_[index] = request;
    }
    // If the client left or the server stopped before a full line arrived, no script is played.
    if (!complete)
        return;
    // "{DOMAIN}" stands for the domain asked, as a registry echoes it.
    const std::string domain = request.substr(0, request.find_first_of("\r\n"));
    // A refused connection keeps its refusal text even when its domain has an answer of its own.
    if (script.Behaviour == TBehaviour::Answer && !refused) {
        std::lock_guard lock(mutex_);
        if (const auto own = answersFor_.find(domain); own != answersFor_.end())
            script = Answer(own->second);
    }
    const auto withDomain = [&domain](std::string chunk) {
        for (std::size_t at = chunk.find("{DOMAIN}"); at != std::string::npos;
             at = chunk.find("{DOMAIN}", at))
            chunk.replace(at, 8, domain);
        return chunk;
    };

    switch (script.Behaviour) {
    case TBehaviour::CloseAtOnce:
        return;
    case TBehaviour::Silent:
        WaitUntilClientLeaves(connection);
        return;
    case TBehaviour::Reset: {
        // A linger that is on with a zero timeout makes the close abort with RST instead of the
        // normal close sequence.
        const linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    case TBehaviour::Answer:
    case TBehaviour::PartThenReset:
        for (std::size_t i = 0; i < script.Chunks.size(); ++i) {
            // Stopping waits ChunkPauseMs between chunks, never before the first, and ends the
            // play early when the listener is stopping.
            if (i > 0 && listener_.Stopping(script.ChunkPauseMs))
                return;
            const std::string chunk = withDomain(script.Chunks[i]);
            // MSG_NOSIGNAL turns a write to a client that has gone into an error return instead of
            // SIGPIPE, and the play ends there.
            if (::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0)
                return;
        }
        if (script.Behaviour == TBehaviour::PartThenReset) {
            // Long enough for the part to arrive before the reset.
            listener_.Stopping(50);
            const linger abort{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        return;
    case TBehaviour::Flood:
        // Flood keeps sending until a send fails because the client left, or until the listener
        // stops.
        while (!listener_.Stopped()) {
            const std::string& chunk = script.Chunks.front();
            if (::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0)
                return;
        }
        return;
    }
}

// Reads up to the request's LF; false when the client left or the server is stopping first.
bool TWhoisTestServer::ReadRequest(int connection, std::string& request)
{
    std::array<char, 4096> buffer;
    // The loop ends at the first LF or at MaxRecordedRequest bytes. Reaching the cap without an LF
    // still counts as complete.
    while (request.find('\n') == std::string::npos && request.size() < MaxRecordedRequest) {
        if (!listener_.WaitReadable(connection))
            return false;
        const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            return false;
        request.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return true;
}

void TWhoisTestServer::WaitUntilClientLeaves(int connection)
{
    std::array<char, 512> buffer;
    // The loop drains and discards whatever the client sends, until it closes, recv fails, or
    // WaitReadable gives up.
    while (listener_.WaitReadable(connection))
        if (::recv(connection, buffer.data(), buffer.size(), 0) <= 0)
            return;
}
