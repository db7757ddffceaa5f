// One registry's worker: a thread of its own with its own lookup (its WHOIS client, RDAP handle and
// pace), asking the questions for that registry strictly one after another, in the order the
// command put them, while the workers of other registries ask theirs at the same time. It takes
// every question at once: what its queue has no room for waits in a compact spill, so a slow
// registry never holds back the feeder of the others; the feeder itself waits while every registry
// of its run has a full queue (TScanSession), which bounds a run's memory.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ScanRequest.h"
#include "Verdict.h"
#include "Wait.h"

class TQuestionSpill;
class TRegistryBudgets;
class TWhoisCache;

// One command as every thread that works for it sees it.
struct TCommandRun : std::enable_shared_from_this<TCommandRun>
{
    TScanCommand Command = TScanCommand::Run;
    std::uint64_t Id = 0;
    TStopSignal Stop;
    TRegistryTable Registries;
    TScanOptions Options;
    std::atomic<std::size_t> Outstanding{0}; // questions handed to workers and not yet done
    std::atomic<std::size_t> LinesFed{0};    // lines whose every question was handed on
    std::atomic<std::uint64_t> BytesFed{0};  // and the bytes of the sources they took
    // The bytes of the sources, when every one is a regular file; 0 when that is not known.
    std::atomic<std::uint64_t> SourceBytes{0};
    std::atomic<bool> Fed{false}; // the feeder is done
    std::atomic<bool> FinishPosted{false};
    // The line of the first question the DNS stage has not handed on yet; 0 for none.
    std::atomic<std::size_t> DnsFrontLine{0};
    std::string Error;    // why the feeder could not go on; written before Fed
    std::string CutShort; // why it read less than its sources held; written before Fed
    // Counts the questions asked and keeps the waits registries name; none: nothing is counted.
    TRegistryBudgets* Budgets = nullptr;
    // No registry is asked before this (an instant text waits for the typing to pause).
    TDeadline AskFrom{};
};

enum class TQuestionKind
{
    Ask,     // put the question to the registry
    Cached,  // the cache holds the name: taken without a question
    Details, // More Info
};

struct TQuestion
{
    std::shared_ptr<TCommandRun> Run;
    TQuestionKind Kind = TQuestionKind::Ask;
    std::string Name;  // as users read it
    std::string Asked; // the ASCII form the registry is asked; empty when it is Name itself
    std::string Suffix;
    std::string Text;             // the quick search's text, shown while it is checked
    std::size_t Line = 0;         // of the sources, from 1; 0 for a question of no line
    TWhoisCache* Cache = nullptr; // the suffix's, which a taken name joins
    // What a stage settled it by, before its registry was asked; none: the registry is asked.
    std::shared_ptr<const TCheckResult> Settled;
    // What the stages that handed it on saw ("the DNS names no name servers"), "; " between.
    std::string Seen;
    // Settled by the cache and the DNS alone: its registry is not asked (a typed text shorter than
    // Min Chars, which every keystroke of a name makes on the way).
    bool CacheAndDnsOnly = false;

    const std::string& AskedName() const { return Asked.empty() ? Name : Asked; }
};

// Whether the DNS names domain's name servers, asked on the caller's thread and waited for until its
// answer, its time-out or stop; none when no answer came.
using TDelegationCheck =
    std::function<std::optional<bool>(const std::string& domain, const TStopSignal& stop)>;
// Makes a worker's own check: each asks on its own thread.
using TDelegationCheckFactory = std::function<TDelegationCheck()>;

// Where a worker's results go; called on the worker's thread.
class TWorkerSink
{
  public:
    virtual ~TWorkerSink() = default;
    virtual void Checking(const TQuestion& question) = 0;
    virtual void Answered(const TQuestion& question, TCheckResult result) = 0;
    virtual void DetailsFound(const TQuestion& question, TDetails details) = 0;
    virtual void Status(const TCommandRun& run, const std::string& text) = 0;
    // The question is done with, answered or not.
    virtual void Done(const TQuestion& question) = 0;
    // The worker's backlog fell below half its queue: a feeder waiting for room may go on.
    virtual void Room() = 0;
};

class TRegistryWorker
{
  public:
    static constexpr std::size_t MaxQueued = 4096;

    // delegated, where there is one, asks the DNS about each name its registry calls free.
    TRegistryWorker(std::unique_ptr<TNameLookup> lookup, TWorkerSink& sink, TDelegationCheck delegated = {});
    // Ends the question in flight only once its own stop is raised: raise it first.
    ~TRegistryWorker();
    TRegistryWorker(const TRegistryWorker&) = delete;
    TRegistryWorker& operator=(const TRegistryWorker&) = delete;

    // Queues question, in the spill when the queue is full; false when its command was stopped.
    // An instant text's question goes before every other's, and counts in no backlog.
    bool Push(TQuestion question);
    // The questions queued or spilled and not yet taken up.
    std::size_t Backlog() const { return FBacklog.load(std::memory_order_acquire); }
    // The line of the first question not yet done (in flight or queued); none when there is none.
    std::optional<std::size_t> FrontLine() const;

  private:
    void Run();
    void Handle(const TQuestion& question);
    // Answers question unasked when its registry asked, in this run or an earlier one, not to be
    // asked before a time still to come; true then. budget: the registry as the budgets know it.
    bool HeldBack(const TQuestion& question, const TWhoisServer& registry, const std::string& budget);
    // A registry's "free" for a name the DNS shows delegated is not trusted: not answered, disputed.
    void Dispute(const TQuestion& question, TCheckResult& result);

    std::unique_ptr<TNameLookup> FLookup;
    TWorkerSink& FSink;
    TDelegationCheck FDelegated;
    mutable std::mutex FLock;
    std::condition_variable FWork;          // a question came, or the worker is to quit
    std::deque<TQuestion> FUrgent;          // an instant text's, asked before any other
    std::deque<TQuestion> FQueue;           // MaxQueued at most, the oldest questions
    std::unique_ptr<TQuestionSpill> FSpill; // the questions after those, in order
    std::atomic<std::size_t> FBacklog{0};
    std::optional<std::size_t> FInFlightLine;
    bool FQuit = false;
    std::uint64_t FLastRun = 0;   // the run the lookup is in
    std::uint64_t FStatusRun = 0; // the run the lookup's status goes to
    bool FToldHeldBack = false;   // in the last run
    std::thread FThread;
};
