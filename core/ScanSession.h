// TScanSession: the engine the window (or the command line) only watches. It owns, for the
// program's life, the registry table, one worker per registry, the per-suffix caches, the result
// lists and the command in progress. A command starts with one call that carries everything it
// needs (TScanRequest); a feeder thread reads its sources and hands each question to its registry's
// worker, so every registry is asked at its own pace at the same time. What happens is reported
// through TScanEvents, in order, on the thread that owns the session: workers queue their results
// and call the owner's wake-up, and the owner drains the queue on its own thread (a queued call in
// the window, a loop in a command line). Filing into the lists happens there too, so the lists are
// only ever touched by the owner.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "CheckStage.h"
#include "RegistryBudgets.h"
#include "RegistryWorker.h"
#include "ResultList.h"
#include "ScanEvents.h"
#include "ScanRequest.h"
#include "Verdict.h"

class TWhoisCache;

struct TSessionSetup
{
    TRegistryTable Registries;
    // Makes the lookup of each registry's worker.
    TLookupFactory MakeLookup;
    // The stages a run's names pass, in order, before their registry is asked.
    std::vector<TStageFactory> Stages;
    // Asks the DNS about every name a registry calls free that no stage asked it about; none: the
    // registry's word stands alone.
    TDelegationCheckFactory DelegationCheck;
    // How a web page named as a source is had; none refuses web pages.
    TPageFetcher FetchPage;
    // Where the cache files are kept.
    std::filesystem::path CacheFolder;
    // Called, from any thread, when events wait to be drained; the owner then calls Drain on its
    // own thread. Called once until the next Drain.
    std::function<void()> Wake;
};

// A registry with a published daily limit, and what is left of it today.
struct TBudgetLeft
{
    std::string Registry; // as users read it
    int Limit = 0;
    int Left = 0;
};

// Where a run stands: its lines read, and the registry that holds it back with its pace.
struct TRunPace
{
    std::size_t LinesDone = 0; // every name of these lines is settled
    std::size_t LinesFed = 0;  // every name of these lines was handed on
    std::uint64_t BytesFed = 0;
    std::uint64_t SourceBytes = 0; // 0 where a source is no regular file

    // How many lines the sources hold, told from the bytes read so far; none while nothing is known.
    std::optional<std::size_t> LinesGuessed() const
    {
        if (SourceBytes == 0 || BytesFed == 0 || LinesFed == 0)
            return std::nullopt;
        return std::size_t(double(LinesFed) * double(SourceBytes) / double(BytesFed) + 0.5);
    }
    std::string Registry; // as users read it; empty before any is asked
    int SpacingMs = 0;
};

class TScanSession : private TWorkerSink
{
  public:
    // The longest one Drain delivers events before it hands the thread back (and wakes again).
    static constexpr std::chrono::milliseconds DrainSlice{8};
    // The most events that may wait for the owner before the workers wait for it to drain them.
    static constexpr std::size_t MaxUndelivered = 8192;
    // How long an instant text stands before its registries are asked: a typist's pause.
    static constexpr std::chrono::milliseconds InstantPause{300};

    explicit TScanSession(TSessionSetup setup);
    // Stops the command in progress, ends the workers and writes the caches.
    ~TScanSession() override;
    TScanSession(const TScanSession&) = delete;
    TScanSession& operator=(const TScanSession&) = delete;

    // The table the next command asks by; a command in progress keeps its own.
    void SetRegistries(TRegistryTable registries);
    const TRegistryTable& Registries() const { return FRegistries; }

    // Starts the command. A request that cannot start says why ("You must load text file or web
    // page first.", "Domain name cannot be blank."), and nothing changes; so does one made while a
    // command is in progress. A run and a quick search empty the lists first. An instant text
    // starts beside any command, replacing the instant text before it: what that one had not
    // asked yet is never asked. A watch check starts beside any command but another watch check.
    std::string Start(TScanRequest request);
    // Ends the instant text's questions not yet asked; nothing more is told of it.
    void StopInstant();
    // Reads the caches of suffixes and starts their registries' workers, on a thread of its own,
    // so that the first command under them (an instant text typed at once) costs no more than the
    // next. Once; a cache that cannot be read is said by the command that needs it.
    void Prepare(std::vector<std::string> suffixes);
    // Ends every question in flight at once, the instant text's and the watch check's too; names in
    // flight are filed nowhere. Finished (InstantFinished, WatchFinished) follows.
    void Stop();
    // Whether a command is in progress: from Start until its Finished has been delivered.
    bool Busy() const { return FCurrent != nullptr; }
    // Whether a watch check is in progress: from Start until its WatchFinished has been delivered.
    bool Watching() const { return FWatch != nullptr; }

    // Delivers the events waiting, in order, filing each settled name first; on the owner's thread.
    void Drain(TScanEvents& events);

    // Writes every cache loaded; throws std::runtime_error naming the first file that failed, after
    // trying the others.
    void SaveCaches();
    // Whether the cache of suffix holds name, in any letter case; false for a cache not loaded.
    bool IsCached(std::string_view name, std::string_view suffix);

    // The registries with a daily limit, as the table names them, with what is left today.
    std::vector<TBudgetLeft> BudgetsLeft() const;
    // Those whose questions in a run over words words under suffixes could pass what is left.
    std::vector<TBudgetLeft> BudgetsShort(const std::vector<std::string>& suffixes, std::size_t words) const;
    // Where the command in progress stands; none while none is.
    std::optional<TRunPace> Pace() const;

    TResultList Registered;  // LB1
    TResultList Available;   // LB2
    TResultList NotAnswered; // the domains a command could not settle

