// TWhoisClient: one WHOIS lookup (RFC 3912) over TCP, synchronous on the calling thread (a
// registry's worker).
// A query resolves the server's name (or takes its address), connects, sends the request ended by
// CR LF, and collects the reply until the server closes, or falls silent after its answer began; a
// server silent from the start has failed. A lookup that yields no text is asked once more at
// most, and a socket failure becomes an "Error WSA..." text.
// Every wait is bounded: a connect by ConnectTimeoutMs, an exchange by ExchangeDeadlineMs, and the
// exchanges with one server are spaced by SpacingMs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Descriptor.h"
#include "RegistryTable.h"
#include "Resolver.h"
#include "Wait.h"

// How a query ended.
enum class TQueryResult
{
    Answered,    // the server sent text
    Empty,       // every exchange and not a word
    Failed,      // the exchanges failed; the answer is the error text
    Unreachable, // no connection could be made: the server is down, or its name unknown
    Aborted,     // cut short; no answer
};
class TWhoisClient
{
  public:
    using TNotifyEvent = std::function<void(TWhoisClient& Sender)>;
    using TAfterNetworkOperation =
        std::function<void(TWhoisClient& Sender, bool TheResult, int32_t ErrorNumb)>;

    // paceFolder: where the turns of each server are shared with every other process of the user;
    // empty: this client's questions alone are spaced.
    explicit TWhoisClient(std::filesystem::path paceFolder = {}) : pacer_(std::move(paceFolder)) {}

    static constexpr uint16_t DefaultPort = 43;
    // Long enough for a SYN and two retransmissions on a slow link; a dead server still
    // costs ten of these per lookup, so it must stay far below the kernel's two minutes.
    static constexpr int DefaultConnectTimeoutMs = 5000;
    // However slowly a server drips, an exchange ends here, as a failure.
    static constexpr int DefaultExchangeDeadlineMs = 30000;
    static constexpr int DefaultReceiveWaitMs = DefaultAnswerWaitMs;
    // An exchange that brought nothing is tried once more: a name is asked twice at most.
    static constexpr int MaxExchanges = 2;
    static constexpr std::size_t ReceiveBufferSize = 500;
    // A hostile server could stream forever; the answer stops growing here, and one that reaches
    // this is cut short: a failure with no answer but "Error WSAEMSGSIZE".
    static constexpr std::size_t MaxAnswerBytes = 1024 * 1024;

    const std::string& HostName() const { return hostName_; }
    void SetHostName(std::string name);

    std::string Request;
    uint16_t Port = DefaultPort;
    int ConnectTimeoutMs = DefaultConnectTimeoutMs;
    // How long the server may stay silent before it answers (longer is a failure), and after its
    // answer began before the answer is taken as complete.
    int ReceiveWaitMs = DefaultReceiveWaitMs;
    int ExchangeDeadlineMs = DefaultExchangeDeadlineMs;
    // The least time between the starts of two exchanges with one server (a registry's pace).
    int SpacingMs = 0;

    // Published for other owners; no step of the client raises the two name events.
    TNotifyEvent BeforeConnect;
    TAfterNetworkOperation AfterConnect;
    TNotifyEvent BeforeSendInformation;
    TAfterNetworkOperation AfterSendInformation;
    TNotifyEvent BeforeReciveInformation;
    TAfterNetworkOperation AfterReciveInformation;

    // Looks up Request at HostName and leaves the
    // reply, an error text, or nothing in Answer. A connect that fails, and an exchange past its
    // deadline, end the query at once; an exchange that fails after part of an answer leaves no
    // answer but the error text. Raising stop ends every wait of the query at once, and the query
    // with it, leaving no answer: this is how a user's stop reaches a server that hangs or drips.
    TQueryResult Query(std::string& Answer, const TStopSignal* stop = nullptr);

    // Holds the server last asked back until until (it asked for a wait): no client sharing the
    // pace folder asks it before then.
    void Hold(TDeadline until) { pacer_.Hold(ServerName(hostName_, Port), until); }
    // Why the pace could not be shared with the user's other processes, once; empty otherwise.
    std::string TakePaceTrouble() { return pacer_.TakeTrouble(); }
    // Why the last query failed, as a WinSock number of the one error table; 0 when it did not.
    int32_t Error() const { return error_; }

  private:
    enum class TFailure
    {
        None,
        Connect,  // no connection: the server cannot be reached
        Deadline, // the exchange ran out of time
        Silent,   // the server sent nothing within ReceiveWaitMs
        Overflow, // the answer reached MaxAnswerBytes
        Other,
    };
    struct ExchangeStatus
    {
        TFailure Failure = TFailure::None;
        int32_t WinsockError = 0;
        bool Failed() const { return Failure != TFailure::None; }
    };
    using Clock = std::chrono::steady_clock;

    ExchangeStatus Exchange(const std::vector<TSocketAddress>& addresses, const std::string& request,
                            std::string& Answer);
    // A socket connected to the first of addresses that answers within the connect time-out.
    TDescriptor Connect(const std::vector<TSocketAddress>& addresses, int32_t& winsockError);
    short WaitFor(int socket, short events, int ms);
    static std::optional<std::string> ErrorText(int32_t winsockError);

    void Raise(const TNotifyEvent& event);
    void Raise(const TAfterNetworkOperation& event, bool theResult, int32_t errorNumb);

    bool AbortRequested() const { return stop_ && stop_->Raised(); }

    std::string hostName_;
    TResolver resolver_;
    std::vector<TSocketAddress> addresses_; // the server's, for the query that runs: kept to be refilled
    const TStopSignal* stop_ = nullptr;     // the query's, while one runs
    TPacer pacer_;                          // the exchanges with each server
    int32_t error_ = 0;                     // the last query's failure
};
