/*
 * Runs the checking commands and hands their results to one owning thread. There is one main
 * command (FCurrent), a row of instant texts of which only the newest reports (FInstants), and one
 * watch check (FWatch). Each has a TCommandRun and a feeder thread. Workers report through Post
 * into a locked queue that holds them back when it is full. The owner calls Drain after each Wake;
 * Drain delivers events in time slices, files main-command answers into the Registered, Available
 * and NotAnswered lists, and on a finished event joins the feeder and empties that slot.
 */
#include "ScanSession.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "Candidates.h"
#include "Idn.h"
#include "QuickSearch.h"
#include "ScanFileReader.h"
#include "SeenNames.h"
#include "TypedName.h"
#include "lookupw.h"
#include "myutils.h"

// An empty table stands in when the setup gives none, so later dereferences of FRegistries, such
// as in BudgetsLeft, always have a table.
TScanSession::TScanSession(TSessionSetup setup)
    : FSetup(std::move(setup)), FRegistries(FSetup.Registries),
      FBudgets((FSetup.CacheFolder / TRegistryBudgets::FileName).string())
{
    if (!FRegistries)
        FRegistries = std::make_shared<const TWhoisServerTable>();
}

TScanSession::~TScanSession()
{
    // The preparing thread is joined first, because it calls CacheFor and WorkerFor on this
    // session; it must not still be running when the workers are cleared below.
    if (FPreparing.joinable())
        FPreparing.join();
    Stop();
    if (FCurrent && FCurrent->Feeder.joinable())
        FCurrent->Feeder.join();
    for (const std::unique_ptr<TCurrent>& instant : FInstants)
        if (instant->Feeder.joinable())
            instant->Feeder.join();
    if (FWatch && FWatch->Feeder.joinable())
        FWatch->Feeder.join();
    // The workers end their questions in flight at the stop and quit.
    FWorkers.clear();
    // Nobody is left to tell of a failure; every file that could be written was.
    try {
        SaveCaches();
    } catch (const std::runtime_error&) {
    }
    try {
        FBudgets.Save();
    } catch (const std::runtime_error&) {
    }
}

// NewRun copies this pointer into each run, so commands already running keep the table they began
// with, and only later commands see the new one.
void TScanSession::SetRegistries(TRegistryTable registries)
{
    FRegistries = std::move(registries);
}

// Instant and Watch are sent off before the FCurrent test, so they start even while a main command
// runs. Returns an empty string on success, otherwise the message to show.
std::string TScanSession::Start(TScanRequest request)
{
    if (request.Command == TScanCommand::Instant)
        return StartInstant(std::move(request));
    if (request.Command == TScanCommand::Watch)
        return StartWatch(std::move(request));
    if (FCurrent)
        return "A check is in progress.";
    const TScanOptions& options = request.Options;
    switch (request.Command) {
    case TScanCommand::Instant: // started above, beside this one
    case TScanCommand::Watch:
        break;
    case TScanCommand::Run:
        // A Run needs at least one source, and a first source that is a file with an empty name
        // counts as nothing loaded.
        if (request.Sources.empty() ||
            (request.Sources.front().Kind == TSourceKind::File && request.Sources.front().Value.empty()))
            return "You must load text file or web page first.";
        break;
    case TScanCommand::QuickSearch:
    case TScanCommand::Recheck: {
        TTypedName typed = ParseTypedName(request.Typed, options.International,
                                          request.Command == TScanCommand::QuickSearch);
        if (!typed.Error.empty())
            return typed.Error;
        // The feeder gets the name ParseTypedName gave back, not the raw text.
        request.Typed = std::move(typed.Name);
        break;
    }
    case TScanCommand::MoreInfo:
        if (request.Typed.empty())
            return "Domain name cannot be blank.";
        break;
    case TScanCommand::CheckAgain:
        if (request.Domains.empty())
            return "There are no names to check again.";
        break;
    }
    // CheckAgain carries its suffixes inside Domains, so it alone may come with none.
    if (request.Suffixes.empty() && request.Command != TScanCommand::CheckAgain)
        return "Choose a suffix to check the names under.";

    // This can only switch sorting on; a request with Sort off leaves the lists as they are.
    if (options.Sort) {
        Registered.SetSorted();
        Available.SetSorted();
        NotAnswered.SetSorted();
    }
    // Run and QuickSearch start from empty lists; Recheck, CheckAgain and MoreInfo add to what is
    // listed.
    if (request.Command == TScanCommand::Run || request.Command == TScanCommand::QuickSearch) {
        Registered.Clear();
        Available.Clear();
        NotAnswered.Clear();
    }
    // The names asked again leave their lists, and are listed again where their new answers put them.
    if (request.Command == TScanCommand::CheckAgain) {
        std::unordered_set<std::string> again;
        for (const auto& [name, suffix] : request.Domains)
            again.insert(LowerCase(name + suffix));
        for (TResultList* list : {&Registered, &Available, &NotAnswered})
            for (std::size_t i = list->Count(); i-- > 0;)
                if (again.count(LowerCase(list->Domain(i))))
                    list->Remove(i);
    }

    const std::shared_ptr<TCommandRun> run = NewRun(request);
    // FCurrent is set before the feeder starts, so the events it posts always find their slot.
    FCurrent = std::make_unique<TCurrent>();
    FCurrent->Run = run;
    if (std::string doubts = FBudgets.TakeDoubts(); !doubts.empty())
        Post(TStatusEvent{std::move(doubts)});
    FCurrent->Feeder = std::thread([this, run, request = std::move(request)] { Feed(run, request); });
    return {};
}

