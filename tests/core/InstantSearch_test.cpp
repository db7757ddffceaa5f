// An instant text: the typed name under every suffix given, beside any run and ahead of its queue,
// filed in no list, each registry asked only once the typing pauses and only for the text that
// stands.
#include "SessionFixture.h"

#include "ResultText.h"
#include "SettlingStage.h"

namespace {

class InstantSearch : public ScanSession
{
  protected:
    void Type(const std::string& text, TNames suffixes = {".com", ".net", ".org"})
    {
        TScanRequest request;
        request.Command = TScanCommand::Instant;
        request.Typed = text;
        request.Suffixes = std::move(suffixes);
        request.Options = Options;
        ASSERT_EQ(Session->Start(request), "");
    }
    // Each cell as "domain verdict source".
    TNames Cells()
    {
        TNames cells;
        for (const TSettled& cell : std::exchange(Events.Cells, {}))
            cells.push_back(cell.Entry.Domain() + " " + VerdictWord(cell.Entry.Kind) + " " +
                            cell.Entry.Source);
        std::sort(cells.begin(), cells.end());
        return cells;
    }
};

TEST_F(InstantSearch, EveryCellSettlesInNoListAndATextTypedAgainAsksNothing)
{
    Script.Free = {"alpha"};
    Type("alpha");
    WaitForInstantEnd();
    EXPECT_EQ(Cells(), (TNames{"alpha.com available whois.com", "alpha.net available whois.net",
                               "alpha.org available whois.org"}));
    EXPECT_EQ(Asked().size(), 3u);
    EXPECT_EQ(Session->Available.Count() + Session->Registered.Count(), 0u) << "in no list";

    Type("ALPHA");
    WaitForInstantEnd();
    EXPECT_EQ(Cells().size(), 3u);
    EXPECT_TRUE(Asked().empty()) << "the registries' answers stand for the session";
    EXPECT_EQ(Events.InstantEnds.size(), 2u);
}

// The window makes the favourites' caches and workers ready as it comes up, while a name may
// already be typed.
TEST_F(InstantSearch, ATextTypedWhileTheSuffixesAreMadeReadySettlesAsEver)
{
    Script.Free = {"alpha"};
    Session->Prepare({".com", ".net", ".org", ".zzz"});
    Type("alpha");
    Session->Prepare({".com"}); // once
    WaitForInstantEnd();
    EXPECT_EQ(Cells().size(), 3u);
    EXPECT_EQ(Asked().size(), 3u);
}

TEST_F(InstantSearch, ACellAStageSettlesIsNeverPutToItsRegistry)
{
    Stages = {TSettlingStage::Factory("bravo")};
    Session = MakeSession();
    Type("bravo", {".com"});
    WaitForInstantEnd();
    EXPECT_EQ(Cells(), TNames{std::string("bravo.com registered ") + TSettlingStage::Source});
    EXPECT_TRUE(Asked().empty());
}

TEST_F(InstantSearch, ANewerTextCancelsWhatTheTextBeforeHadNotAsked)
{
    Type("alpha");
    Type("alphab");
    Type("alphabet");
    WaitForInstantEnd();
    EXPECT_EQ(Asked().size(), 3u) << "the replaced texts asked nothing";
    const TNames cells = Cells();
    EXPECT_EQ(cells, (TNames{"alphabet.com registered whois.com", "alphabet.net registered whois.net",
                             "alphabet.org registered whois.org"}));
    EXPECT_EQ(Events.InstantEnds.size(), 1u) << "only the text that stands is told of";
}

TEST_F(InstantSearch, ATextGoesBesideARunAndAheadOfItsQueue)
{
    Script.Delay = 10ms;
    StartRun(DistinctNames(100));
    Type("zulu", {".com"});
    WaitForInstantEnd();
    EXPECT_TRUE(Session->Busy()) << "the run goes on";
    EXPECT_LT(Events.Settled.size(), 100u) << "the instant text did not wait for the run's queue";
    EXPECT_EQ(Cells(), TNames{"zulu.com registered whois.com"});
    WaitForEnd();
    EXPECT_EQ(Events.Settled.size(), 100u) << "the run lost nothing";
    EXPECT_EQ(Session->Registered.Count(), 100u);
}

} // namespace

namespace {
// The strip switches were applied to typed names: "garden24" showed and asked garden.com.
TEST_F(InstantSearch, ATypedNameIsAskedAsTypedWhateverTheStripSwitches)
{
    Options.StripNumbers = true;
    Options.StripHashes = true;
    Type("my-garden24", {".com"});
    WaitForInstantEnd();
    EXPECT_EQ(Asked(), TNames{"my-garden24.com"});

    TScanRequest quick;
    quick.Command = TScanCommand::QuickSearch;
    quick.Typed = "garden24";
    quick.Suffixes = {".com"};
    quick.Options = Options;
    ASSERT_EQ(Session->Start(quick), "");
    WaitForEnd();
    EXPECT_EQ(Asked(), TNames{"garden24.com"});

    TScanRequest dotted = quick;
    dotted.Command = TScanCommand::Instant;
    dotted.Typed = "alpha.com";
    EXPECT_NE(Session->Start(dotted).find("without its suffix"), std::string::npos);
    dotted.Command = TScanCommand::QuickSearch;
    EXPECT_NE(Session->Start(dotted).find("without its suffix"), std::string::npos);
}

// Typing "garden" slowly asked g, ga, gar at every registry. A text shorter than Min Chars is
// answered by the cache and the DNS alone.
TEST_F(InstantSearch, ATextShorterThanMinCharsAsksNoRegistry)
{
    Options.MinChars = 4;
    Type("gar", {".com", ".net"});
    WaitForInstantEnd();
    EXPECT_TRUE(Asked().empty());
    ASSERT_EQ(Events.Cells.size(), 2u);
    EXPECT_EQ(Events.Cells[0].Entry.Kind, TVerdictKind::NotAnswered);
    EXPECT_EQ(Events.Cells[0].Entry.Reason, TNoAnswer::NotAsked);
    Events.Cells.clear();

    Stages = {TSettlingStage::Factory("ga")};
    Session = MakeSession();
    Type("ga", {".com"});
    WaitForInstantEnd();
    ASSERT_EQ(Events.Cells.size(), 1u);
    EXPECT_EQ(Events.Cells[0].Entry.Kind, TVerdictKind::Registered) << "what the DNS settles stands";

    Type("garden", {".com"});
    WaitForInstantEnd();
    EXPECT_EQ(Asked(), TNames{"garden.com"});
}
} // namespace
