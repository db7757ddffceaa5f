// The scan session driven without any window: which words are asked and where each domain is
// filed, one question per domain, the cache short-cut, several suffixes at once, stopping, the quick
// search, the "WhoIS" command, checking again, and the failures that end a command.
#include "ScanSession.h"

#include "QuickSearch.h"
#include "TempFolder.h"
#include "Wait.h"
#include "lookupw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "SessionFixture.h"

namespace {

// Uses the fixture's default Options. Traced: a tab inside a word joins it ("tab\tbed" gives
// "tabbed"); three letters ("abc", "cat") are too short and eleven ("abcdefghijk") too long;
// "12345" is not asked; hyphens and "!" are removed ("ab-cd-ef" gives "abcdef").
TEST_F(ScanSession, AsksEveryWordThatSurvivesCleaningAndTheLimits)
{
    const struct
    {
        const char* Text;
        TNames Asked;
    } cases[] = {
        {"alpha  bravo\r\n", {"alpha.com", "bravo.com"}}, // two blanks in a row lose nothing
        {" charliez deltaz\n", {"charliez.com", "deltaz.com"}},
        {"tab\tbed echo\t \n", {"tabbed.com", "echo.com"}},
        {"golf \n", {"golf.com"}},
        {"cat's dogs's\n", {"dogs.com"}}, // "'s" goes, then "cat" is too short
        {"abcdefghijk abcdefghij abcd abc\n", {"abcdefghij.com", "abcd.com"}},
        {"12345 ab-cd-ef x!y!z!w\n", {"abcdef.com", "xyzw.com"}},
        {"last line without end", {"last.com", "line.com", "without.com"}},
    };
    // Asked() empties the script's record, so each case compares only its own questions.
    for (const auto& c : cases) {
        Run(c.Text);
        EXPECT_EQ(Asked(), c.Asked) << c.Text;
    }
}

TEST_F(ScanSession, FilesEachDomainOnceAskingItOnce)
{
    // Both spellings are free in the script, so the verdict does not depend on which one is asked;
    // only the first, "free", is.
    Script.Free = {"free", "Free"};
    Run("taken free\nTAKEN Free\nfree\n");

    // Registries ration their answers: a repeat, in any letter case, is never asked again.
    EXPECT_EQ(Asked(), (TNames{"taken.com", "free.com"}));
    EXPECT_EQ(Domains(Session->Registered), TNames{"taken.com"});
    EXPECT_EQ(Domains(Session->Available), TNames{"free.com"});
    ASSERT_EQ(Events.Ends.size(), 1u);
    EXPECT_EQ(Events.Ends[0].Registered, 1u);
    EXPECT_EQ(Events.Ends[0].Available, 1u);
    EXPECT_FALSE(Events.Ends[0].Stopped);
    // Progress counts lines of the source; the last report is 3 after the three lines.
    EXPECT_EQ(Events.Progresses.back(), 3u) << "every line done";
    const TResultEntry taken = Session->Registered[0];
    EXPECT_EQ(taken.Source, "whois.com");
    EXPECT_GT(taken.Time, 0);
    // Only the two first occurrences settle, so the last settled name is free.com with its
    // scripted answer.
    EXPECT_EQ(Events.Settled.back().Answer, "free free.com");
}

TEST_F(ScanSession, TheCacheSettlesKnownNamesAndLearnsOnlyRecognisedOnes)
{
    // A .com cache file holding "known" is saved before the session is made again, so the new
    // session reads it.
    TWhoisCache cache(CacheFileFor(Folder.File(""), ".com"));
    cache.Add("known");
    cache.Load();
    cache.Save();
    Session = MakeSession();
    Script.Unrecognised = {"guessed"};
    Script.Free = {"open"};
    // "Known" in capitals still matches the cached "known" and is filed as written, "Known.com",
    // without a question.
    Run("Known fresh guessed open\n");
    EXPECT_EQ(Asked(), (TNames{"fresh.com", "guessed.com", "open.com"}));
    // "guessed" is taken but in an unrecognised wording; it is still listed as registered.
    EXPECT_EQ(Domains(Session->Registered), (TNames{"Known.com", "fresh.com", "guessed.com"}));
    EXPECT_FALSE(Events.Settled[0].Asked) << "the cache's name comes without an answer to show";
    EXPECT_EQ(Events.Settled[0].Entry.Source, "cache");

    Session.reset(); // writes the caches
    TWhoisCache written(CacheFileFor(Folder.File(""), ".com"));
    written.Load();
    EXPECT_TRUE(written.Contains("fresh"));
    EXPECT_FALSE(written.Contains("guessed")) << "a taken that rests on no known wording is not cached";
    EXPECT_FALSE(written.Contains("open"));

    Session = MakeSession();
    // Run copies Options into the request, so this reaches the next run.
    Options.NeverTwice = false;
    Run("known\n");
    EXPECT_EQ(Asked(), TNames{"known.com"}) << "without \"Never check domain twice\" the registry is asked";
}

TEST_F(ScanSession, EveryNameIsCheckedUnderEverySuffixAndEachRegistryAtOnce)
{
    Script.Delay = 30ms;
    Script.Free = {"beta"};
    // 3 names under 4 suffixes make 12 verdicts; .co.uk and .me.uk share the fixture's one
    // registry, whois.nic.uk.
    Run("alpha beta\ngamma\n", {".com", ".net", ".co.uk", ".me.uk"});
    EXPECT_EQ(Session->Registered.Count() + Session->Available.Count(), 12u);
    // One registry asks one name after another, in the source's order; registries ask side by side.
    EXPECT_EQ(Script.AskedOf["whois.com"], (TNames{"alpha.com", "beta.com", "gamma.com"}));
    // Each name is asked under its suffixes in the request's order before the next name.
    EXPECT_EQ(Script.AskedOf["whois.nic.uk"], (TNames{"alpha.co.uk", "alpha.me.uk", "beta.co.uk",
                                                      "beta.me.uk", "gamma.co.uk", "gamma.me.uk"}));
    for (const auto& [registry, most] : Script.MostInFlight)
        EXPECT_EQ(most, 1) << registry;
    // The 30 ms delay keeps each question in flight long enough for registries to overlap.
    EXPECT_GE(Script.MostTotalInFlight, 2) << "the registries were asked at the same time";
    TNames comFiled;
    for (const TSettled& settled : Events.Settled)
        if (settled.Entry.Suffix == ".com")
            comFiled.push_back(settled.Entry.Name);
    EXPECT_EQ(comFiled, (TNames{"alpha", "beta", "gamma"})) << "filed per suffix in the source's order";
    // The scripted lookup reports a status whenever it has a delay.
    EXPECT_FALSE(Events.Statuses.empty()) << "the registries' waits are told";
}

TEST_F(ScanSession, AStopEndsTheQuestionsInFlightAtOnceAndFilesThemNowhere)
{
    // "hangs" is never answered until a stop, so each registry is stuck on it after "first".
    Script.Hanging = {"hangs"};
    WriteFile(ScanFile, "first hangs third\nfourth\n");
    TScanRequest request;
    request.Sources = {{TSourceKind::File, ScanFile}};
    request.Suffixes = {".com", ".net"};
    ASSERT_EQ(Session->Start(request), "");
    // Four questions: first and hangs under .com and .net; "third" cannot be asked while each
    // registry waits on "hangs".
    while (AskedCount() < 4)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    const auto stopped = std::chrono::steady_clock::now();
    Session->Stop();
    WaitForEnd();
    // The stop must cut the hanging questions off, not wait for them.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 100ms);
    EXPECT_TRUE(Events.Ends.back().Stopped);
    // The two registries answer in either order.
    TNames registered = Domains(Session->Registered);
    std::sort(registered.begin(), registered.end());
    // Only first settled; the two cut-off questions are in no list.
    EXPECT_EQ(registered, (TNames{"first.com", "first.net"}));
    EXPECT_TRUE(Session->NotAnswered.Count() == 0) << "a name cut short is not \"not answered\" either";
    EXPECT_FALSE(Session->Busy());

    // The same session runs again; the new run asks hangs.com afresh.
    Script.Hanging.clear();
    Run("first hangs\n");
    EXPECT_EQ(Domains(Session->Registered), (TNames{"first.com", "hangs.com"})) << "a new run starts again";
}

TEST_F(ScanSession, AnOwnerThatDoesNotDrainHoldsTheWorkersBackAndLosesNothing)
{
    // Far more names than may wait for the owner, all answered at once.
    constexpr std::size_t Count = 3 * TScanSession::MaxUndelivered;
    WriteFile(ScanFile, DistinctNames(Count));
    TScanRequest request;
    request.Sources = {{TSourceKind::File, ScanFile}};
    request.Suffixes = {".com"};
    request.Options.UseCache = false;
    ASSERT_EQ(Session->Start(request), "");
    std::this_thread::sleep_for(300ms);
    // Nothing drains for 300 ms, so the workers stop asking near the bound, one question past it
    // at most.
    EXPECT_LE(AskedCount(), TScanSession::MaxUndelivered + 1) << "the events are bounded while nobody drains";
    // WaitForEnd drains, which lets the held-back workers go on; 60 s for 3 × MaxUndelivered
    // names.
    WaitForEnd(60s);
    EXPECT_EQ(Session->Registered.Count(), Count) << "held back, not dropped";

    // A window closed while its run is held back ends at once.
    ASSERT_EQ(Session->Start(request), "");
    std::this_thread::sleep_for(100ms);
    // The fixture's destructor resets the session too; this reset happens while the new run is
    // held back, and the test would hang here if it waited.
    Session.reset();
}

// A registry that answers nothing must not hold back one that answers: the feeder used to wait for
// room in the slow one's full queue, and the healthy one sat idle after 4,096 names.
TEST_F(ScanSession, ARegistryThatAnswersNothingHoldsNoOtherBack)
{
    constexpr std::size_t Count = 3 * TRegistryWorker::MaxQueued;
    WriteFile(ScanFile, DistinctNames(Count));
    // whois.net holds its first question until the stop and answers nothing.
    Script.HangingRegistries = {"whois.net"};
    TScanRequest request;
    request.Sources = {{TSourceKind::File, ScanFile}};
    // .net comes first, so the feeder meets the hanging registry first for each name.
    request.Suffixes = {".net", ".com"};
    request.Options.UseCache = false;
    ASSERT_EQ(Session->Start(request), "");
    const auto until = std::chrono::steady_clock::now() + 20s;
    // Drains by hand with a 20 s limit, since the run cannot end while whois.net hangs.
    while (Session->Registered.Count() < Count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        Session->Drain(Events);
    }
    EXPECT_EQ(Session->Registered.Count(), Count) << "every .com name settled";
    {
        // The workers still write the script, so it is read under its lock.
        const std::lock_guard lock(Script.Lock);
        EXPECT_EQ(Script.AskedOf["whois.net"].size(), 1u) << "the slow one still has its first";
    }
    // The stop releases the hanging question, so the run can end.
    Session->Stop();
    WaitForEnd();
    EXPECT_TRUE(Events.Ends.back().Stopped);
}

TEST_F(ScanSession, CommandsThatCannotStartSayWhyAndChangeNothing)
{
    Run("kept\n");
    TScanRequest noSource;
    noSource.Suffixes = {".com"};
    EXPECT_EQ(Session->Start(noSource), "You must load text file or web page first.");
    TScanRequest quick;
    quick.Command = TScanCommand::QuickSearch;
    quick.Suffixes = {".com"};
    const struct
    {
        const char* typed;
        const char* says;
    } refused[] = {
        {"", "Domain name cannot be blank."},
        {"  ", "Domain name cannot be blank."},
        {"!!!", "!!! cannot be asked as typed: a name holds letters, digits and hyphens only."},
        {"--", "-- is no valid name"},
    };
    for (const auto& c : refused) {
        quick.Typed = c.typed;
        // rfind at 0 tests that the message starts with the expected words; more may follow.
        EXPECT_EQ(Session->Start(quick).rfind(c.says, 0), 0u) << c.typed;
    }
    // The refused commands left the earlier run's list as it was and started nothing.
    EXPECT_EQ(Domains(Session->Registered), TNames{"kept.com"});
    EXPECT_FALSE(Session->Busy());

    Script.Hanging = {"hangs"};
    quick.Typed = "hangs";
    ASSERT_EQ(Session->Start(quick), "");
    // A second start while the hanging search is busy is refused.
    EXPECT_EQ(Session->Start(quick), "A check is in progress.");
    Session->Stop();
    WaitForEnd();
}

TEST_F(ScanSession, AnEmptyFileEndsAtOnceAndAnUnreadableOneSaysWhich)
{
    Run("");
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(Events.Ends.back().Registered, 0u);
    EXPECT_EQ(Events.Ends.back().Error, "");

    TScanRequest request;
    request.Sources = {{TSourceKind::File, Folder.File("gone.txt")}};
    request.Suffixes = {".com"};
    // A missing file is accepted at start; the failure comes in the end event, naming the file.
    ASSERT_EQ(Session->Start(request), "");
    WaitForEnd();
    EXPECT_NE(Events.Ends.back().Error.find("gone.txt"), std::string::npos) << Events.Ends.back().Error;
    EXPECT_FALSE(Session->Busy());
}

TEST_F(ScanSession, TheIgnoreListWeedsNamesOutWhenSwitchedOn)
{
    Options.IgnorePhrases = {"shop"};
    Options.IgnoreWay = TIgnoreWay::Ending;
    // IgnoreWords is still off, so the phrase list has no effect.
    Run("bigshop\n");
    EXPECT_EQ(Asked(), TNames{"bigshop.com"});
    Options.IgnoreWords = true;
    // "bigshop" ends with "shop" and goes; "Bigshop" is not asked either; "shopbig" only starts
    // with it and stays.
    Run("bigshop Bigshop shopbig\n");
    EXPECT_EQ(Asked(), TNames{"shopbig.com"}) << "the phrases compare exactly, the way at the end";
}

TEST_F(ScanSession, NamesNotAnsweredAreListedApartAndCheckedAgain)
{
    // The script leaves these without a verdict kind, and the session lists them as not answered.
    Script.Unanswered = {"flaky", "down"};
    Run("flaky solid down\n");
    EXPECT_EQ(Domains(Session->NotAnswered), (TNames{"flaky.com", "down.com"}));
    EXPECT_EQ(Events.Ends.back().NotAnswered, (TNames{"flaky.com", "down.com"}));

    // A listed name asked again leaves its list for the one its new answer puts it in.
    Script.Unanswered = {"down"};
    Script.Free = {"solid"};
    TScanRequest again;
    again.Command = TScanCommand::CheckAgain;
    again.Domains = {{"flaky", ".com"}, {"down", ".com"}, {"solid", ".com"}};
    ASSERT_EQ(Session->Start(again), "");
    WaitForEnd();
    // Asked() was not emptied after the first run, so its three questions come first, then the
    // check again's three in the order given.
    EXPECT_EQ(Asked(), (TNames{"flaky.com", "solid.com", "down.com", "flaky.com", "down.com", "solid.com"}));
    // solid.com, taken before, now free, leaves the registered list for the available one.
    EXPECT_EQ(Domains(Session->Registered), TNames{"flaky.com"});
    EXPECT_EQ(Domains(Session->Available), TNames{"solid.com"});
    EXPECT_EQ(Domains(Session->NotAnswered), TNames{"down.com"});
}

TEST_F(ScanSession, ARegistrysDailyBudgetIsCountedAcrossProgramStarts)
{
    // 3 words under 2 Nominet suffixes are 6 questions against its limit of 1000; .com has no
    // limit in the fixture.
    Run("alpha bravo charlie\n", {".co.uk", ".me.uk", ".com"});
    const auto left = [this] {
        for (const TBudgetLeft& budget : Session->BudgetsLeft())
            if (budget.Registry == "whois.nic.uk")
                return budget.Left;
        return -1;
    };
    EXPECT_EQ(left(), 994) << "both suffixes of Nominet count";
    Session.reset(); // the program ends
    Session = MakeSession();
    EXPECT_EQ(left(), 994);
    // Every word under each of its suffixes, at most, against what is left.
    EXPECT_TRUE(Session->BudgetsShort({".co.uk", ".me.uk"}, 497).empty());
    const std::vector<TBudgetLeft> over = Session->BudgetsShort({".co.uk", ".me.uk", ".com"}, 498);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].Registry, "whois.nic.uk");
    EXPECT_EQ(over[0].Limit, 1000);
}

