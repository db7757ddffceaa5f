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
    TWatchList::Change(folder.File("watch.jsonl"), [&list](TWatchList& kept) { kept = list; });
    {
        std::ofstream(folder.File("watch.jsonl"), std::ios::app) << "not json\n";
    }
    const TWatchList back = TWatchList::Load(folder.File("watch.jsonl"));
    ASSERT_EQ(back.Watched().size(), 2u) << "a broken line costs only itself";
    EXPECT_EQ(back.Unreadable(), 1u);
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

// A line of the wrong types (edited by hand, written by another version) aborted the window at every
// start and the command line with status 134: each field of the wrong type is read as never set,
// and a line that names no domain is kept aside and said, never dropped without a word.
TEST(WatchList, AFieldOfTheWrongTypeNeverAbortsAndUnreadableLinesAreKeptAside)
{
    TTempFolder folder;
    const std::string file = folder.File("watch.jsonl");
    const char* lines[] = {
        R"({"name":"alpha","suffix":".com","checked":null})",
        R"({"name":"bravo","suffix":".com","added":"yesterday","checked":1.5})",
        R"({"name":"charlie","suffix":".com","signals":{"expires":5,"status":[]}})",
        R"({"name":"delta","suffix":".com","history":[{"at":"noon","state":"available"},7,{"state":3}]})",
        R"({"name":"echo","suffix":".com","signals":"none","history":{}})",
        R"({"name":5,"suffix":".com"})",
        R"(["name","suffix"])",
        R"({"name":"golf"})",
        "\x01\xff not json at all",
    };
    {
        std::ofstream out(file);
        for (const char* line : lines)
            out << line << "\n";
    }
    const TWatchList read = TWatchList::Load(file);
    ASSERT_EQ(read.Watched().size(), 5u);
    EXPECT_EQ(read.Watched()[0].Checked, 0);
    EXPECT_EQ(read.Watched()[1].Added, 0);
    EXPECT_EQ(read.Watched()[2].Signals.Expires, "");
    ASSERT_EQ(read.Watched()[3].History.size(), 1u);
    EXPECT_EQ(read.Watched()[3].History[0].At, 0);
    EXPECT_EQ(read.Unreadable(), 4u);
    EXPECT_NE(read.UnreadableNote(file).find("4 lines of the watch list"), std::string::npos);

    TWatchList::Change(file, [](TWatchList& list) { list.Add("foxtrot", ".com", Start); });
    EXPECT_EQ(TWatchList::Load(file).Watched().size(), 6u);
    EXPECT_EQ(TWatchList::Load(file).Unreadable(), 0u) << "set aside, so said once";
    std::ifstream aside(file + ".broken");
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find(R"({"name":"golf"})"), std::string::npos) << kept;
    EXPECT_NE(kept.find("not json at all"), std::string::npos) << kept;
}

// A watch check's save undid an add or a remove made while it ran: it wrote the list it had read
// at its start. A change is made on the list as it is when it is written.
TEST(WatchList, AChangeKeepsWhatAnotherMadeMeanwhile)
{
    TTempFolder folder;
    const std::string file = folder.File("watch.jsonl");
    TWatchList::Change(file, [](TWatchList& list) {
        list.Add("alpha", ".com", Start);
        list.Add("bravo", ".com", Start);
    });
    const TWatchList atCheckStart = TWatchList::Load(file);
    // While the check asks: another command adds one name and removes another.
    TWatchList::Change(file, [](TWatchList& list) {
        list.Add("charlie", ".com", Start);
        list.Remove("bravo.com");
    });
    // The check's end records what it saw of its due names.
    std::vector<TWatchChange> changes;
    TWatchList::Change(file, [&](TWatchList& list) {
        for (const TWatched* due : atCheckStart.Due(Start + Day))
            if (auto change = list.Record(Entry(due->Name, TVerdictKind::Registered), Start + Day))
                changes.push_back(*change);
    });
    const TWatchList after = TWatchList::Load(file);
    ASSERT_EQ(after.Watched().size(), 2u);
    EXPECT_EQ(after.Watched()[0].Domain(), "alpha.com");
    EXPECT_EQ(after.Watched()[0].State(), "registered");
    EXPECT_EQ(after.Watched()[1].Domain(), "charlie.com") << "the name added meanwhile stays";
    ASSERT_EQ(changes.size(), 1u) << "the name removed meanwhile is not recorded back";
}
