// The scan session driven without any window: registries scripted in memory, each its own worker,
// and the events recorded as a front end would see them.
#pragma once

#include "CheckStage.h"
#include "ScanSession.h"
#include "TempFolder.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Each test program has its own copy.
namespace {

using TNames = std::vector<std::string>;
using namespace std::chrono_literals;

// The registries' answers, shared by every worker's lookup: names in Free are free, in Unanswered
// not answered, in Unrecognised taken but not in a known wording, in Hanging never answered until
// a stop; every other name is taken. Records each domain asked, and for each registry how many
// questions it had in flight at once.
struct TScript
{
    std::mutex Lock;
    std::set<std::string> Free, Unanswered, Unrecognised, Hanging;
    std::set<std::string> HangingRegistries; // hosts that answer no question until a stop
    std::map<std::string, double> Limited;   // refused for the limit, naming a wait of so many seconds
    std::chrono::milliseconds Delay{0};
    TNames Asked;
    std::map<std::string, TNames> AskedOf; // by registry host
    std::map<std::string, int> InFlight, MostInFlight;
    int TotalInFlight = 0, MostTotalInFlight = 0;
    int Runs = 0;
};

class TScriptedLookup : public TNameLookup
{
  public:
    explicit TScriptedLookup(TScript& script) : FScript(script) {}

    TCheckResult Check(std::string_view name, std::string_view suffix, const TWhoisServer& registry,
                       const TStopSignal& stop) override
    {
        const std::string domain = std::string(name) + std::string(suffix);
        bool hanging = false;
        std::chrono::milliseconds delay;
        {
            const std::lock_guard lock(FScript.Lock);
            FScript.Asked.push_back(domain);
            FScript.AskedOf[registry.Host].push_back(domain);
            int& inFlight = ++FScript.InFlight[registry.Host];
            FScript.MostInFlight[registry.Host] = std::max(FScript.MostInFlight[registry.Host], inFlight);
            FScript.MostTotalInFlight = std::max(FScript.MostTotalInFlight, ++FScript.TotalInFlight);
            hanging = FScript.Hanging.count(std::string(name)) != 0 ||
                      FScript.HangingRegistries.count(registry.Host) != 0;
            delay = FScript.Delay;
        }
        if (OnStatus && delay > 0ms)
            OnStatus("Waiting 1 s for the registry's limit\u2026");
        const bool waited = SleepUntil(hanging ? TDeadline::max() : DeadlineIn(delay), &stop);
        TCheckResult result;
        result.Source = registry.Host;
        {
            const std::lock_guard lock(FScript.Lock);
            --FScript.InFlight[registry.Host];
            --FScript.TotalInFlight;
            const std::string key(name);
            result.Verdict.Recognised = true;
            if (!waited) {
                result.Verdict.Reason = TNoAnswer::Stopped;
            } else if (FScript.Free.count(key)) {
                result.Verdict.Kind = TVerdictKind::Available;
                result.Answer = "free " + domain;
            } else if (FScript.Unanswered.count(key)) {
                result.Answer = "no answer";
            } else if (const auto limited = FScript.Limited.find(key); limited != FScript.Limited.end()) {
                result.Verdict.Reason = TNoAnswer::Limited;
                result.Verdict.WaitSeconds = limited->second;
            } else {
                result.Verdict.Kind = TVerdictKind::Registered;
                result.Verdict.Recognised = FScript.Unrecognised.count(key) == 0;
                result.Answer = "taken " + domain;
            }
        }
        return result;
    }

    TDetails MoreInfo(std::string_view domain, const TWhoisServer& registry, const TStopSignal&) override
    {
        TDetails details;
        details.Domain = std::string(domain);
        details.Answer = "Registrant of " + details.Domain + " at " + registry.Host;
        details.Enough = true;
        return details;
    }

    void BeginRun(const TScanOptions&) override
    {
        const std::lock_guard lock(FScript.Lock);
        ++FScript.Runs;
    }

  private:
    TScript& FScript;
};

// count names of letters, one a line, no two alike.
inline std::string DistinctNames(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = "w";
        for (std::size_t n = i, digits = 0; digits < 5; ++digits, n /= 26)
            name += char('a' + n % 26);
        text += name + "\n";
    }
    return text;
}

// What the session reported, in order.
class TRecorder : public TScanEvents
{
  public:
    std::vector<TSettled> Settled;
    TNames Checked, Statuses;
    std::vector<std::size_t> Progresses;
    std::vector<TDetails> Details;
    std::vector<TFinished> Ends;
    std::vector<TSettled> Cells; // of the instant text
    std::vector<TFinished> InstantEnds;
    std::vector<TSettled> Watched; // of the watch check
    std::vector<TFinished> WatchEnds;