  private:
    struct TCheckingEvent
    {
        std::string Text;
    };
    struct TAnsweredEvent
    {
        TQuestion Question;
        TCheckResult Result;
    };
    struct TStatusEvent
    {
        std::string Text;
    };
    struct TDetailsEvent
    {
        TDetails Details;
    };
    struct TFinishedEvent
    {
        std::shared_ptr<TCommandRun> Run;
    };
    using TEvent = std::variant<TCheckingEvent, TAnsweredEvent, TStatusEvent, TDetailsEvent, TFinishedEvent>;

    // The command in progress, as the owner sees it.
    struct TCurrent
    {
        std::shared_ptr<TCommandRun> Run;
        std::thread Feeder;
        std::vector<std::string> NotAnswered;
        std::vector<std::string> Refusals;
        std::size_t LinesShown = 0;
    };

    // TWorkerSink, on the workers' threads.
    void Checking(const TQuestion& question) override;
    void Answered(const TQuestion& question, TCheckResult result) override;
    void DetailsFound(const TQuestion& question, TDetails details) override;
    void Status(const TCommandRun& run, const std::string& text) override;
    void Done(const TQuestion& question) override;
    void Room() override;

    // The stages of a run, each handing on to the next and the last to the registry's worker; every
    // question passes them on its way. Made from the last; at the end, however the feed ends, each
    // is closed and waited for in order, so none hands on to one already gone.
    class TStageChain
    {
      public:
        TStageChain(TScanSession& session, const std::shared_ptr<TCommandRun>& run);
        ~TStageChain();
        // Hands question to the first stage, or to its worker where there is none; false once the
        // command is stopped.
        bool Push(TQuestion question);

      private:
        TScanSession& FSession;
        std::vector<std::unique_ptr<TCheckStage>> FStages;
    };

    // The feeder's thread: every question of the command, to its registry's worker.
    void Feed(const std::shared_ptr<TCommandRun>& run, const TScanRequest& request);
    void FeedRun(const std::shared_ptr<TCommandRun>& run, const TScanRequest& request);
    void FeedInstant(const std::shared_ptr<TCommandRun>& run, const TScanRequest& request);
    std::string StartInstant(TScanRequest request);
    std::string StartWatch(TScanRequest request);
    // A run of request's command, with the table and the budgets of the session.
    std::shared_ptr<TCommandRun> NewRun(const TScanRequest& request);
    // What a registry said of domain in an instant text this session; none when it was not asked.
    std::shared_ptr<const TCheckResult> KnownAnswer(const std::string& domain);
    void DeliverInstant(TAnsweredEvent& answered, TScanEvents& events);
    void FinishInstant(const std::shared_ptr<TCommandRun>& run, TScanEvents& events);
    void FinishWatch(TScanEvents& events);
    // Wakes every wait a stop ends: the workers' for room among the events, the feeders' for room
    // in the workers' queues.
    void WakeStopped();
    // Hands question to its registry's worker; false once the command is stopped.
    bool Dispatch(TQuestion question);
    // Waits while every one of workers has a full queue, so that a run's questions do not pile up
    // without bound, but any registry with room keeps the feeder going; false once run is stopped.
    bool WaitForRoom(const TCommandRun& run, const std::vector<const TRegistryWorker*>& workers);
    TRegistryWorker& WorkerFor(const TCommandRun& run, const std::string& suffix);
    // The cache of suffix, loaded; throws when its file cannot be read.
    TWhoisCache& CacheFor(const std::string& suffix);
    void FinishIfDone(TCommandRun& run);

    // Queues event for the owner; a worker's (with the stop of its command) waits while too many
    // are undelivered.
    void Post(TEvent event, const TStopSignal* stop = nullptr);
    void Deliver(TEvent& event, TScanEvents& events);
    void File(TAnsweredEvent& answered, TScanEvents& events);
    static TSettled SettledOf(const TAnsweredEvent& answered);
    std::size_t LinesDone() const;

    TSessionSetup FSetup;
    TRegistryTable FRegistries;
    std::thread FPreparing;
    std::uint64_t FLastId = 0;
    std::unique_ptr<TCurrent> FCurrent;
    // The instant texts not yet finished, the one typed last at the end; the others are stopped.
    std::vector<std::unique_ptr<TCurrent>> FInstants;
    std::unique_ptr<TCurrent> FWatch;
    std::mutex FKnownLock;
    std::map<std::string, std::shared_ptr<const TCheckResult>> FKnown; // by domain, lower case

    mutable std::mutex FWorkersLock;
    std::map<std::string, std::unique_ptr<TRegistryWorker>> FWorkers; // by RegistryOf
    std::map<std::string, TWhoisServer> FWorkerRows;                  // the registry of each
    TRegistryBudgets FBudgets;
    std::mutex FFeedLock;
    std::condition_variable FFeedRoom; // a worker's backlog fell to half its queue, or a stop

    std::mutex FCachesLock;
    std::map<std::string, std::unique_ptr<TWhoisCache>, std::less<>> FCaches; // by suffix

    std::mutex FEventsLock;
    std::condition_variable FRoom; // the undelivered events went below half of the most
    std::size_t FUndelivered = 0;  // queued or taken for delivery, not yet delivered
    std::vector<TEvent> FEvents;
    std::atomic<bool> FWakePending{false};
    // The owner's: taken from FEvents, delivered up to FDeliverAt.
    std::vector<TEvent> FDelivering;
    std::size_t FDeliverAt = 0;
    bool FDraining = false;
};
