// The DNS stage against a loopback DNS server: what counts as delegated, what the registry is still
// asked, and that the DNS never makes a name free; through the resolver alone and through a whole
// run of the scan session against a loopback registry.
#include "DnsTestServer.h"
#include "NsResolver.h"
#include "ScanSession.h"
#include "WhoisLookup.h"
#include "WhoisTestServer.h"
#include "Wordings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {
using namespace std::chrono_literals;
using TMode = TDnsTestServer::TMode;

// Asks resolver about each of domains and waits for every reply.
std::map<std::string, bool> AskAll(TNsResolver& resolver, const std::vector<std::string>& domains)
{
    // Keyed by domain, so the loop can tell how many questions have ended; a second reply for the
    // same domain does not raise the count.
    std::map<std::string, bool> replies;
    for (const std::string& domain : domains)
        resolver.Ask(domain, [&replies, domain](TNsAnswer answer, const std::vector<std::string>&) {
            // Only a Delegated answer counts as true; every other answer, failure included, counts
            // as false.
            replies[domain] = answer == TNsAnswer::Delegated;
        });
    // This stop is never raised, so only the 100 ms deadlines end each Wait.
    const TStopSignal stop;
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Ends when every domain has a reply or after 10 s; the caller sees any shortfall as a map
    // smaller than domains.
    while (replies.size() < domains.size() && std::chrono::steady_clock::now() < until)
        resolver.Wait({}, DeadlineIn(100ms), stop);
    return replies;
}

// Only the name with NS records may come out delegated, and only when the records belong to that
// name, are of class IN and can be read.
TEST(DnsFirst, OnlyNsRecordsForTheNameAskedMakeItDelegated)
{
    const struct
    {
        const char* what;
        TMode mode;
        bool inAuthority;
        bool held; // what "held.co.uk", which has NS records, counts as
    } cases[] = {
        {"NS in the answer", TMode::Answer, false, true},
        {"a delegation in the authority section", TMode::Answer, true, true},
        {"a reply cut short over UDP, whole over TCP", TMode::Truncate, false, true},
        {"a huge reply over TCP", TMode::Huge, false, true},
        {"SERVFAIL for everything", TMode::ServFail, false, false},
        {"records for another name", TMode::OtherName, false, false},
        {"records of class CH", TMode::Chaos, false, false},
        {"garbage", TMode::Garbage, false, false},
        {"no reply at all", TMode::Silent, false, false},
    };
    for (const auto& c : cases) {
        // A fresh server for each row, so one row's mode and delegations cannot carry into the
        // next.
        TDnsTestServer dns;
        // With inAuthority set, the NS records go in the reply's authority section instead of its
        // answer section.
        dns.Delegate({"held.co.uk"}, c.inAuthority);
        dns.WithoutNs({"parked.co.uk"});
        dns.SetMode(c.mode);
        // The 300 is the time-out in ms that a later test's message refers to.
        const auto resolver = MakeNsResolver(dns.Address(), 300, 1);
        ASSERT_TRUE(resolver->HasServers());
        const std::map<std::string, bool> replies =
            AskAll(*resolver, {"held.co.uk", "parked.co.uk", "free.co.uk"});
        // Every question must end even under Silent or Garbage; a missing entry means a question
        // never got its callback.
        ASSERT_EQ(replies.size(), 3u) << c.what << ": every question ends";
        EXPECT_EQ(replies.at("held.co.uk"), c.held) << c.what;
        EXPECT_FALSE(replies.at("parked.co.uk")) << c.what << ": NOERROR without NS";
        EXPECT_FALSE(replies.at("free.co.uk")) << c.what << ": NXDOMAIN";
    }
}

TEST(DnsFirst, AStopEndsTheWaitForTheDnsAtOnce)
{
    TDnsTestServer dns;
    dns.SetMode(TMode::Silent);
    // A 5000 ms time-out, far longer than the 300 ms the wait is allowed, so only the stop can end
    // it.
    const auto resolver = MakeNsResolver(dns.Address(), 5000, 3);
    bool replied = false;
    // Shows only whether the callback ran at all.
    resolver->Ask("held.co.uk", [&replied](TNsAnswer, const std::vector<std::string>&) { replied = true; });
    TStopSignal stop;
    // Raises the stop from another thread after 100 ms, while Wait blocks with no deadline.
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(100ms);
        stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    resolver->Wait({}, TDeadline::max(), stop);
    stopper.join();
    // This allows 100 ms before the stop plus up to 200 ms for Wait to notice it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
    // The callback has not run by the time the stopped Wait returns.
    EXPECT_FALSE(replied);
}

