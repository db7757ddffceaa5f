// The DNS stage of a run: before a name is put to its registry, the DNS is asked for its name
// servers, and a name the DNS shows delegated is settled as taken without spending the registry's
// ration. The DNS never makes a name free: everything else goes to the registry as before. The
// questions are asked ahead, a window of them at once, and handed on to the registries' workers in
// the order they came, each with what the DNS said.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "RegistryWorker.h"
#include "Wait.h"

// Asks the DNS for the NS records of domains, many at once, on the thread of the stage that owns it.
class TNsResolver
{
  public:
    virtual ~TNsResolver() = default;
    // Whether the resolver has any server to ask.
    virtual bool HasServers() const = 0;
    // Asks about domain; done runs inside a later Wait with whether its NS records were there.
    virtual void Ask(const std::string& domain, std::function<void(bool delegated)> done) = 0;
    // Waits for replies and for extra, until deadline or stop, running the done of each reply.
    virtual void Wait(std::span<pollfd> extra, TDeadline deadline, const TStopSignal& stop) = 0;
};
using TNsResolverFactory = std::function<std::unique_ptr<TNsResolver>()>;

class TDnsStage
{
  public:
    // How many DNS questions are out at once, and how many questions wait for the stage at most.
    static constexpr std::size_t Window = 64;
    static constexpr std::size_t MaxPending = 4096;

    // hand gives a question on to its registry's worker (false when it was not taken: the command
    // was stopped); dropped tells of one that never will be. The stage keeps run's DnsFrontLine.
    TDnsStage(std::unique_ptr<TNsResolver> resolver, TCommandRun& run, std::function<bool(TQuestion)> hand,
              std::function<void(const TQuestion&)> dropped);
    // Waits until every question was handed on, or dropped at a stop.
    ~TDnsStage();
    TDnsStage(const TDnsStage&) = delete;
    TDnsStage& operator=(const TDnsStage&) = delete;

    // Takes question, waiting while too many wait; false when the command was stopped first.
    bool Push(TQuestion question);
    // No more questions come.
    void Close();

  private:
    struct TWaiting
    {
        TQuestion Question;
        bool Asked = false;
        std::optional<bool> Delegated; // what the DNS said, once it did
    };

    void Run();
    void Wake();
    // Hands on the questions at the front that the DNS has answered for; false once stopped.
    void HandDecided();

    std::unique_ptr<TNsResolver> FResolver;
    TCommandRun& FRun;
    std::function<bool(TQuestion)> FHand;
    std::function<void(const TQuestion&)> FDropped;
    int FWake; // an eventfd: a question came, or the feeder closed
    mutable std::mutex FLock;
    std::condition_variable FRoom;
    std::deque<std::shared_ptr<TWaiting>> FQueue; // in the order they came
    bool FClosed = false;
    std::thread FThread;
};