// The program may be killed any time after a run: what the run found and asked is on disk by its end.
TEST_F(ScanSession, ARunsFindsAndQuestionsAreSavedByItsEnd)
{
    Run("alpha bravo\n", {".co.uk"});
    TWhoisCache written(CacheFileFor(Folder.File(""), ".co.uk"));
    written.Load();
    EXPECT_TRUE(written.Contains("alpha"));
    EXPECT_TRUE(written.Contains("bravo"));
    const TRegistryBudgets budgets(Folder.File(TRegistryBudgets::FileName));
    // The run's two .co.uk questions are on disk when it ends, with no session reset.
    EXPECT_EQ(budgets.AskedToday("whois.nic.uk", std::time(nullptr)), 2);
}

TEST_F(ScanSession, AWaitARegistryNamedHoldsItBackPastARestart)
{
    // The script refuses "alpha" for the limit, naming a wait of 3600 s.
    Script.Limited = {{"alpha", 3600}};
    Run("alpha\n", {".co.uk"});
    ASSERT_EQ(Domains(Session->NotAnswered), TNames{"alpha.co.uk"});
    Session.reset();
    Session = MakeSession();
    // The wait outlives the restart: bravo and charlie under .co.uk are not asked but filed as not
    // answered, while .com is asked; alpha.co.uk in Asked() is left from the first run.
    Run("bravo charlie\n", {".co.uk", ".com"});
    EXPECT_EQ(Asked(), (TNames{"alpha.co.uk", "bravo.com", "charlie.com"})) << "Nominet is not asked";
    EXPECT_EQ(Domains(Session->NotAnswered), (TNames{"bravo.co.uk", "charlie.co.uk"}));
    EXPECT_EQ(Session->NotAnswered[0].Reason, TNoAnswer::Limited);
    ASSERT_EQ(Events.Ends.back().Refusals.size(), 1u) << "said once";
    EXPECT_NE(Events.Ends.back().Refusals[0].find("whois.nic.uk asked not to be asked again before"),
              std::string::npos);
}

