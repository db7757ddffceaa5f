// The watch list: what counts as a change and is told once, when a name is due, and its file.
#include "WatchList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "TempFolder.h"

namespace {
constexpr std::time_t Day = 24 * 60 * 60;
constexpr std::time_t Start = 1797249600; // 2026-12-14 12:00 UTC

TResultEntry Entry(const std::string& name, TVerdictKind kind, TSignals signals = {},
                   TNoAnswer reason = TNoAnswer::Failed)
{
    TResultEntry entry;
    entry.Name = name;
    entry.Suffix = ".com";
    entry.Kind = kind;
    entry.Reason = reason;
    entry.Signals = std::move(signals);
    return entry;
}
} // namespace

TEST(WatchList, AChangeIsToldOnceAndAFailureChangesNothing)
{
    TWatchList list;
    ASSERT_TRUE(list.Add("alpha", ".com", Start));
    EXPECT_FALSE(list.Add("ALPHA", ".com", Start)) << "watched once";

    const auto first = list.Record(Entry("alpha", TVerdictKind::Registered), Start);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->From, "");
    EXPECT_EQ(first->To, "registered");
    EXPECT_FALSE(list.Record(Entry("alpha", TVerdictKind::Registered), Start + Day)) << "told once";
    EXPECT_FALSE(list.Record(Entry("alpha", TVerdictKind::NotAnswered), Start + 2 * Day))
        << "a registry that failed says nothing of the name";

    TSignals redemption;
    redemption.Status = "redemption period";
    const auto dropping = list.Record(Entry("alpha", TVerdictKind::Registered, redemption), Start + 3 * Day);
    ASSERT_TRUE(dropping);
    EXPECT_EQ(dropping->To, "registered, in redemption");
    const auto dropped = list.Record(Entry("alpha", TVerdictKind::Available), Start + 40 * Day);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->From, "registered, in redemption");
    EXPECT_EQ(dropped->To, "available");
    EXPECT_EQ(list.Watched()[0].History.size(), 3u);
    EXPECT_FALSE(list.Record(Entry("bravo", TVerdictKind::Available), Start)) << "not watched";
}

TEST(WatchList, EachNameIsAskedOnceADayAndOftenerOnlyNearItsDrop)
{
    TWatchList list;
    constexpr int Names = 1000, Dropping = 10;
    for (int i = 0; i < Names; ++i)
        list.Add("name" + std::to_string(i), ".com", Start);
    // A clock ticking by the hour over 30 days; each due name is asked and answered at once.
    std::map<std::string, int> asked;
    for (std::time_t now = Start; now < Start + 30 * Day; now += 60 * 60)
        for (const TWatched* due : list.Due(now)) {
            const std::string name = due->Name;
            ++asked[name];
            TSignals signals;
            // The first few are in redemption, expected to drop from day 20.
            if (std::stoi(name.substr(4)) < Dropping) {
                signals.Status = "redemption period";
                signals.DropsFrom = "2027-01-03";
                signals.DropsTo = "2027-01-08";
            }
            list.Record(Entry(name, TVerdictKind::Registered, signals), now);
        }
    for (int i = 0; i < Names; ++i) {
        const int count = asked["name" + std::to_string(i)];
        if (i < Dropping) {
            EXPECT_GT(count, 30) << i << ": near its drop it is asked oftener";
            // Once a day for the 19 days before Jan 2, then four times a day for the 12 after.
            EXPECT_LE(count, 19 + 4 * 12) << i;
        } else
            EXPECT_LE(count, 30) << i << ": at most once a day";
    }
}

TEST(WatchList, TheFileKeepsEveryNameWithItsHistory)
{
    TTempFolder folder;
    TWatchList list;
    list.Add("alpha", ".com", Start);
    list.Add("bravo", ".com", Start);
    TSignals signals;
    signals.Expires = "2026-10-01";
    signals.Status = "pendingDelete";
    signals.DropsFrom = "2026-12-14";
    signals.DropsTo = "2026-12-19";
    signals.DropRule = "in pending delete; a rule, with a comma";
    list.Record(Entry("alpha", TVerdictKind::Registered, signals), Start);
    list.Save(folder.File("watch.jsonl"));
    {
        std::ofstream(folder.File("watch.jsonl"), std::ios::app) << "not json\n";
    }
    const TWatchList back = TWatchList::Load(folder.File("watch.jsonl"));
    ASSERT_EQ(back.Watched().size(), 2u) << "a broken line costs only itself";
    EXPECT_EQ(back.Watched()[0].State(), "registered, pending delete");
    EXPECT_EQ(back.Watched()[0].Signals, signals);
    EXPECT_EQ(back.Watched()[0].Checked, Start);
    EXPECT_EQ(back.Watched()[1].State(), "");
    EXPECT_TRUE(TWatchList::Load(folder.File("missing.jsonl")).Watched().empty());

    const std::string calendar = DropCalendar(back.Watched(), Start);
    EXPECT_NE(calendar.find("DTSTART;VALUE=DATE:20261214\r\nDTEND;VALUE=DATE:20261220\r\n"),
              std::string::npos)
        << calendar;
    EXPECT_NE(calendar.find("SUMMARY:alpha.com may drop"), std::string::npos);
    EXPECT_NE(calendar.find("a rule\\, with a comma"), std::string::npos) << calendar;
    EXPECT_EQ(calendar.find("bravo"), std::string::npos) << "no drop predicted, no event";
    std::size_t begin = 0;
    for (std::size_t end; (end = calendar.find("\r\n", begin)) != std::string::npos; begin = end + 2)
        EXPECT_LE(end - begin, 75u) << "lines folded";
}