std::string TScanSession::StartInstant(TScanRequest request)
{
    TTypedName typed = ParseTypedName(request.Typed, request.Options.International);
    if (!typed.Error.empty())
        return typed.Error;
    request.Typed = std::move(typed.Name);
    if (request.Suffixes.empty())
        return "Choose a suffix to check the names under.";
    if (!FInstants.empty()) {
        // The previous text's run is only stopped here. It stays in FInstants until its finished
        // event is delivered, and FinishInstant then drops it without a report.
        FInstants.back()->Run->Stop.Raise();
        WakeStopped();
    }
    const std::shared_ptr<TCommandRun> run = NewRun(request);
    // This run's AskFrom is set InstantPause from now. A newer text raises this run's stop, so
    // within that pause a replaced text can be cut off.
    run->AskFrom = std::chrono::steady_clock::now() + InstantPause;
    auto& current = *FInstants.emplace_back(std::make_unique<TCurrent>());
    current.Run = run;
    current.Feeder = std::thread([this, run, request = std::move(request)] { Feed(run, request); });
    return {};
}

std::string TScanSession::StartWatch(TScanRequest request)
{
    // Only one watch check runs at a time.
    if (FWatch)
        return "A watch check is in progress.";
    if (request.Domains.empty())
        return "No watched name is due.";
    // A watched name's registry is asked whatever the cache holds, and its answer is not kept there.
    request.Options.UseCache = false;
    const std::shared_ptr<TCommandRun> run = NewRun(request);
    FWatch = std::make_unique<TCurrent>();
    FWatch->Run = run;
    FWatch->Feeder = std::thread([this, run, request = std::move(request)] { Feed(run, request); });
    return {};
}

std::shared_ptr<TCommandRun> TScanSession::NewRun(const TScanRequest& request)
{
    auto run = std::make_shared<TCommandRun>();
    run->Command = request.Command;
    // Ids rise by one for each run started, the first being 1.
    run->Id = ++FLastId;
    run->Registries = FRegistries;
    run->Options = request.Options;
    run->Budgets = &FBudgets;
    return run;
}

std::shared_ptr<const TCheckResult> TScanSession::KnownAnswer(const std::string& domain)
{
    // Filled by DeliverInstant under the same lock. The const shared_ptr returned stays valid even
    // if the entry is overwritten later.
    const std::lock_guard lock(FKnownLock);
    const auto known = FKnown.find(LowerCase(domain));
    return known == FKnown.end() ? nullptr : known->second;
}