TEST_F(ScanSession, TheQuickSearchAsksEachTextOnceAndShowsEachAsItGoes)
{
    Script.Free = {"Micra"};
    TScanRequest quick;
    quick.Command = TScanCommand::QuickSearch;
    // The star gives the bare name and then a to z: 27 questions, one free and 26 taken.
    quick.Typed = "Micr*";
    quick.Suffixes = {".org"};
    ASSERT_EQ(Session->Start(quick), "");
    WaitForEnd();
    const TNames asked = Asked();
    ASSERT_EQ(asked.size(), 27u);
    EXPECT_EQ(asked[0], "Micr.org") << "capitals kept, the star dropped";
    EXPECT_EQ(asked[26], "Micrz.org");
    EXPECT_EQ(Domains(Session->Available), TNames{"Micra.org"});
    EXPECT_EQ(Session->Registered.Count(), 26u);
    EXPECT_EQ(Events.Checked.back(), "Micrz") << "the box shows the last text checked";

    // "e-"/"i-" clean to "e"/"i", "-direct" to "direct", "online" and "link" stand twice behind,
    // and "shop" before and behind both give "shopshop": each name asked once.
    quick.Typed = "shop";
    quick.Suggest = true;
    ASSERT_EQ(Session->Start(quick), "");
    WaitForEnd();
    // 56 suggestions less the six repeats named above leave 50 questions.
    EXPECT_EQ(Asked().size(), 56u - 2 - 1 - 2 - 1);

    quick.Typed = "*";
    quick.Suggest = false;
    ASSERT_EQ(Session->Start(quick), "");
    WaitForEnd();
    const TNames letters = Asked();
    // "*" alone yields only the 26 one-letter names.
    ASSERT_EQ(letters.size(), 26u) << "the bare suffix is never asked";
    EXPECT_EQ(letters[0], "a.org");
}

