// A new stage is one class and one entry in the session's list: the name it settles is filed with
// its evidence and never reaches the registry, and every other name goes on as before.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "ScanSession.h"
#include "SettlingStage.h"
#include "TempFolder.h"

namespace {
using namespace std::chrono_literals;

// Says "available" to every name, and keeps the names asked.
class TFreeLookup : public TNameLookup
{
  public:
    // Every lookup the session makes records into the test's one set, guarded by the test's mutex.
    // The Wake callback uses the same mutex.
    explicit TFreeLookup(std::set<std::string>& asked, std::mutex& lock) : FAsked(asked), FLock(lock) {}
    TCheckResult Check(std::string_view name, std::string_view suffix, const TWhoisServer&,
                       const TStopSignal&) override
    {
        const std::lock_guard hold(FLock);
        FAsked.insert(std::string(name) + std::string(suffix));
        TCheckResult result;
        // Every name asked is answered as available and recognised, with source whois.example.
        result.Verdict.Kind = TVerdictKind::Available;
        result.Verdict.Recognised = true;
        result.Source = "whois.example";
        return result;
    }
    TDetails MoreInfo(std::string_view, const TWhoisServer&, const TStopSignal&) override { return {}; }

  private:
    std::set<std::string>& FAsked;
    std::mutex& FLock;
};

// Collects each settled name and notes when the run reports it has finished.
class TEnds : public TScanEvents
{
  public:
    std::vector<TSettled> Settled;
    bool Ended = false;
    void NameSettled(const TSettled& settled) override { Settled.push_back(settled); }
    void Finished(const TFinished&) override { Ended = true; }
};
} // namespace

TEST(CheckStage, ANameAStageSettlesIsFiledWithItsEvidenceAndNeverAsked)
{
    TTempFolder folder;
    std::set<std::string> asked;
    std::mutex lock;
    std::condition_variable woken;
    bool wake = false;
    TSessionSetup setup;
    TWhoisServerTable table;
    // Gives .com a WHOIS host, so names under it can be passed to the lookup.
    table[".com"].Host = "whois.example";
    setup.Registries = std::make_shared<const TWhoisServerTable>(std::move(table));
    setup.MakeLookup = [&] { return std::make_unique<TFreeLookup>(asked, lock); };
    // File("") resolves to the temporary folder itself, used as the cache folder.
    setup.CacheFolder = folder.File("");
    // The only stage settles "bravo", so that name must never reach the lookup.
    setup.Stages = {TSettlingStage::Factory("bravo")};
    // The session calls Wake when events are waiting. The flag is set under the lock, so the wait
    // below cannot miss a wake that happens before it starts waiting.
    setup.Wake = [&] {
        const std::lock_guard hold(lock);
        wake = true;
        woken.notify_one();
    };
    TScanSession session(std::move(setup));
    WriteFile(folder.File("scan.txt"), "alpha bravo charlie\n");
    TScanRequest request;
    request.Sources = {{TSourceKind::File, folder.File("scan.txt")}};
    request.Suffixes = {".com"};
    ASSERT_EQ(session.Start(request), "");
    TEnds events;
    // Each pass waits up to 10 s for a wake, clears the flag and unlocks before Drain. Staying
    // locked would block Wake and the lookups, which take the same mutex. The loop ends once Drain
    // delivers Finished.
    while (!events.Ended) {
        std::unique_lock hold(lock);
        ASSERT_TRUE(woken.wait_for(hold, 10s, [&] { return wake; })) << "the run never ended";
        wake = false;
        hold.unlock();
        session.Drain(events);
    }

    // Only the two names the stage did not settle reached the lookup.
    EXPECT_EQ(asked, (std::set<std::string>{"alpha.com", "charlie.com"}));
    ASSERT_EQ(session.Registered.Count(), 1u);
    EXPECT_EQ(session.Registered[0].Domain(), "bravo.com");
    // The settled name is filed as registered, with the stage's own source as its evidence.
    EXPECT_EQ(session.Registered[0].Source, TSettlingStage::Source);
    EXPECT_EQ(session.Available.Count(), 2u);
    EXPECT_TRUE(session.IsCached("bravo", ".com")) << "a registered name joins the cache as any other";
}