void TScanSession::Prepare(std::vector<std::string> suffixes)
{
    // FPreparing stays joinable until the destructor joins it, so only the first call starts a
    // thread.
    if (FPreparing.joinable())
        return;
    // This bare run carries just the registry table that WorkerFor needs.
    auto run = std::make_shared<TCommandRun>();
    run->Registries = FRegistries;
    FPreparing = std::thread([this, run, suffixes = std::move(suffixes)] {
        for (const std::string& suffix : suffixes) {
            try {
                CacheFor(suffix);
            } catch (const std::runtime_error&) { // said by the command that needs it
            }
            WorkerFor(*run, suffix);
        }
    });
}

void TScanSession::StopInstant()
{
    if (FInstants.empty())
        return;
    FInstants.back()->Run->Stop.Raise();
    WakeStopped();
}

void TScanSession::WakeStopped()
{
    {
        // Taken and let go, so that a worker between its test and its wait cannot miss the wake.
        const std::lock_guard lock(FEventsLock);
    }
    FRoom.notify_all();
    Room();
}

void TScanSession::Stop()
{
    // Every running command has its stop raised; the early return only skips the wake when nothing
    // runs.
    for (const std::unique_ptr<TCurrent>& instant : FInstants)
        instant->Run->Stop.Raise();
    if (FWatch)
        FWatch->Run->Stop.Raise();
    if (FInstants.empty() && !FCurrent && !FWatch)
        return;
    if (FCurrent)
        FCurrent->Run->Stop.Raise();
    WakeStopped();
}

void TScanSession::SaveCaches()
{
    std::string failure;
    const std::lock_guard lock(FCachesLock);
    // Every cache is tried even after one fails, and the first failure's text is thrown once all
    // of them are done.
    for (const auto& [suffix, cache] : FCaches) {
        try {
            cache->Save();
        } catch (const std::runtime_error& error) {
            if (failure.empty())
                failure = error.what();
        }
    }
    if (!failure.empty())
        throw std::runtime_error(failure);
}

bool TScanSession::IsCached(std::string_view name, std::string_view suffix)
{
    const std::lock_guard lock(FCachesLock);
    const auto cache = FCaches.find(suffix);
    return cache != FCaches.end() && cache->second->Contains(name);
}

// --- The workers' results --------------------------------------------------------------------

void TScanSession::Checking(const TQuestion& question)
{
    Post(TCheckingEvent{question.Text}, &question.Run->Stop);
}

void TScanSession::Answered(const TQuestion& question, TCheckResult result)
{
    Post(TAnsweredEvent{question, std::move(result)}, &question.Run->Stop);
}

void TScanSession::DetailsFound(const TQuestion&, TDetails details)
{
    Post(TDetailsEvent{std::move(details)});
}

void TScanSession::Status(const TCommandRun&, const std::string& text)
{
    Post(TStatusEvent{text});
}

void TScanSession::Done(const TQuestion& question)
{
    TCommandRun& run = *question.Run;
    // acq_rel keeps this decrement ordered after the question's own work, so FinishIfDone sees a
    // count that matches what was posted.
    run.Outstanding.fetch_sub(1, std::memory_order_acq_rel);
    FinishIfDone(run);
}

void TScanSession::Post(TEvent event, const TStopSignal* stop)
{
    {
        std::unique_lock lock(FEventsLock);
        // A worker that runs ahead of the owner waits until half of what waits is delivered: the
        // events are bounded in memory, and the owner is never flooded.
        if (stop && FUndelivered >= MaxUndelivered)
            FRoom.wait(lock, [&] { return FUndelivered < MaxUndelivered / 2 || stop->Raised(); });
        FEvents.push_back(std::move(event));
        ++FUndelivered;
    }
    // One Wake stands for every post until the next drain clears the flag, so a burst of events
    // costs the owner a single wake.
    if (!FWakePending.exchange(true, std::memory_order_acq_rel) && FSetup.Wake)
        FSetup.Wake();
}

// --- The owner's side ------------------------------------------------------------------------