// A whole run: the session, the DNS stage and the registry's worker.
class DnsFirstRun : public testing::Test
{
  protected:
    // The folder must exist before the session is made, because the session uses it as its cache
    // folder.
    void SetUp() override
    {
        std::filesystem::create_directories(Folder);
        MakeSession(Dns.Address());
    }
    // The session, its DNS asked at dns.
    void MakeSession(const std::string& dns)
    {
        // The old session is destroyed first, so it has ended before a new one over the same
        // folder and registry is made.
        Session.reset();
        TSessionSetup setup = RegistrySetup();
        // One stage, which asks the given DNS; the parking list maps one name-server domain to a
        // label, and that label appears in the parked Detail text.
        setup.Stages = {DnsStage(
            [dns] { return MakeNsResolver(dns, 300, 1); },
            std::make_shared<const TParkingServices>(TParkingServices::Parse("sedoparking.com Sedo\n")))};
        // The delegation check has its own resolver on the same server; the dispute test relies on
        // it when the DNS stage is off.
        setup.DelegationCheck = DelegationCheck([dns] { return MakeNsResolver(dns, 300, 1); });
        // The session calls this when events are ready to drain; the flag is set under the lock so
        // WaitForEnd cannot miss a wake that comes before it starts waiting.
        setup.Wake = [this] {
            const std::lock_guard lock(FLock);
            FWoken = true;
            FWake.notify_one();
        };
        Session = std::make_unique<TScanSession>(std::move(setup));
    }
    // The loopback registry for .co.uk, without a resolver.
    TSessionSetup RegistrySetup()
    {
        TWhoisServerTable table;
        TWhoisServer& registry = table[".co.uk"];
        // Both suffixes point at the one loopback registry.
        registry.Host = "127.0.0.1";
        registry.Port = Registry.Port();
        // No spacing between questions and a 300 ms wait for answers keep each run short.
        registry.SpacingMs = 0;
        registry.Wording = FindWording(GenericWording);
        registry.AnswerWaitMs = 300;
        // .uk gets a copy of the same entry, for the runs over two suffixes.
        table[".uk"] = registry;
        TSessionSetup setup;
        setup.Registries = std::make_shared<const TWhoisServerTable>(std::move(table));
        // The session makes each lookup itself through this factory.
        setup.MakeLookup = [] { return std::make_unique<TWhoisLookup>(); };
        setup.CacheFolder = Folder;
        return setup;
    }
    void TearDown() override
    {
        // The session goes before the folder, so nothing of it still uses the folder when it is
        // removed.
        Session.reset();
        std::filesystem::remove_all(Folder);
    }

    // Keeps status lines and run ends so tests can count them; settled names are read from the
    // session's lists instead.
    class TEnds : public TScanEvents
    {
      public:
        void NameSettled(const TSettled&) override {}
        void Status(const std::string& text) override { Statuses.push_back(text); }
        void Finished(const TFinished& finished) override { Ends.push_back(finished); }
        std::vector<std::string> Statuses;
        std::vector<TFinished> Ends;
    };

    // Starts a run over text and, unless stopAfter is given, drains until it ends.
    void Start(const std::string& text, bool dnsFirst = true, std::vector<std::string> suffixes = {".co.uk"})
    {
        // The temporary stream is flushed and closed at the end of this statement, before the run
        // reads the file.
        std::ofstream(Folder / "scan.txt") << text;
        TScanRequest request;
        // One file source; the suffixes default to .co.uk alone.
        request.Sources = {{TSourceKind::File, (Folder / "scan.txt").string()}};
        request.Suffixes = std::move(suffixes);
        request.Options.DnsFirst = dnsFirst;
        // Start returns an empty string when the run began; any other text fails the test here.
        ASSERT_EQ(Session->Start(request), "");
    }
    void WaitForEnd()
    {
        // Counts the ends first, so an earlier run's end is not taken for this one's.
        const std::size_t ends = Events.Ends.size();
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (Events.Ends.size() == ends) {
            std::unique_lock lock(FLock);
            // Fails after 20 s in all; the predicate also catches a wake that came before the wait
            // began.
            ASSERT_TRUE(FWake.wait_until(lock, until, [this] { return FWoken; }));
            // Cleared before draining, so a wake raised during Drain leads to one more pass.
            FWoken = false;
            // Drain runs without the lock, because the session's Wake takes that same lock.
            lock.unlock();
            Session->Drain(Events);
        }
    }
    std::vector<std::string> Sources(const TResultList& list)
    {
        std::vector<std::string> sources;
        for (const TResultEntry& entry : list.Entries())
            sources.push_back(entry.Domain() + " " + entry.Source);
        return sources;
    }

