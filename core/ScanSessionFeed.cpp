// The scan session's feeder: the thread that reads a command's sources, cleans and filters each
// word, and hands every question to its registry's worker (through the DNS stage when the run asks
// the DNS first), with the caches and workers it needs made on the way. Part of TScanSession.
#include "ScanSession.h"

#include <algorithm>

#include "Candidates.h"
#include "Idn.h"
#include "QuickSearch.h"
#include "ScanFileReader.h"
#include "SeenNames.h"
#include "lookupw.h"
#include "myutils.h"

// --- The feeder ------------------------------------------------------------------------------

namespace {
// A typed name keeps every letter, digit and hyphen: the strip switches are for files and pages.
const TCharSet AsTyped = AllowedChars(false, false);
} // namespace

void TScanSession::Feed(const std::shared_ptr<TCommandRun>& run, const TScanRequest& request)
{
    try {
        const TCharSet allowed = AllowedChars(run->Options.StripNumbers, run->Options.StripHashes);
        const bool international = run->Options.International;
        const auto ask = [&](TQuestionKind kind, TCandidate name, const std::string& suffix, std::string text,
                             std::size_t line, bool cached) {
            TQuestion question{run,
                               kind,
                               std::move(name.Name),
                               std::move(name.Asked),
                               suffix,
                               std::move(text),
                               line,
                               nullptr,
                               nullptr,
                               {}};
            if (cached && run->Options.UseCache)
                question.Cache = &CacheFor(suffix);
            return Dispatch(std::move(question));
        };
        switch (request.Command) {
        case TScanCommand::Run:
            FeedRun(run, request);
            break;
        case TScanCommand::Instant:
            FeedInstant(run, request);
            break;
        case TScanCommand::QuickSearch: {
            TSeenNames seen;
            const std::vector<std::string> texts = QuickSearchTexts(request.Typed, request.Suggest);
            // The typed text and its stars are asked as typed; the suggestions are cleaned as words.
            const std::size_t typedTexts = request.Typed.find('*') == std::string::npos ? 1 : 27;
            const std::string& suffix = request.Suffixes.front();
            if (run->Options.UseCache)
                CacheFor(suffix);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // A text whose cleaning leaves nothing is not asked: it would ask about the bare suffix.
                TCandidate name = CleanWord(texts[i], i < typedTexts ? AsTyped : allowed, international);
                if (name.Name.empty() || !seen.Insert(name.AskedName(), suffix))
                    continue;
                if (!ask(TQuestionKind::Ask, std::move(name), suffix, texts[i], i + 1, true))
                    break;
            }
            break;
        }
        case TScanCommand::Recheck:
            ask(TQuestionKind::Ask, CleanWord(request.Typed, AsTyped, international),
                request.Suffixes.front(), {}, 0, true);
            break;
        case TScanCommand::CheckAgain:
        case TScanCommand::Watch:
            for (const auto& [name, suffix] : request.Domains)
                if (!ask(TQuestionKind::Ask, CleanWord(name, AllowedChars(false, false), international),
                         suffix, {}, 0, true))
                    break;
            break;
        case TScanCommand::MoreInfo:
            ask(TQuestionKind::Details, CleanWord(request.Typed, AllowedChars(false, false), international),
                request.Suffixes.front(), {}, 0, false);
            break;
        }
    } catch (const TSourceCutShort& cut) {
        // What was read is checked as ever; only the rest of the file is missing.
        run->CutShort = cut.what();
    } catch (const std::exception& failure) {
        run->Error = failure.what();
    }
    run->Fed.store(true, std::memory_order_release);
    FinishIfDone(*run);
}