void TScanSession::Drain(TScanEvents& events)
{
    // A box shown by a handler runs the owner's loop: a drain inside it waits for the outer one.
    if (FDraining)
        return;
    // FWakePending is cleared before the queue is taken, so a post that lands after this point
    // wakes the owner again and no event sits without a wake.
    FDraining = true;
    FWakePending.store(false, std::memory_order_release);
    {
        const std::lock_guard lock(FEventsLock);
        // Most drains find nothing left from the last one: the events change hands whole, and the
        // workers go on filling the room the last drain emptied, with no allocation for each event.
        if (FDeliverAt == FDelivering.size()) {
            FDelivering.clear();
            FDeliverAt = 0;
            FDelivering.swap(FEvents);
        } else
            std::move(FEvents.begin(), FEvents.end(), std::back_inserter(FDelivering));
        FEvents.clear();
    }
    const auto until = std::chrono::steady_clock::now() + DrainSlice;
    std::size_t delivered = 0;
    while (FDeliverAt < FDelivering.size()) {
        TEvent event = std::move(FDelivering[FDeliverAt++]);
        Deliver(event, events);
        // The clock is read only every 64 events; a drain ends once DrainSlice has passed, even
        // with events left.
        if (++delivered % 64 == 0 && std::chrono::steady_clock::now() >= until)
            break;
    }
    {
        const std::lock_guard lock(FEventsLock);
        // FUndelivered counts everything posted but not yet handed to a handler, including what
        // still sits in FDelivering, so only delivered events subtract from it.
        FUndelivered -= delivered;
        if (FUndelivered < MaxUndelivered / 2)
            FRoom.notify_all();
    }
    // Progress goes only to a Run, and only when the count has moved since it was last shown.
    if (FCurrent && FCurrent->Run->Command == TScanCommand::Run) {
        const std::size_t lines = LinesDone();
        if (lines != FCurrent->LinesShown) {
            FCurrent->LinesShown = lines;
            events.Progress(lines);
        }
    }
    events.BatchDone();
    FDraining = false;
    // What is left waits for the next drain; the owner gets its thread back in between.
    if (FDeliverAt < FDelivering.size() && !FWakePending.exchange(true, std::memory_order_acq_rel) &&
        FSetup.Wake)
        FSetup.Wake();
}

void TScanSession::Deliver(TEvent& event, TScanEvents& events)
{
    if (auto* answered = std::get_if<TAnsweredEvent>(&event)) {
        if (answered->Question.Run->Command == TScanCommand::Instant)
            DeliverInstant(*answered, events);
        else if (answered->Question.Run->Command == TScanCommand::Watch) {
            TSettled settled = SettledOf(*answered);
            // A watch check's refusals and unanswered domains are gathered on FWatch for
            // WatchFinished, since nothing is filed in the lists.
            if (!answered->Result.Refusal.empty())
                FWatch->Refusals.push_back(answered->Result.Refusal);
            if (settled.List == TListKind::NotAnswered)
                FWatch->NotAnswered.push_back(settled.Entry.Domain());
            events.WatchSettled(settled);
        } else
            File(*answered, events);
    } else if (const auto* checking = std::get_if<TCheckingEvent>(&event)) {
        events.Checking(checking->Text);
    } else if (const auto* status = std::get_if<TStatusEvent>(&event)) {
        events.Status(status->Text);
    } else if (const auto* details = std::get_if<TDetailsEvent>(&event)) {
        events.DetailsReady(details->Details);
    } else if (const auto* end = std::get_if<TFinishedEvent>(&event)) {
        if (end->Run->Command == TScanCommand::Instant) {
            FinishInstant(end->Run, events);
            return;
        }
        if (end->Run->Command == TScanCommand::Watch) {
            FinishWatch(events);
            return;
        }
        // Its feeder has returned: it posted this after its last question.
        std::unique_ptr<TCurrent> current = std::move(FCurrent);
        current->Feeder.join();
        TFinished finished;
        finished.Command = current->Run->Command;
        finished.Stopped = current->Run->Stop.Raised();
        finished.Registered = Registered.Count();
        finished.Available = Available.Count();
        finished.NotAnswered = std::move(current->NotAnswered);
        finished.Refusals = std::move(current->Refusals);
        finished.Error = current->Run->Error;
        finished.CutShort = current->Run->CutShort;
        // A Run that ended whole reports every line it fed, rather than the lower count that
        // LinesDone gives while stages lag.
        if (finished.Command == TScanCommand::Run && !finished.Stopped && finished.Error.empty())
            events.Progress(current->Run->LinesFed.load(std::memory_order_acquire));
        events.Finished(finished);
    }
}

