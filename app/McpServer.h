// The agent server: the Model Context Protocol (JSON-RPC 2.0) over the core's scan session, so that
// an AI assistant checks names as the window and the command line do, with the same pace, budgets,
// cache and evidence. The server reads one message at a time from a transport (standard input, or a
// Streamable HTTP request) and answers each through the channel it came with; the tools that ask
// registries wait their turn on the one session, and their progress goes out as each domain settles.
#pragma once

#include <QObject>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppCore.h"

using TJson = nlohmann::json;

// Where the messages about one request go: its progress, its logging and its answer.
using TMcpSend = std::function<void(const TJson& message)>;

// A tool's arguments that are not what its schema says: a JSON-RPC "invalid params" error.
struct TInvalidParams : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class TMcpServer : public QObject, private TScanEvents
{
  public:
    // The protocol revisions spoken, the newest first; a client asking another gets the newest.
    static constexpr const char* ProtocolVersions[] = {"2025-11-25", "2025-06-18"};
    // The largest message read whole; a longer one is refused unread.
    static constexpr std::size_t MaxMessageBytes = 4 * 1024 * 1024;
    // The most domains one check_domains call may ask about.
    static constexpr std::size_t MaxDomainsPerCall = 5000;
    // The most calls that may wait for the session at once; more are refused until some finish.
    static constexpr std::size_t MaxCallsWaiting = 32;

    // core lives longer than the server.
    explicit TMcpServer(TAppCore& core);
    ~TMcpServer() override;

    // Handles one message (a request or a notification); what it answers goes to send, now or later.
    void Receive(const std::string& text, const TMcpSend& send);
    // The error answered to a message that could not be read whole (longer than MaxMessageBytes).
    static TJson TooLarge();
    // Stops every call in flight, as at the end of the input.
    void StopAll();
    // Whether no call is in flight or waiting.
    bool Idle() const { return !FRunning && FWaiting.empty(); }

  private:
    // A call that asks the session: one or more requests run one after another.
    struct TJob
    {
        TJson Id;
        TMcpSend Send;
        std::optional<TJson> ProgressToken;
        std::string Tool;
        std::vector<TScanRequest> Requests;
        std::size_t Next = 0;
        std::size_t Expected = 0; // domains, for the progress's total
        std::vector<std::string> Skipped;
        TJson Results = TJson::array();
        std::vector<std::string> StoppedBy;
        bool Cancelled = false;
        TJson Extra = TJson::object(); // fields of the structured result the tool adds
        std::vector<std::string> Only; // the grades of the rows answered; none: every row
    };

    struct TTool
    {
        const char* Name;
        const char* Title;
        const char* Description;
        TJson (*InputSchema)();
        TJson (*OutputSchema)();
        // Answers at once (a result), or queues a job and answers when it ends (none).
        std::optional<TJson> (TMcpServer::*Call)(const TJson& arguments, std::unique_ptr<TJob>& job);
        bool ReadOnly;       // changes nothing of the user's (the watch list does)
        bool AsksRegistries; // reaches beyond this machine: the registries and the DNS
    };
    static const std::vector<TTool>& Tools();

    void Handle(const TJson& message, const TMcpSend& send);
    TJson Initialize(const TJson& params);
    void CallTool(const TJson& id, const TJson& params, const TMcpSend& send);
    void Cancel(const TJson& requestId);
    void SetLogLevel(const TJson& params);
    void Log(const char* level, const std::string& text);

    // The tools (McpTools.cpp).
    std::optional<TJson> CheckDomains(const TJson& arguments, std::unique_ptr<TJob>& job);
    std::optional<TJson> SearchName(const TJson& arguments, std::unique_ptr<TJob>& job);
    std::optional<TJson> SuggestNames(const TJson& arguments, std::unique_ptr<TJob>& job);
    std::optional<TJson> SuffixInfo(const TJson& arguments, std::unique_ptr<TJob>& job);
    std::optional<TJson> Watch(const TJson& arguments, std::unique_ptr<TJob>& job);
    // The suffixes given (none: the defaults), in ASCII form; an unknown one as the tool's error.
    std::vector<std::string> Suffixes(const TJson& arguments, const char* key,
                                      const std::vector<std::string>& defaults) const;
    // A run of names under suffixes, as check_domains asks them: every name as given.
    TScanRequest CheckRun(const std::string& names, std::vector<std::string> suffixes, bool dnsFirst) const;
    // Adds to job a run of names under each suffix, within what each registry's daily budget has left
    // today: the names past it are rows not answered, and the registry is named in its stopped_by.
    void AddRuns(TJob& job, const std::vector<std::string>& names, const std::vector<std::string>& suffixes,
                 bool dnsFirst) const;

    // The session's turns.
    void StartNext();
    void RunJob();
    void EndJob();
    void Settled(const TSettled& settled);
    void NameSettled(const TSettled& settled) override;
    void Finished(const TFinished& finished) override;
    void InstantSettled(const TSettled& settled) override { Settled(settled); }
    void InstantFinished(const TFinished& finished) override { Finished(finished); }
    void Status(const std::string& text) override;
    void BatchDone() override;

    TAppCore& FCore;
    TScanSession& FSession;
    TAppDefaults FDefaults;
    QTimer FDrainTimer;
    std::deque<std::unique_ptr<TJob>> FWaiting;
    std::unique_ptr<TJob> FRunning;
    TMcpSend FLogTo; // the channel of the call logged about last
    int FLogLevel;   // the least severity sent, as an index into the levels
};