    // The process id keeps test processes that run at the same time from sharing a cache folder.
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("sollentra-dns-" + std::to_string(::getpid()));
    TDnsTestServer Dns;
    // The registry gives every name a free answer that names it, so any name it is asked ends
    // Available.
    TWhoisTestServer Registry{{TWhoisTestServer::Answer("No match for \"{DOMAIN}\".\r\n")}};
    TEnds Events;
    // Declared after Dns and Registry, so it is destroyed before them even without TearDown.
    std::unique_ptr<TScanSession> Session;

  private:
    std::mutex FLock;
    std::condition_variable FWake;
    // Set by Wake and cleared by WaitForEnd, always under FLock.
    bool FWoken = false;
};

TEST_F(DnsFirstRun, DelegatedNamesAreTakenWithoutTheRegistryAndTheRestAreAskedInOrder)
{
    Dns.Delegate({"alpha.co.uk", "gamma.co.uk"});
    Dns.WithoutNs({"bravo.co.uk"});
    // alpha and gamma are delegated, bravo gets NOERROR without NS, and delta gets NXDOMAIN.
    Start("alpha bravo gamma delta\n");
    WaitForEnd();
    // Only the two undelegated names reach the registry, in the order of the text.
    EXPECT_EQ(Registry.Received(), (std::vector<std::string>{"bravo.co.uk\r\n", "delta.co.uk\r\n"}));
    EXPECT_EQ(Sources(Session->Registered), (std::vector<std::string>{"alpha.co.uk DNS", "gamma.co.uk DNS"}));
    EXPECT_EQ(Sources(Session->Available),
              (std::vector<std::string>{"bravo.co.uk 127.0.0.1", "delta.co.uk 127.0.0.1"}))
        << "a name without NS records is the registry's to decide";
    EXPECT_EQ(Session->Available[0].Seen, "the DNS names no name servers") << "what the DNS saw is kept";
    EXPECT_TRUE(Session->IsCached("alpha", ".co.uk")) << "cached as any taken name";

    // In the second run the DNS stage is off, so only the cache can keep alpha and gamma from
    // reaching the registry.
    Start("alpha gamma\n", false);
    WaitForEnd();
    EXPECT_EQ(Registry.Received().size(), 2u) << "the cache settles them now";
}

TEST_F(DnsFirstRun, ARegistrysFreeForADelegatedNameIsDisputedWhateverTheRunAskedFirst)
{
    Dns.Delegate({"alpha.co.uk"});
    // With DnsFirst off, the registry is asked both names and answers free for each.
    Start("alpha bravo\n", false);
    WaitForEnd();
    EXPECT_EQ(Registry.Received().size(), 2u) << "without the DNS first, the registry is asked first";
    // The free answer for alpha clashes with its delegation and becomes the one dispute; bravo is
    // not delegated and stays free.
    ASSERT_EQ(Session->NotAnswered.Count(), 1u);
    EXPECT_EQ(Session->NotAnswered[0].Domain(), "alpha.co.uk");
    EXPECT_EQ(Session->NotAnswered[0].Reason, TNoAnswer::Disputed);
    EXPECT_EQ(Sources(Session->Available), (std::vector<std::string>{"bravo.co.uk 127.0.0.1"}));
    EXPECT_FALSE(Session->IsCached("alpha", ".co.uk")) << "a dispute is no verdict";

    // With the DNS first, what it said before the registry stands: no name is asked of it twice.
    const std::size_t asked = Dns.Asked().size();
    Start("charlie delta\n");
    WaitForEnd();
    // charlie and delta add one question each; a second check after the registry's free answer
    // would make it four.
    EXPECT_EQ(Dns.Asked().size(), asked + 2);
    EXPECT_EQ(Session->Available.Count(), 2u);
}