    void NameSettled(const TSettled& settled) override { Settled.push_back(settled); }
    void Checking(const std::string& text) override { Checked.push_back(text); }
    void Progress(std::size_t lines) override { Progresses.push_back(lines); }
    void Status(const std::string& text) override { Statuses.push_back(text); }
    void DetailsReady(const TDetails& details) override { Details.push_back(details); }
    void Finished(const TFinished& finished) override { Ends.push_back(finished); }
    void InstantSettled(const TSettled& settled) override { Cells.push_back(settled); }
    void InstantFinished(const TFinished& finished) override { InstantEnds.push_back(finished); }
    void WatchSettled(const TSettled& settled) override { Watched.push_back(settled); }
    void WatchFinished(const TFinished& finished) override { WatchEnds.push_back(finished); }

    TNames SettledDomains() const
    {
        TNames domains;
        for (const TSettled& settled : Settled)
            domains.push_back(settled.Entry.Domain());
        return domains;
    }
};

inline TNames Domains(const TResultList& list)
{
    TNames domains;
    for (const TResultEntry& entry : list.Entries())
        domains.push_back(entry.Domain());
    return domains;
}

class ScanSession : public testing::Test
{
  protected:
    // The session's workers wake the fixture until they end: the session goes before what it wakes.
    ~ScanSession() override { Session.reset(); }

    // Each suffix its own registry, but .co.uk and .me.uk share Nominet's.
    static TRegistryTable Registries()
    {
        TWhoisServerTable table;
        for (const char* suffix : {".com", ".net", ".org", ".biz"})
            table[suffix].Host = std::string("whois") + suffix;
        for (const char* suffix : {".co.uk", ".me.uk"}) {
            table[suffix].Host = "whois.nic.uk";
            table[suffix].DailyLimit = 1000;
        }
        return std::make_shared<const TWhoisServerTable>(std::move(table));
    }

    std::unique_ptr<TScanSession> MakeSession()
    {
        TSessionSetup setup;
        setup.Registries = Registries();
        setup.MakeLookup = [this] { return std::make_unique<TScriptedLookup>(Script); };
        setup.CacheFolder = Folder.File("");
        setup.Stages = Stages;
        setup.Wake = [this] {
            const std::lock_guard lock(FWakeLock);
            FWoken = true;
            FWake.notify_one();
        };
        return std::make_unique<TScanSession>(std::move(setup));
    }

    // Drains the session, as the window's loop would, until the command has ended.
    void WaitForEnd(std::chrono::milliseconds longest = 10s) { WaitFor(Events.Ends, longest); }
    void WaitForInstantEnd(std::chrono::milliseconds longest = 10s) { WaitFor(Events.InstantEnds, longest); }
    void WaitForWatchEnd(std::chrono::milliseconds longest = 10s) { WaitFor(Events.WatchEnds, longest); }
    void WaitFor(const std::vector<TFinished>& endsOf, std::chrono::milliseconds longest)
    {
        const auto until = std::chrono::steady_clock::now() + longest;
        const std::size_t ends = endsOf.size();
        while (endsOf.size() == ends) {
            std::unique_lock lock(FWakeLock);
            ASSERT_TRUE(FWake.wait_until(lock, until, [this] { return FWoken; }))
                << "the command never ended";
            FWoken = false;
            lock.unlock();
            Session->Drain(Events);
        }
    }

    // Starts a run over text, and returns while it goes on.
    void StartRun(std::string_view text, TNames suffixes = {".com"})
    {
        WriteFile(ScanFile, text);
        TScanRequest request;
        request.Sources = {{TSourceKind::File, ScanFile}};
        request.Suffixes = std::move(suffixes);
        request.Options = Options;
        ASSERT_EQ(Session->Start(request), "");
    }

    void Run(std::string_view text, TNames suffixes = {".com"})
    {
        StartRun(text, std::move(suffixes));
        WaitForEnd();
    }

    std::size_t AskedCount()
    {
        const std::lock_guard lock(Script.Lock);
        return Script.Asked.size();
    }

    TNames Asked()
    {
        const std::lock_guard lock(Script.Lock);
        return std::exchange(Script.Asked, {});
    }

    TTempFolder Folder;
    const std::string ScanFile = Folder.File("scan.txt");
    TScript Script;
    std::vector<TStageFactory> Stages; // before the session is made again
    TScanOptions Options;
    TRecorder Events;
    std::unique_ptr<TScanSession> Session = MakeSession();

  private:
    std::mutex FWakeLock;
    std::condition_variable FWake;
    bool FWoken = false;
};

} // namespace
