// The registries' budgets on disk: counted per UTC day, kept past a restart, added up between two
// copies of the program, a remembered wait, and a file that cannot be read or written.
#include "RegistryBudgets.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr std::time_t Noon = 1796997731 - 2 * 3600; // 2026-12-11 12:02:11 UTC
// A day's number is a time divided by Day, as in Noon / Day below, and a count belongs to the pair
// of registry key and day number.
constexpr std::time_t Day = 24 * 3600;

TEST(RegistryBudgets, CountsEachDayAndKeepsTheCountPastARestart)
{
    TTempFolder folder;
    const std::string path = folder.File(TRegistryBudgets::FileName);
    {
        // Asked adds one to the key's count for the day that holds the given time. AskedToday
        // reads the count for that day, which is why the next day reads 0.
        TRegistryBudgets budgets(path);
        for (int i = 0; i < 3; ++i)
            budgets.Asked("whois.nic.uk:43", Noon);
        budgets.Asked("whois.pir.org:43", Noon);
        EXPECT_EQ(budgets.AskedToday("whois.nic.uk:43", Noon), 3);
        EXPECT_EQ(budgets.AskedToday("whois.nic.uk:43", Noon + Day), 0) << "a new day";
        // The save comes inside the scope, so the second object below finds the counts on disk
        // when it loads.
        budgets.Save();
    }
    // A new object on the same path loads what was saved. The count from the earlier day stays
    // readable next to the new day's count.
    TRegistryBudgets again(path);
    EXPECT_EQ(again.AskedToday("whois.nic.uk:43", Noon), 3);
    again.Asked("whois.nic.uk:43", Noon + Day);
    EXPECT_EQ(again.AskedToday("whois.nic.uk:43", Noon + Day), 1);
    EXPECT_EQ(again.AskedToday("whois.pir.org:43", Noon), 1);
}

TEST(RegistryBudgets, TwoCopiesAddUpWhatEachAsked)
{
    TTempFolder folder;
    const std::string path = folder.File(TRegistryBudgets::FileName);
    // Two objects on one path stand for two running copies. Each Save adds its own asks to what
    // the file already holds. Window saves 2, commandLine adds 1 for 3, and window asks once more
    // and saves for 4. Window then reads 4 itself, so a save also takes in the other copy's
    // counts.
    TRegistryBudgets window(path), commandLine(path);
    window.Asked("whois.nic.uk:43", Noon);
    window.Asked("whois.nic.uk:43", Noon);
    commandLine.Asked("whois.nic.uk:43", Noon);
    window.Save();
    commandLine.Save();
    window.Asked("whois.nic.uk:43", Noon);
    window.Save();
    EXPECT_EQ(window.AskedToday("whois.nic.uk:43", Noon), 4);
    EXPECT_EQ(TRegistryBudgets(path).AskedToday("whois.nic.uk:43", Noon), 4);
}

TEST(RegistryBudgets, ARememberedWaitHoldsUntilItsTime)
{
    TTempFolder folder;
    const std::string path = folder.File(TRegistryBudgets::FileName);
    {
        TRegistryBudgets budgets(path);
        // WaitUntil keeps the later of two ends. NotBefore gives the end while the time is before
        // it and nullopt from the end on, so the end itself is no longer blocked.
        budgets.WaitUntil("whois.nic.uk:43", Noon + 3600);
        budgets.WaitUntil("whois.nic.uk:43", Noon + 60); // an earlier end does not shorten it
        budgets.Save();
    }
    const TRegistryBudgets budgets(path);
    EXPECT_EQ(budgets.NotBefore("whois.nic.uk:43", Noon), Noon + 3600);
    EXPECT_EQ(budgets.NotBefore("whois.nic.uk:43", Noon + 3600), std::nullopt);
    EXPECT_EQ(budgets.NotBefore("whois.pir.org:43", Noon), std::nullopt);
}

