#include "RegistryWorker.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "QuestionSpill.h"
#include "RegistryBudgets.h"
#include "lookupw.h"

TRegistryWorker::TRegistryWorker(std::unique_ptr<TNameLookup> lookup, TWorkerSink& sink,
                                 TDelegationCheck delegated)
    : FLookup(std::move(lookup)), FSink(sink), FDelegated(std::move(delegated)),
      FSpill(std::make_unique<TQuestionSpill>()), FThread(&TRegistryWorker::Run, this)
{
}

TRegistryWorker::~TRegistryWorker()
{
    {
        const std::lock_guard lock(FLock);
        FQuit = true;
    }
    FWork.notify_all();
    FThread.join();
}

bool TRegistryWorker::Push(TQuestion question)
{
    std::unique_lock lock(FLock);
    if (question.Run->Stop.Raised() || FQuit)
        return false;
    if (RunsBeside(question.Run->Command)) {
        FUrgent.push_back(std::move(question));
        lock.unlock();
        FWork.notify_one();
        return true;
    }
    if (FQueue.size() < MaxQueued && FSpill->Empty())
        FQueue.push_back(std::move(question));
    else
        FSpill->Push(question);
    FBacklog.fetch_add(1, std::memory_order_acq_rel);
    lock.unlock();
    FWork.notify_one();
    return true;
}

std::optional<std::size_t> TRegistryWorker::FrontLine() const
{
    const std::lock_guard lock(FLock);
    if (FInFlightLine)
        return FInFlightLine;
    if (!FQueue.empty())
        return FQueue.front().Line;
    return std::nullopt;
}

void TRegistryWorker::Run()
{
    for (;;) {
        TQuestion question;
        bool room = false;
        {
            std::unique_lock lock(FLock);
            FWork.wait(lock, [this] { return !FUrgent.empty() || !FQueue.empty() || FQuit; });
            if (FQuit && FUrgent.empty() && FQueue.empty())
                return;
            if (!FUrgent.empty()) {
                question = std::move(FUrgent.front());
                FUrgent.pop_front();
                FInFlightLine.reset();
            } else {
                question = std::move(FQueue.front());
                FQueue.pop_front();
                FInFlightLine = question.Line;
                // The spill moves up in batches, not a question at a time.
                if (FQueue.size() < MaxQueued / 2)
                    while (FQueue.size() < MaxQueued && !FSpill->Empty())
                        FQueue.push_back(FSpill->Pop());
                // Below half, from half: every time the feeder's wait may end.
                room = FBacklog.fetch_sub(1, std::memory_order_acq_rel) == MaxQueued / 2;
            }
        }
        if (room)
            FSink.Room();
        Handle(question);
        {
            const std::lock_guard lock(FLock);
            FInFlightLine.reset();
        }
        FSink.Done(question);
    }
}