TEST_F(ScanSession, TheWhoIsCommandListsANameThatBecameFreeAndKeepsItRegistered)
{
    Run("Alpha\n");
    Script.Free = {"Alpha"};
    TScanRequest recheck;
    recheck.Command = TScanCommand::Recheck;
    recheck.Typed = "Alpha";
    recheck.Suffixes = {".com"};
    ASSERT_EQ(Session->Start(recheck), "");
    WaitForEnd();
    EXPECT_EQ(Domains(Session->Available), TNames{"Alpha.com"});
    // The recheck adds the name to the available list and leaves it in the registered one too.
    EXPECT_EQ(Domains(Session->Registered), TNames{"Alpha.com"});
    ASSERT_EQ(Session->Start(recheck), "");
    WaitForEnd();
    // A second recheck with the same answer does not list it twice.
    EXPECT_EQ(Domains(Session->Available), TNames{"Alpha.com"}) << "listed once";
}

TEST_F(ScanSession, MoreInfoAsksTheRegistryOfTheDomainsSuffix)
{
    TScanRequest details;
    details.Command = TScanCommand::MoreInfo;
    details.Typed = "example";
    details.Suffixes = {".biz"};
    ASSERT_EQ(Session->Start(details), "");
    WaitForEnd();
    ASSERT_EQ(Events.Details.size(), 1u);
    EXPECT_EQ(Events.Details[0].Answer, "Registrant of example.biz at whois.biz");
    // More information files no verdict; it only sends the details event.
    EXPECT_EQ(Session->Registered.Count(), 0u);
}