TEST(RegistryBudgets, LinesThatCannotBeReadArePassedOverAndAFailedSaveSaysWhy)
{
    TTempFolder folder;
    const std::string path = folder.File(TRegistryBudgets::FileName);
    // Each line reads as key, day number, count and wait end. The line with a count of -5 is
    // dropped, so nic.uk reads 0, while the garbage lines around it do not stop pir.org's 7 from
    // loading. 20798 * Day is the first second of that day.
    WriteFile(path, "garbage\nwhois.nic.uk:43 20798 -5 0\n\x01\x02\nwhois.pir.org:43 20798 7 0\n");
    TRegistryBudgets budgets(path);
    EXPECT_EQ(budgets.AskedToday("whois.nic.uk:43", 20798 * Day), 0);
    EXPECT_EQ(budgets.AskedToday("whois.pir.org:43", 20798 * Day), 7);

    // The save fails because the folder does not exist, but the count in memory is kept.
    TRegistryBudgets nowhere(folder.File("missing/budgets.txt"));
    nowhere.Asked("whois.nic.uk:43", Noon);
    EXPECT_THROW(nowhere.Save(), std::runtime_error);
    EXPECT_EQ(nowhere.AskedToday("whois.nic.uk:43", Noon), 1) << "nothing lost";
}

// A day to come stopped all counting until it came, and a wait till 9999 blocked a registry for
// good; neither is anything a registry said.
TEST(RegistryBudgets, ADayToComeOrAWaitOfMoreThanADayIsNotBelievedAndSaidOnce)
{
    TTempFolder folder;
    const std::string path = folder.File(TRegistryBudgets::FileName);
    const long today = long(Noon / Day);
    // The uk line is dated 30 days ahead with 999 asks. The pir line has a wait end much more than
    // a day after Noon. The biz line has a believable count and a one-hour wait.
    WriteFile(path, "whois.nic.uk:43 " + std::to_string(today + 30) + " 999 0\n" + "whois.pir.org:43 " +
                        std::to_string(today) + " 5 253402214400\n" + "whois.nic.biz:43 " +
                        std::to_string(today) + " 3 " + std::to_string(Noon + 3600) + "\n");
    // The second argument is the time the loaded lines are judged against.
    TRegistryBudgets budgets(path, Noon);
    // The future-dated count was dropped when the file loaded, so one ask reads 1 and not 1000.
    budgets.Asked("whois.nic.uk:43", Noon);
    EXPECT_EQ(budgets.AskedToday("whois.nic.uk:43", Noon), 1);
    EXPECT_EQ(budgets.NotBefore("whois.pir.org:43", Noon), std::nullopt);
    EXPECT_EQ(budgets.AskedToday("whois.nic.biz:43", Noon), 3) << "a line to believe stays";
    EXPECT_EQ(budgets.NotBefore("whois.nic.biz:43", Noon), Noon + 3600);
    // Both doubted lines are reported in one message. TakeDoubts empties it, so a second call
    // returns nothing.
    const std::string doubts = budgets.TakeDoubts();
    EXPECT_NE(doubts.find("2 lines"), std::string::npos) << doubts;
    EXPECT_EQ(budgets.TakeDoubts(), "") << "said once";
}

TEST(RegistryBudgets, ABudgetThatCannotBeSavedIsSaidAtOnceAndOnce)
{
    TTempFolder folder;
    TRegistryBudgets budgets(folder.File("missing/budgets.txt"));
    auto now = std::chrono::steady_clock::now();
    budgets.Asked("whois.nic.uk:43", Noon);
    // SaveIfDue works by the steady clock. Moving on by one SaveInterval makes a save due, and the
    // failure names the file's path.
    const std::optional<std::string> failure = budgets.SaveIfDue(now += TRegistryBudgets::SaveInterval);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("missing/budgets.txt"), std::string::npos) << *failure;
    budgets.Asked("whois.nic.uk:43", Noon);
    // The second failed save returns nullopt, so the same failure is reported only once. The asks
    // stay counted in memory all the same.
    EXPECT_EQ(budgets.SaveIfDue(now += TRegistryBudgets::SaveInterval), std::nullopt) << "said once";
    EXPECT_EQ(budgets.AskedToday("whois.nic.uk:43", Noon), 2) << "and still counted";
}

} // namespace