void TRegistryWorker::Handle(const TQuestion& question)
{
    const TCommandRun& run = *question.Run;
    // The rest of a stopped command's questions are dropped unasked.
    if (run.Stop.Raised())
        return;
    // An instant text's or a watch check's questions go between a run's: the lookup stays in the run
    // it is in (with its refusals and failures), and begins one for them only where none has begun.
    const bool beside = RunsBeside(run.Command);
    if (run.Id != FLastRun && (!beside || FLastRun == 0)) {
        FLastRun = run.Id;
        FToldHeldBack = false;
        FLookup->BeginRun(run.Options);
    }
    if (run.Id != FStatusRun) {
        FStatusRun = run.Id;
        // Called only inside this command's questions, while its run lives.
        FLookup->OnStatus = [this, current = question.Run.get()](const std::string& text) {
            FSink.Status(*current, text);
        };
    }
    static const TWhoisServer None;
    const auto row = run.Registries->find(question.Suffix);
    const TWhoisServer& registry = row == run.Registries->end() ? None : row->second;
    // Settled by a stage: filed here, in order with the registry's other names, and cached when taken.
    if (question.Settled) {
        if (question.Settled->Verdict.Kind == TVerdictKind::Registered && question.Cache)
            question.Cache->Add(question.AskedName());
        FSink.Answered(question, *question.Settled);
        return;
    }
    switch (question.Kind) {
    case TQuestionKind::Cached: {
        TCheckResult result;
        result.Verdict.Kind = TVerdictKind::Registered;
        result.Verdict.Recognised = true;
        result.Source = CacheSource;
        FSink.Answered(question, std::move(result));
        return;
    }
    case TQuestionKind::Details: {
        TDetails details = FLookup->MoreInfo(question.AskedName() + question.Suffix, registry, run.Stop);
        if (!details.Stopped)
            FSink.DetailsFound(question, std::move(details));
        return;
    }
    case TQuestionKind::Ask:
        break;
    }
    if (question.CacheAndDnsOnly) {
        TCheckResult result;
        result.Verdict.Reason = TNoAnswer::NotAsked;
        result.Source = RegistryOf(registry);
        result.Answer = "Shorter than Min Chars: the registry is not asked.";
        FSink.Answered(question, std::move(result));
        return;
    }
    // An instant text is asked once the typing pauses; a newer text stops it unasked.
    if (!SleepUntil(run.AskFrom, &run.Stop))
        return;
    if (!question.Text.empty())
        FSink.Checking(question);
    // What the budgets know the registry by, made once for the question's three uses.
    const std::string budget = run.Budgets ? RegistryOf(registry) : std::string();
    if (HeldBack(question, registry, budget))
        return;
    if (run.Budgets)
        run.Budgets->Asked(budget, std::time(nullptr));
    TCheckResult result = FLookup->Check(question.AskedName(), question.Suffix, registry, run.Stop);
    // Its answer was cut short: filed nowhere.
    if (run.Stop.Raised() || result.Verdict.Reason == TNoAnswer::Stopped)
        return;
    // A wait the registry named and the run did not sit out holds its later runs back too.
    if (run.Budgets && result.Verdict.Kind == TVerdictKind::NotAnswered &&
        result.Verdict.Reason == TNoAnswer::Limited && result.Verdict.WaitSeconds) {
        run.Budgets->WaitUntil(budget,
                               std::time(nullptr) + std::time_t(std::ceil(*result.Verdict.WaitSeconds)));
        // The refusal said so already: the names held back after it are not told of again.
        FToldHeldBack = FToldHeldBack || !result.Refusal.empty();
    }
    if (run.Budgets)
        if (const std::optional<std::string> failure =
                run.Budgets->SaveIfDue(std::chrono::steady_clock::now()))
            FSink.Status(run, *failure);
    if (result.Verdict.Kind == TVerdictKind::Registered && result.Verdict.Recognised && question.Cache) {
        question.Cache->Add(question.AskedName());
        question.Cache->FlushIfDue(std::chrono::steady_clock::now());
    }
    if (result.Verdict.Kind == TVerdictKind::Available)
        Dispute(question, result);
    FSink.Answered(question, std::move(result));
}

void TRegistryWorker::Dispute(const TQuestion& question, TCheckResult& result)
{
    // The DNS stage asked already when it handed the name on: its "no name servers" stands, and a
    // DNS that did not answer it would only cost its time-out again.
    if (!FDelegated || !question.Seen.empty())
        return;
    const std::string domain = question.AskedName() + question.Suffix;
    if (FDelegated(domain, question.Run->Stop) != true)
        return;
    result.Verdict.Kind = TVerdictKind::NotAnswered;
    result.Verdict.Reason = TNoAnswer::Disputed;
    result.Answer += "\n\nThe registry says " + domain +
                     " is free, but the DNS names its name servers: it may well be registered.";
}

bool TRegistryWorker::HeldBack(const TQuestion& question, const TWhoisServer& registry,
                               const std::string& budget)
{
    const TCommandRun& run = *question.Run;
    if (!run.Budgets)
        return false;
    const std::time_t now = std::time(nullptr);
    TCheckResult result;
    result.Verdict.Kind = TVerdictKind::NotAnswered;
    result.Verdict.Reason = TNoAnswer::Limited;
    result.Source = RegistryOf(registry);
    // Every question to a registry passes here, whatever command or front end made it: a spent day's
    // budget stops them all alike.
    if (registry.DailyLimit > 0 && !run.Options.OverBudget &&
        run.Budgets->AskedToday(budget, now) >= registry.DailyLimit) {
        const std::string limit = std::to_string(registry.DailyLimit);
        result.Answer =
            budget + " allows " + limit + " questions a day, and today's (UTC) are spent: not asked.";
        if (!FToldHeldBack) {
            FToldHeldBack = true;
            result.Refusal = budget + " allows " + limit +
                             " questions a day, and today's (UTC) are spent. Its names in this command were "
                             "not asked; they can be asked tomorrow.";
        }
        FSink.Answered(question, std::move(result));
        return true;
    }
    const std::optional<std::time_t> until = run.Budgets->NotBefore(budget, now);
    if (!until)
        return false;
    std::tm parts{};
    localtime_r(&*until, &parts);
    char clock[32];
    std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &parts);
    result.Answer = RegistryOf(registry) + " asked not to be asked before " + clock + ": not asked.";
    if (!FToldHeldBack) {
        FToldHeldBack = true;
        result.Refusal =
            RegistryOf(registry) + " asked not to be asked again before " + clock +
            " (its limit). Its names in this run were not asked; a run after that time asks them.";
    }
    FSink.Answered(question, std::move(result));
    return true;
}