void TScanSession::FeedRun(const std::shared_ptr<TCommandRun>& run, const TScanRequest& request)
{
    const TScanOptions& options = run->Options;
    const TCharSet allowed = AllowedChars(options.StripNumbers, options.StripHashes);
    const std::vector<std::string> noPhrases;
    const std::vector<std::string>& phrases = options.IgnoreWords ? options.IgnorePhrases : noPhrases;
    std::vector<TWhoisCache*> caches;
    std::vector<const TRegistryWorker*> workers;
    for (const std::string& suffix : request.Suffixes) {
        caches.push_back(options.UseCache ? &CacheFor(suffix) : nullptr);
        workers.push_back(&WorkerFor(*run, suffix));
    }

    TStageChain chain(*this, run);
    const auto dispatch = [&](TQuestion question) {
        return WaitForRoom(*run, workers) && chain.Push(std::move(question));
    };

    // The progress is told by the bytes read: counting the lines first would read every file twice,
    // and a pipe's data once counted is gone.
    run->SourceBytes.store(TSourceReader::KnownSize(request.Sources).value_or(0), std::memory_order_release);

    TSeenNames seen;
    std::size_t lines = 0;
    std::string line;
    std::string_view word;
    TSourceReader reader(request.Sources, FSetup.FetchPage, run->Stop);
    while (reader.ReadLine(line)) {
        if (run->Stop.Raised())
            return;
        ++lines;
        // A line of 8-bit text that is not UTF-8 was written in Latin-1.
        if (options.International && !IsUtf8(line))
            line = Latin1ToUtf8(line);
        TFieldWalker words(line, ' ');
        while (words.Next(word)) {
            TCandidate name = CleanWord(word, allowed, options.International);
            if (options.IgnoreWords)
                ApplyIgnoreList(name.Name, phrases, options.IgnoreWay);
            if (name.Name.empty() || !NameLengthPasses(name.Name, options.MaxChars, options.MinChars))
                continue;
            const std::string& asked = name.AskedName();
            for (std::size_t i = 0; i < request.Suffixes.size(); ++i) {
                const std::string& suffix = request.Suffixes[i];
                // One question per domain per run: a repeat would spend a registry's ration.
                if (!seen.Insert(asked, suffix))
                    continue;
                const bool cached = options.NeverTwice && caches[i] && caches[i]->Contains(asked);
                if (!dispatch({run,
                               cached ? TQuestionKind::Cached : TQuestionKind::Ask,
                               name.Name,
                               name.Asked,
                               suffix,
                               {},
                               lines,
                               caches[i],
                               nullptr,
                               {}}))
                    return;
            }
        }
        run->BytesFed.store(reader.Consumed(), std::memory_order_relaxed);
        run->LinesFed.store(lines, std::memory_order_release);
    }
}

void TScanSession::FeedInstant(const std::shared_ptr<TCommandRun>& run, const TScanRequest& request)
{
    const TScanOptions& options = run->Options;
    std::vector<TWhoisCache*> caches;
    for (const std::string& suffix : request.Suffixes)
        caches.push_back(options.UseCache ? &CacheFor(suffix) : nullptr);
    TStageChain chain(*this, run);
    std::size_t cell = 0;
    for (const TCandidate& name : InstantNames(request.Typed, request.Variants, options))
        for (std::size_t i = 0; i < request.Suffixes.size(); ++i) {
            const std::string& suffix = request.Suffixes[i];
            const bool cached = options.NeverTwice && caches[i] && caches[i]->Contains(name.AskedName());
            TQuestion question{run,       cached ? TQuestionKind::Cached : TQuestionKind::Ask,
                               name.Name, name.Asked,
                               suffix,    {},
                               ++cell,    caches[i],
                               nullptr,   {}};
            // What a registry said of it this session stands: retyping a name asks nothing again.
            question.Settled = KnownAnswer(question.AskedName() + suffix);
            // Typing slowly makes "g", "ga", "gar" on the way to a name: the registries wait for
            // a text as long as a list's words must be.
            question.CacheAndDnsOnly = !NameLengthPasses(question.Name, 63, options.MinChars);
            if (!chain.Push(std::move(question)))
                return;
        }
}

// --- The stages -----------------------------------------------------------------------------

TScanSession::TStageChain::TStageChain(TScanSession& session, const std::shared_ptr<TCommandRun>& run)
    : FSession(session)
{
    std::function<bool(TQuestion)> next = [&session](TQuestion question) {
        return session.WorkerFor(*question.Run, question.Suffix).Push(std::move(question));
    };
    for (auto factory = session.FSetup.Stages.rbegin(); factory != session.FSetup.Stages.rend(); ++factory)
        if (std::unique_ptr<TCheckStage> stage = (*factory)(
                *run, {next, [&session](const TQuestion& question) { session.Done(question); },
                       [&session](const std::string& text) { session.Post(TStatusEvent{text}); }})) {
            next = [at = stage.get()](TQuestion question) { return at->Push(std::move(question)); };
            FStages.insert(FStages.begin(), std::move(stage));
        }
}