TEST_F(DnsFirstRun, ATakenNameParkedOrOfferedForSaleSaysSo)
{
    // Park delegates bravo too, with name servers under the parking domain.
    Dns.Delegate({"alpha.co.uk", "charlie.co.uk", "delta.co.uk"});
    Dns.Park({"bravo.co.uk"});
    // charlie gets a for-sale TXT record; delta gets a TXT record of another kind.
    Dns.ForSale({{"charlie.co.uk", "v=FORSALE1;fcod=XX-NGYyYjEyZWY"}, {"delta.co.uk", "v=spf1 -all"}});
    // echo is NXDOMAIN, so the registry answers it and it is the one name not registered.
    Start("alpha bravo charlie delta echo\n");
    WaitForEnd();
    // The taken names come in the order of the text: alpha, bravo, charlie, delta.
    ASSERT_EQ(Session->Registered.Count(), 4u);
    EXPECT_EQ(Session->Registered[0].Signals, TSignals());
    // The Detail names ns1, the first of the records the server makes for a parked name.
    EXPECT_EQ(Session->Registered[1].Signals.Kind, TSignal::Parked);
    EXPECT_EQ(Session->Registered[1].Signals.Detail, "its name server ns1.sedoparking.com is Sedo's");
    EXPECT_EQ(Session->Registered[2].Signals.Kind, TSignal::ForSale);
    EXPECT_EQ(Session->Registered[2].Signals.Detail, "v=FORSALE1;fcod=XX-NGYyYjEyZWY");
    EXPECT_EQ(Session->Registered[3].Signals, TSignals()) << "a TXT record of another kind says nothing";
    // The "_for-sale" record is asked for the taken names alone.
    const std::vector<std::string> asked = Dns.Asked();
    // Four questions for the four taken names; echo is free and gets none.
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const std::string& name) { return name.starts_with("_for-sale."); }),
              4);
}

TEST_F(DnsFirstRun, ADnsThatFailsHoldsNothingBackAndDecidesNothing)
{
    // Each failing mode in turn, all in one session.
    for (const TMode mode : {TMode::Silent, TMode::ServFail, TMode::Garbage, TMode::OtherName}) {
        // New scripts for each pass, and each pass expects exactly its own two questions.
        Registry.SetScripts({TWhoisTestServer::Answer("No match for \"{DOMAIN}\".\r\n")});
        // The name is delegated, so a DNS that worked would make it Registered; the mode's number
        // keeps passes from sharing a name.
        Dns.Delegate({"echo" + std::to_string(int(mode)) + ".co.uk"});
        Dns.SetMode(mode);
        Start("echo" + std::to_string(int(mode)) + " foxtrot\n");
        WaitForEnd();
        EXPECT_EQ(Registry.Received().size(), 2u) << int(mode) << ": every name goes to the registry";
        EXPECT_EQ(Session->Registered.Count(), 0u) << int(mode);
        EXPECT_EQ(Session->Available.Count(), 2u) << int(mode);
        // Only the Silent pass checks the text the Available entry keeps about what the DNS saw.
        if (mode == TMode::Silent) {
            EXPECT_EQ(Session->Available[0].Seen, "the DNS did not answer");
        }
    }
}

// Names went to the registries in order, so one lame name first held every later one back.
TEST_F(DnsFirstRun, ALameNameHoldsNoLaterNameBack)
{
    // Only alpha goes unanswered; the server still answers the other names.
    Dns.Lame({"alpha.co.uk"});
    Start("alpha bravo charlie delta\n");
    WaitForEnd();
    // alpha reaches the registry last, after its DNS question times out, while the three later
    // names go ahead of it.
    EXPECT_EQ(Registry.Received(), (std::vector<std::string>{"bravo.co.uk\r\n", "charlie.co.uk\r\n",
                                                             "delta.co.uk\r\n", "alpha.co.uk\r\n"}));
}

