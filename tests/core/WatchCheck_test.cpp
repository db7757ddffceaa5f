// A watch check: the watched domains asked of their registries whatever the cache holds, beside any
// run and ahead of its queue, filed in no list.
#include "SessionFixture.h"

#include "ResultText.h"
#include "lookupw.h"

#include <thread>

namespace {

// Adds only a builder of watch requests to the scan session fixture.
class WatchCheck : public ScanSession
{
  protected:
    TScanRequest Watch(std::vector<std::pair<std::string, std::string>> domains)
    {
        TScanRequest request;
        request.Command = TScanCommand::Watch;
        request.Domains = std::move(domains);
        // The watch takes the fixture's Options, the same ones a run started by the fixture gets.
        request.Options = Options;
        return request;
    }
};

// known.com is written to the .com cache before the session is made, so only a registry answer
// could give it the "registered" seen among the watched results. The 10 ms Delay keeps the
// 100-name run going, so Busy still holds after the watch ends. The counts at the end show that
// neither watched name reached the run's lists.
TEST_F(WatchCheck, AsksEveryRegistryPastTheCacheBesideARunAndFilesNothing)
{
    TWhoisCache cache(CacheFileFor(Folder.File(""), ".com"));
    cache.Add("known");
    cache.Save();
    Session = MakeSession();
    Script.Free = {"open"};
    Script.Delay = 10ms;
    StartRun(DistinctNames(100));

    ASSERT_EQ(Session->Start(Watch({{"known", ".com"}, {"open", ".net"}})), "");
    // Only one watch check runs at a time; a second is refused with text, not queued.
    EXPECT_EQ(Session->Start(Watch({{"other", ".com"}})), "A watch check is in progress.");
    EXPECT_TRUE(Session->Watching());
    WaitForWatchEnd();
    EXPECT_FALSE(Session->Watching());
    TNames watched;
    for (const TSettled& settled : Events.Watched)
        watched.push_back(settled.Entry.Domain() + " " + VerdictWord(settled.Entry.Kind));
    std::sort(watched.begin(), watched.end());
    EXPECT_EQ(watched, (TNames{"known.com registered", "open.net available"}))
        << "the cached name was asked of its registry";
    EXPECT_TRUE(Session->Busy()) << "the watch check did not wait for the run's queue";
    WaitForEnd();
    EXPECT_EQ(Session->Registered.Count(), 100u) << "the run lost nothing, and has none of the watched";
    EXPECT_EQ(Session->Available.Count(), 0u);
}

// An empty domain list is refused before anything starts. mute is scripted never to answer, slow
// to hang.
TEST_F(WatchCheck, NothingDueIsRefusedAndAStopEndsItWithItsUnansweredNamed)
{
    EXPECT_EQ(Session->Start(Watch({})), "No watched name is due.");
    Script.Hanging = {"slow"};
    Script.Unanswered = {"mute"};
    ASSERT_EQ(Session->Start(Watch({{"mute", ".org"}, {"slow", ".com"}})), "");
    // Waits, for at most 5 s, until both names have been asked, so the Stop finds both in flight
    // rather than still queued.
    for (auto until = std::chrono::steady_clock::now() + 5s; AskedCount() < 2;) {
        ASSERT_LT(std::chrono::steady_clock::now(), until);
        std::this_thread::sleep_for(1ms);
    }
    Session->Stop();
    WaitForWatchEnd();
    ASSERT_EQ(Events.WatchEnds.size(), 1u);
    EXPECT_TRUE(Events.WatchEnds[0].Stopped);
    EXPECT_EQ(Events.WatchEnds[0].NotAnswered, TNames{"mute.org"}) << "the stopped name is no failure";
}

} // namespace