TSettled TScanSession::SettledOf(const TAnsweredEvent& answered)
{
    const TQuestion& question = answered.Question;
    const TCheckResult& result = answered.Result;
    TSettled settled;
    settled.Command = question.Run->Command;
    settled.Entry.Name = question.Name;
    settled.Entry.Suffix = question.Suffix;
    // A Limited verdict is shown as NotAnswered with reason Limited. The entry is stamped with the
    // delivery time, and Listed stays false until File decides it.
    settled.Entry.Kind =
        result.Verdict.Kind == TVerdictKind::Limited ? TVerdictKind::NotAnswered : result.Verdict.Kind;
    settled.Entry.Reason =
        result.Verdict.Kind == TVerdictKind::Limited ? TNoAnswer::Limited : result.Verdict.Reason;
    settled.Entry.Source = result.Source;
    settled.Entry.Time = std::time(nullptr);
    settled.Entry.Note = result.Verdict.Note;
    settled.Entry.Seen = question.Seen;
    settled.Entry.Signals = result.Signals;
    settled.Answer = result.Answer;
    settled.Asked = question.Kind == TQuestionKind::Ask;
    settled.List = ListOf(result.Verdict.Kind);
    return settled;
}

void TScanSession::DeliverInstant(TAnsweredEvent& answered, TScanEvents& events)
{
    const TCheckResult& result = answered.Result;
    const TQuestion& question = answered.Question;
    // A registry's own verdict is kept for the session: the text typed again asks nothing.
    const bool registrys = question.Kind == TQuestionKind::Ask && !question.Settled &&
                           (result.Verdict.Kind == TVerdictKind::Available ||
                            (result.Verdict.Kind == TVerdictKind::Registered && result.Verdict.Recognised));
    if (registrys) {
        const std::lock_guard lock(FKnownLock);
        FKnown[LowerCase(question.AskedName() + question.Suffix)] =
            std::make_shared<const TCheckResult>(result);
    }
    // Answers of a replaced or stopped text are still kept in FKnown above, but only the newest
    // live text shows them.
    if (!FInstants.empty() && FInstants.back()->Run == question.Run && !question.Run->Stop.Raised())
        events.InstantSettled(SettledOf(answered));
}

void TScanSession::FinishInstant(const std::shared_ptr<TCommandRun>& run, TScanEvents& events)
{
    const auto at =
        std::find_if(FInstants.begin(), FInstants.end(),
                     [&run](const std::unique_ptr<TCurrent>& instant) { return instant->Run == run; });
    if (at == FInstants.end())
        return;
    (*at)->Feeder.join();
    // last is taken before the erase. With texts A and B running, A ending is dropped silently,
    // and only B's end reaches InstantFinished.
    const bool last = at + 1 == FInstants.end();
    FInstants.erase(at);
    if (!last)
        return;
    TFinished finished;
    finished.Command = TScanCommand::Instant;
    finished.Stopped = run->Stop.Raised();
    finished.Error = run->Error;
    events.InstantFinished(finished);
}

void TScanSession::FinishWatch(TScanEvents& events)
{
    // Its feeder has returned: it posted this after its last question.
    std::unique_ptr<TCurrent> watch = std::move(FWatch);
    watch->Feeder.join();
    TFinished finished;
    finished.Command = TScanCommand::Watch;
    finished.Stopped = watch->Run->Stop.Raised();
    finished.NotAnswered = std::move(watch->NotAnswered);
    finished.Refusals = std::move(watch->Refusals);
    finished.Error = watch->Run->Error;
    events.WatchFinished(finished);
}