// A resolver that never answers more than doubled a run, and nothing noticed.
TEST_F(DnsFirstRun, AResolverThatNeverAnswersIsGivenUpOnceAndSaidOnce)
{
    // No question gets a reply.
    Dns.SetMode(TMode::Silent);
    std::string words;
    // 2 * Window distinct names built from i % 26 and i / 26, e.g. i = 27 gives "namebb".
    for (std::size_t i = 0; i < 2 * TDnsStage::Window; ++i)
        words += "name" + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26)) + " ";
    const auto start = std::chrono::steady_clock::now();
    Start(words + "\n");
    WaitForEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "one time-out of 300 ms, not two";
    // Every name still reaches the registry.
    EXPECT_EQ(Registry.Received().size(), std::size_t(2 * TDnsStage::Window));
    // The status line about the silent DNS appears once, not once per name.
    EXPECT_EQ(std::count_if(
                  Events.Statuses.begin(), Events.Statuses.end(),
                  [](const std::string& text) { return text.find("has not answered") != std::string::npos; }),
              1);
    // Once the window and SilentLimit more questions go unanswered, the remaining names are not
    // put to the DNS.
    EXPECT_LE(Dns.Asked().size(), TDnsStage::Window + TDnsStage::SilentLimit) << "the rest is not asked";
}

// With two suffixes, a DNS that never answered or refused every question held a run at 192 of 200
// names until Ctrl+C.
TEST_F(DnsFirstRun, ARunOfSeveralSuffixesEndsWhateverTheDnsDoes)
{
    std::string words;
    // 100 distinct words; with two suffixes that makes 200 names, and the registry answers each of
    // them free.
    for (int i = 0; i < 100; ++i)
        words += "word" + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26)) + "\n";
    // Each failing mode in turn; all 200 names must still end Available.
    for (const TMode mode : {TMode::Silent, TMode::ServFail, TMode::Garbage}) {
        Dns.SetMode(mode);
        Start(words, true, {".co.uk", ".uk"});
        WaitForEnd();
        EXPECT_EQ(Session->Available.Count(), 200u) << int(mode);
    }
    // Nothing listens where the resolver is: every question is refused at once.
    std::string gone = std::make_unique<TDnsTestServer>()->Address();
    // The server on the first line is made and destroyed within that statement, so only its
    // address is left and nothing listens there; the new session's stage and check both ask that
    // address.
    MakeSession(gone);
    Start(words, true, {".co.uk", ".uk"});
    WaitForEnd();
    EXPECT_EQ(Session->Available.Count(), 200u) << "refused";
}

TEST_F(DnsFirstRun, AStopWhileDnsQuestionsAreOutEndsTheRunAtOnce)
{
    Dns.SetMode(TMode::Silent);
    Start("one two three four five six\n");
    // Gives the stage time to send its questions before the stop.
    std::this_thread::sleep_for(100ms);
    const auto stopped = std::chrono::steady_clock::now();
    Session->Stop();
    WaitForEnd();
    // The run ends within 200 ms of the stop, not after the 300 ms time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 200ms);
    EXPECT_TRUE(Events.Ends.back().Stopped);
    // No name was let through to the registry while its DNS question was still out.
    EXPECT_TRUE(Registry.Received().empty());
}

TEST_F(DnsFirstRun, AResolverWithoutServersSwitchesTheStageOffWithOneStatusLine)
{
    // Replaces the fixture's session with one that differs only in its stage.
    Session.reset();
    TSessionSetup setup = RegistrySetup();
    // An empty list of servers stands for a resolv.conf without any.
    setup.Stages = {DnsStage([] { return MakeNsResolver(",", 300, 1); })};
    setup.Wake = [] {}; // drained by polling below
    Session = std::make_unique<TScanSession>(std::move(setup));
    Start("alpha\n");
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Polls every 10 ms for up to 10 s, since Wake signals nothing here.
    while (Events.Ends.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        Session->Drain(Events);
    }
    ASSERT_EQ(Events.Ends.size(), 1u);
    // Exactly one status line, and the name still goes to its registry.
    EXPECT_EQ(Events.Statuses, std::vector<std::string>{
                                   "The DNS has no servers to ask here: every name goes to its registry."});
    EXPECT_EQ(Registry.Received(), std::vector<std::string>{"alpha.co.uk\r\n"});
}

} // namespace
