/*
 * Checks that KeepLists writes the registered, available and not-answered lists to one JSON-lines
 * file and that RestoreLists fills a fresh set of lists from it with every field intact. TLists
 * holds the three lists and hands them out through Set, and both calls take that same set. A file
 * with broken lines is checked too: RestoreLists counts each bad line in Unreadable and keeps the
 * lines around it. A file that does not exist restores nothing, and a path in a folder that does
 * not exist makes KeepLists throw.
 */
#include <gtest/gtest.h>

#include "KeptLists.h"
#include "TempFolder.h"

namespace {
// The lists are held by value, so the pointers from Set stay valid for as long as the struct
// lives. Set always gives them in the same order, and each test walks them in that order.
struct TLists
{
    TResultList Registered, Available, NotAnswered;
    TListSet Set() { return {&Registered, &Available, &NotAnswered}; }
};

// Gives each entry's full domain in list order, so a whole list can be compared in one
// expectation.
std::vector<std::string> Domains(const TResultList& list)
{
    std::vector<std::string> domains;
    for (const TResultEntry& entry : list.Entries())
        domains.push_back(entry.Domain());
    return domains;
}

// Compares every field that must survive the trip through the file, the signals included. A field
// left out here would go untested.
bool Same(const TResultEntry& a, const TResultEntry& b)
{
    return a.Name == b.Name && a.Suffix == b.Suffix && a.Kind == b.Kind && a.Reason == b.Reason &&
           a.Source == b.Source && a.Time == b.Time && a.Note == b.Note && a.Seen == b.Seen &&
           a.Signals == b.Signals;
}
} // namespace

TEST(KeptLists, EveryEntryComesBackToItsListWithItsEvidence)
{
    TTempFolder folder;
    TLists before;
    // The entries cover a full set of signals, an empty one, a note with quotes and a line break,
    // a non-ASCII name with a punycode suffix, a zero time, an empty source, and three different
    // no-answer reasons.
    const std::vector<TResultEntry> entries = {
        {"alpha", ".com", TVerdictKind::Registered, TNoAnswer::Failed, "whois.verisign-grs.com", 1765000000,
         "", "",
         TSignals{TSignal::Parked, "ns1.parking.example", "2026-11-30", "redemptionPeriod", "2026-12-20",
                  "2027-01-14", "in redemption"}},
        {"beta", ".de", TVerdictKind::Registered, TNoAnswer::Failed, "cache", 0, "", "", {}},
        {"gamma", ".info", TVerdictKind::Available, TNoAnswer::Failed, "RDAP https://rdap.example/",
         1765000001, "free, \"but\" reserved\nnames are not listed", "",
         TSignals{TSignal::Premium, "Premium String - Not Registered", "", "", "", "", ""}},
        {"straße",
         ".xn--p1ai",
         TVerdictKind::Available,
         TNoAnswer::Failed,
         "whois.tcinet.ru",
         1765000002,
         "",
         "the DNS names no name servers",
         {}},
        {"delta",
         ".co.uk",
         TVerdictKind::NotAnswered,
         TNoAnswer::Limited,
         "whois.nic.uk",
         1765000003,
         "",
         "",
         {}},
        {"epsilon", ".zz", TVerdictKind::NotAnswered, TNoAnswer::Disputed, "", 1765000004, "", "", {}},
    };
    // Each list gets its entries in the vector's order, so walking the restored set list by list
    // gives the vector's order back. The comparison by index below depends on that.
    before.Registered.Add(entries[0]);
    before.Registered.Add(entries[1]);
    before.Available.Add(entries[2]);
    before.Available.Add(entries[3]);
    before.NotAnswered.Add(entries[4]);
    before.NotAnswered.Add(entries[5]);
    // The final true is the unsaved flag, and the restored Unsaved is expected to give it back.
    KeepLists(folder.File("lists.jsonl"), before.Set(), true);

    TLists after;
    const TRestoredLists restored = RestoreLists(folder.File("lists.jsonl"), after.Set());
    EXPECT_TRUE(restored.Unsaved);
    EXPECT_EQ(restored.Unreadable, 0u);
    std::vector<TResultEntry> back;
    for (const TResultList* list : after.Set())
        for (const TResultEntry& entry : list->Entries())
            back.push_back(entry);
    // This is an ASSERT and not an EXPECT so the loop below never indexes past the end of back.
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(Same(back[i], entries[i])) << entries[i].Domain();
}

TEST(KeptLists, ALineThatIsNoEntryCostsOnlyItself)
{
    TTempFolder folder;
    // The header line sets unsaved to false. Five of the following lines are unreadable: the
    // binary garbage, the unknown verdict "maybe", the unknown reason "odd", the empty name and
    // the checked_at of "soon". The a.com line is kept even though its reason is null. The last
    // line has no checked_at and no trailing newline, and it is still read.
    WriteFile(
        folder.File("lists.jsonl"),
        "{\"unsaved\":false}\n"
        "{\"domain\":\"a.com\",\"name\":\"a\",\"suffix\":\".com\",\"verdict\":\"available\",\"reason\":null,"
        "\"source\":\"whois.verisign-grs.com\",\"checked_at\":\"2025-12-06T05:33:20Z\"}\n"
        "not json\x1a\xff\n"
        "{\"name\":\"b\",\"suffix\":\".com\",\"verdict\":\"maybe\",\"source\":\"x\"}\n"
        "{\"name\":\"c\",\"suffix\":\".com\",\"verdict\":\"not-answered\",\"reason\":\"odd\",\"source\":"
        "\"x\"}\n"
        "{\"name\":\"\",\"suffix\":\".com\",\"verdict\":\"available\",\"source\":\"x\"}\n"
        "{\"name\":\"d\",\"suffix\":\".com\",\"verdict\":\"registered\",\"source\":\"DNS\",\"checked_at\":"
        "\"soon\"}\n"
        "{\"name\":\"e\",\"suffix\":\".com\",\"verdict\":\"registered\",\"source\":\"DNS\"}");
    TLists lists;
    const TRestoredLists restored = RestoreLists(folder.File("lists.jsonl"), lists.Set());
    EXPECT_FALSE(restored.Unsaved);
    EXPECT_EQ(restored.Unreadable, 5u);
    EXPECT_EQ(Domains(lists.Available), std::vector<std::string>{"a.com"});
    // The ISO time in checked_at is read back as seconds since the epoch.
    EXPECT_EQ(lists.Available.Entries()[0].Time, 1764999200);
    EXPECT_EQ(Domains(lists.Registered), std::vector<std::string>{"e.com"});
}

TEST(KeptLists, NoFileRestoresNothingAndAnUnwritableOneThrows)
{
    TTempFolder folder;
    TLists lists;
    const TRestoredLists restored = RestoreLists(folder.File("none.jsonl"), lists.Set());
    EXPECT_FALSE(restored.Unsaved);
    EXPECT_EQ(lists.Registered.Count() + lists.Available.Count() + lists.NotAnswered.Count(), 0u);
    // TTempFolder does not create the "missing" subfolder, so the write cannot open its file and
    // KeepLists throws.
    EXPECT_THROW(KeepLists(folder.File("missing/lists.jsonl"), lists.Set(), false), std::runtime_error);
}