void TScanSession::File(TAnsweredEvent& answered, TScanEvents& events)
{
    const TQuestion& question = answered.Question;
    const TCheckResult& result = answered.Result;
    TSettled settled = SettledOf(answered);
    if (!result.Refusal.empty() && FCurrent)
        FCurrent->Refusals.push_back(result.Refusal);

    // SettledOf chose the list from the raw verdict, so a Limited answer lands in NotAnswered.
    TResultList& list = settled.List == TListKind::Registered  ? Registered
                        : settled.List == TListKind::Available ? Available
                                                               : NotAnswered;
    // A command of many names asks each once into lists emptied of them; the "WhoIS" command may
    // meet its name listed already, and it is listed once.
    settled.Listed =
        settled.Command != TScanCommand::Recheck || !list.Contains(question.Name, question.Suffix);
    if (settled.Listed) {
        list.Add(settled.Entry);
        if (settled.List == TListKind::NotAnswered && FCurrent)
            FCurrent->NotAnswered.push_back(settled.Entry.Domain());
    }
    // The handler hears of the name even when a Recheck found it listed already and Listed is
    // false.
    events.NameSettled(settled);
}

std::vector<TBudgetLeft> TScanSession::BudgetsLeft() const
{
    std::vector<TBudgetLeft> budgets;
    std::set<std::string> seen;
    const std::time_t now = std::time(nullptr);
    // Several suffixes can share one registry, and seen keeps one entry per registry. Left is
    // clamped at 0: a limit of 500 with 520 asked gives 0, not -20.
    for (const auto& [suffix, row] : *FRegistries)
        if (row.DailyLimit > 0 && seen.insert(RegistryOf(row)).second)
            budgets.push_back({RegistryOf(row), row.DailyLimit,
                               std::max(0, row.DailyLimit - FBudgets.AskedToday(RegistryOf(row), now))});
    return budgets;
}

std::vector<TBudgetLeft> TScanSession::BudgetsShort(const std::vector<std::string>& suffixes,
                                                    std::size_t words) const
{
    // Every word under every suffix of a registry, at most: what the cache and the DNS settle is
    // not known before the run.
    std::map<std::string, std::size_t> asked;
    // For example, 1000 words under two suffixes of one registry count as 2000 questions. With
    // 1500 left, that registry is reported short.
    for (const std::string& suffix : suffixes)
        if (const auto row = FRegistries->find(suffix);
            row != FRegistries->end() && row->second.DailyLimit > 0)
            asked[RegistryOf(row->second)] += words;
    std::vector<TBudgetLeft> over;
    for (const TBudgetLeft& budget : BudgetsLeft())
        if (const auto wanted = asked.find(budget.Registry);
            wanted != asked.end() && wanted->second > std::size_t(budget.Left))
            over.push_back(budget);
    return over;
}

std::optional<TRunPace> TScanSession::Pace() const
{
    if (!FCurrent)
        return std::nullopt;
    TRunPace pace;
    pace.LinesDone = LinesDone();
    pace.LinesFed = FCurrent->Run->LinesFed.load(std::memory_order_acquire);
    pace.BytesFed = FCurrent->Run->BytesFed.load(std::memory_order_acquire);
    pace.SourceBytes = FCurrent->Run->SourceBytes.load(std::memory_order_acquire);
    std::optional<std::size_t> slowest;
    const std::lock_guard lock(FWorkersLock);
    // The slowest worker is the one whose front line is lowest; a worker with no front line or a
    // front of 0 is skipped, and its row supplies the registry and spacing shown.
    for (const auto& [key, worker] : FWorkers) {
        const std::optional<std::size_t> front = worker->FrontLine();
        const auto row = FWorkerRows.find(key);
        if (!front || *front == 0 || row == FWorkerRows.end() || (slowest && *slowest <= *front))
            continue;
        slowest = front;
        pace.Registry = RegistryOf(row->second);
        pace.SpacingMs = row->second.SpacingMs;
    }
    return pace;
}

std::size_t TScanSession::LinesDone() const
{
    // A line counts as done only once every stage has passed it. For example, with 120 fed, a DNS
    // front at 90 and a worker front at 75, the result is 74. FCurrent must be set.
    std::size_t done = FCurrent->Run->LinesFed.load(std::memory_order_acquire);
    if (const std::size_t front = FCurrent->Run->DnsFrontLine.load(std::memory_order_acquire); front > 0)
        done = std::min(done, front - 1);
    const std::lock_guard lock(FWorkersLock);
    for (const auto& [key, worker] : FWorkers)
        if (const std::optional<std::size_t> front = worker->FrontLine(); front && *front > 0)
            done = std::min(done, *front - 1);
    return done;
}