TEST_F(ScanSession, AnInternationalNameIsAskedInAsciiFormAndListedInUnicode)
{
    // "Zürich" in UTF-8 on one line, in Latin-1 on the next: one name, asked once.
    Run("Z\xc3\xbcrich Alpha\nZ\xfcrich\n");
    // Both spellings reach the registry as one ASCII form, asked once; the list shows the
    // lowercase Unicode form, while "Alpha" keeps its capital.
    EXPECT_EQ(Asked(), (TNames{"xn--zrich-kva.com", "Alpha.com"}));
    EXPECT_EQ(Domains(Session->Registered), (TNames{"z\xc3\xbcrich.com", "Alpha.com"}));

    Options.International = false;
    Run("Z\xc3\xbcrich\n");
    // With International off, the non-ASCII bytes are removed and "Zrich" is asked.
    EXPECT_EQ(Asked(), TNames{"Zrich.com"}) << "off, the bytes outside the set are removed as ever";
}

} // namespace

namespace {
// A registry's day spent: an agent's search, the instant grid and a watch check each asked past it,
// since only a run's front end looked at the budget first. The gate is where questions are made:
// every kind of command stops there, the registry named, and asks past it only when told to.
TEST_F(ScanSession, ASpentDailyBudgetStopsEveryKindOfCommandWhereQuestionsAreMade)
{
    {
        // 1000 questions today reach the fixture's daily limit for whois.nic.uk; they are saved
        // before the session is made again, so it reads them.
        TRegistryBudgets spent(Folder.File(TRegistryBudgets::FileName));
        for (int i = 0; i < 1000; ++i)
            spent.Asked("whois.nic.uk", std::time(nullptr));
        spent.Save();
    }
    Session = MakeSession();
    WriteFile(ScanFile, "alpha\n");
    // One request fills every field any command reads, so each command gets the same name, suffix
    // and source.
    const auto request = [this](TScanCommand command) {
        TScanRequest made;
        made.Command = command;
        made.Options = Options;
        made.Suffixes = {".co.uk"};
        made.Typed = "alpha";
        made.Sources = {{TSourceKind::File, ScanFile}};
        made.Domains = {{"alpha", ".co.uk"}};
        return made;
    };
    const struct
    {
        const char* what;
        TScanCommand command;
    } cases[] = {
        {"a run", TScanCommand::Run},
        {"a quick search", TScanCommand::QuickSearch},
        {"the WhoIS of a listed name", TScanCommand::Recheck},
        {"a check again", TScanCommand::CheckAgain},
        {"an instant text (the grid, the agent's search_name, the command line's search)",
         TScanCommand::Instant},
        {"a watch check", TScanCommand::Watch},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Session->Start(request(c.command)), "") << c.what;
        // Instant texts report in Cells, watch checks in Watched, every other command in Settled;
        // events arrive only while the waits below drain, so before is taken in time.
        const std::vector<TSettled>& settled = c.command == TScanCommand::Instant ? Events.Cells
                                               : c.command == TScanCommand::Watch ? Events.Watched
                                                                                  : Events.Settled;
        const std::size_t before = settled.size();
        if (c.command == TScanCommand::Instant)
            WaitForInstantEnd();
        else if (c.command == TScanCommand::Watch)
            WaitForWatchEnd();
        else
            WaitForEnd();
        // No question reached the scripted lookup.
        EXPECT_EQ(Asked(), TNames{}) << c.what;
        ASSERT_EQ(settled.size(), before + 1) << c.what;
        const TResultEntry& entry = settled.back().Entry;
        // Not asked, yet filed as not answered for the limit, with the registry as its source.
        EXPECT_EQ(entry.Kind, TVerdictKind::NotAnswered) << c.what;
        EXPECT_EQ(entry.Reason, TNoAnswer::Limited) << c.what;
        EXPECT_EQ(entry.Source, "whois.nic.uk") << c.what;
    }
    // Told to, a run asks past it, and counts what it asked.
    Options.OverBudget = true;
    Run("alpha\n", {".co.uk"});
    EXPECT_EQ(Asked(), TNames{"alpha.co.uk"});
    // 1000 saved before, plus the one asked, read back from the file.
    EXPECT_EQ(TRegistryBudgets(Folder.File(TRegistryBudgets::FileName))
                  .AskedToday("whois.nic.uk", std::time(nullptr)),
              1001);
}

// A registry asked by an instant text alone (the agent's search_name) was counted on disk only when
// the process ended.
TEST_F(ScanSession, AnInstantTextsQuestionsAreCountedOnDiskAtItsEnd)
{
    TScanRequest instant;
    instant.Command = TScanCommand::Instant;
    instant.Typed = "alpha";
    instant.Suffixes = {".co.uk"};
    instant.Options = Options;
    ASSERT_EQ(Session->Start(instant), "");
    WaitForInstantEnd();
    // Read from the file right after the instant text ends, while the session still lives.
    EXPECT_EQ(TRegistryBudgets(Folder.File(TRegistryBudgets::FileName))
                  .AskedToday("whois.nic.uk", std::time(nullptr)),
              1);
}
} // namespace