TScanSession::TStageChain::~TStageChain()
{
    for (std::unique_ptr<TCheckStage>& stage : FStages) {
        stage->Close();
        stage.reset();
    }
}

bool TScanSession::TStageChain::Push(TQuestion question)
{
    if (FStages.empty())
        return FSession.Dispatch(std::move(question));
    TCommandRun& run = *question.Run;
    run.Outstanding.fetch_add(1, std::memory_order_acq_rel);
    if (FStages.front()->Push(std::move(question)))
        return true;
    run.Outstanding.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

bool TScanSession::Dispatch(TQuestion question)
{
    TCommandRun& run = *question.Run;
    TRegistryWorker& worker = WorkerFor(run, question.Suffix);
    run.Outstanding.fetch_add(1, std::memory_order_acq_rel);
    if (worker.Push(std::move(question)))
        return true;
    run.Outstanding.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

bool TScanSession::WaitForRoom(const TCommandRun& run, const std::vector<const TRegistryWorker*>& workers)
{
    const auto anyBelow = [&](std::size_t backlog) {
        return std::any_of(workers.begin(), workers.end(),
                           [backlog](const TRegistryWorker* worker) { return worker->Backlog() < backlog; });
    };
    if (anyBelow(TRegistryWorker::MaxQueued))
        return !run.Stop.Raised();
    // Once all are full, the feeder goes on when one has asked half its queue, not at each answer.
    std::unique_lock lock(FFeedLock);
    FFeedRoom.wait(lock, [&] { return anyBelow(TRegistryWorker::MaxQueued / 2) || run.Stop.Raised(); });
    return !run.Stop.Raised();
}

void TScanSession::Room()
{
    // Taken and let go, so that a feeder between its test and its wait cannot miss the wake.
    {
        const std::lock_guard lock(FFeedLock);
    }
    FFeedRoom.notify_all();
}

TRegistryWorker& TScanSession::WorkerFor(const TCommandRun& run, const std::string& suffix)
{
    const auto row = run.Registries->find(suffix);
    const std::string registry = row == run.Registries->end() ? std::string() : RegistryOf(row->second);
    const std::lock_guard lock(FWorkersLock);
    std::unique_ptr<TRegistryWorker>& worker = FWorkers[registry];
    if (!worker) {
        worker = std::make_unique<TRegistryWorker>(FSetup.MakeLookup(), static_cast<TWorkerSink&>(*this),
                                                   FSetup.DelegationCheck ? FSetup.DelegationCheck()
                                                                          : TDelegationCheck());
        if (row != run.Registries->end())
            FWorkerRows[registry] = row->second;
    }
    return *worker;
}

TWhoisCache& TScanSession::CacheFor(const std::string& suffix)
{
    TWhoisCache* cache = nullptr;
    {
        const std::lock_guard lock(FCachesLock);
        std::unique_ptr<TWhoisCache>& entry = FCaches[suffix];
        if (!entry)
            entry = std::make_unique<TWhoisCache>(CacheFileFor(FSetup.CacheFolder, suffix));
        cache = entry.get();
    }
    if (!cache->Loaded())
        if (const std::string told = cache->Load(); !told.empty())
            Post(TStatusEvent{told});
    return *cache;
}

void TScanSession::FinishIfDone(TCommandRun& run)
{
    if (!run.Fed.load(std::memory_order_acquire) || run.Outstanding.load(std::memory_order_acquire) != 0)
        return;
    if (run.FinishPosted.exchange(true, std::memory_order_acq_rel))
        return;
    // An instant text's few names are kept with the next run's, not at every keystroke; what it
    // asked of the registries is counted on disk at once (a save writes only what changed).
    if (run.Command == TScanCommand::Instant) {
        try {
            FBudgets.Save();
        } catch (const std::runtime_error& failure) {
            Post(TStatusEvent{failure.what()});
        }
        Post(TFinishedEvent{run.shared_from_this()});
        return;
    }
    // What the run found and asked is kept as soon as it ends: a program killed later loses none.
    try {
        SaveCaches();
    } catch (const std::runtime_error& failure) {
        Post(TStatusEvent{failure.what()});
    }
    try {
        FBudgets.Save();
    } catch (const std::runtime_error& failure) {
        Post(TStatusEvent{failure.what()});
    }
    Post(TFinishedEvent{run.shared_from_this()});
}
