// The result lists: entries with what they rest on, sorting by domain, blocks, removal.
#include "ResultList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Only the name and suffix vary. Kind, source and time are fixed, so any difference between
// entries comes from their domains.
TResultEntry Entry(std::string name, std::string suffix = ".com")
{
    TResultEntry entry;
    entry.Name = std::move(name);
    entry.Suffix = std::move(suffix);
    entry.Kind = TVerdictKind::Registered;
    entry.Source = "whois.example";
    entry.Time = 1700000000;
    return entry;
}

std::vector<std::string> Domains(const TResultList& list)
{
    std::vector<std::string> domains;
    for (const TResultEntry& entry : list.Entries())
        domains.push_back(entry.Domain());
    return domains;
}

// Index access returns the entry with every field it was given.
TEST(ResultList, KeepsWhatEachVerdictRestsOn)
{
    TResultList list;
    TResultEntry free = Entry("Open", ".co.uk");
    free.Kind = TVerdictKind::Available;
    free.Source = "RDAP https://rdap.example/";
    free.Note = "the registry's not-found is no promise";
    list.Add(free);
    list.Add(Entry("shut"));
    const TResultEntry back = list[0];
    EXPECT_EQ(back.Name, "Open");
    EXPECT_EQ(back.Suffix, ".co.uk");
    EXPECT_EQ(back.Kind, TVerdictKind::Available);
    EXPECT_EQ(back.Source, free.Source);
    EXPECT_EQ(back.Time, free.Time);
    EXPECT_EQ(back.Note, free.Note);
    EXPECT_EQ(list.Domain(1), "shut.com");
    // Contains ignores case in both the name and the suffix, but the suffix must still match:
    // "open" with ".com" is not found.
    EXPECT_TRUE(list.Contains("OPEN", ".CO.UK"));
    EXPECT_FALSE(list.Contains("open", ".com"));
}

TEST(ResultList, SortingReordersOnceAndPlacesEveryLaterEntryByItsDomain)
{
    TResultList list;
    std::vector<std::size_t> insertedAt;
    int resets = 0;
    // OnInsert reports the index where each entry landed. While the list is unsorted, each Add
    // appends, so the indices are 0, 1 and 2.
    list.OnInsert = [&](std::size_t index) { insertedAt.push_back(index); };
    list.OnReset = [&] { ++resets; };

    for (const char* name : {"delta", "Bravo", "alpha"})
        list.Add(Entry(name));
    EXPECT_EQ(insertedAt, (std::vector<std::size_t>{0, 1, 2}));

    // Sorting happens once, through a single OnReset and no OnInsert calls. The order ignores
    // case, so "Bravo" sorts between "alpha" and "delta".
    list.SetSorted();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(Domains(list), (std::vector<std::string>{"alpha.com", "Bravo.com", "delta.com"}));

    insertedAt.clear();
    list.Add(Entry("Charlie"));
    list.Add(Entry("zulu"));
    list.Add(Entry("alpha", ".net"));
    list.Add(Entry("a"));
    // Each later Add lands in its sorted place. Charlie goes at 2, after Bravo. Zulu goes at 4,
    // the end of the five. "alpha.net" goes at 1, right after "alpha.com". "a.com" goes at 0,
    // since '.' sorts before 'l'.
    EXPECT_EQ(insertedAt, (std::vector<std::size_t>{2, 4, 1, 0}));
    EXPECT_EQ(Domains(list), (std::vector<std::string>{"a.com", "alpha.com", "alpha.net", "Bravo.com",
                                                       "Charlie.com", "delta.com", "zulu.com"}));

    // Clear keeps the sorted mode, so "A" lands ahead of "b".
    list.Clear();
    list.Add(Entry("b"));
    list.Add(Entry("A"));
    EXPECT_EQ(Domains(list), (std::vector<std::string>{"A.com", "b.com"}))
        << "a list stays sorted once emptied";
}

// Past one block: the reported places, the order and the look-up by index must agree with a plain
// list (a sorted insert used to shift the whole list), removals included.
TEST(ResultList, ManyEntriesKeepTheirPlacesAcrossBlocks)
{
    // Each mode mirrors the list in a plain vector through the callbacks. OnInsert reads
    // Domain(index) inside the callback, so the new entry must already be in place when it fires.
    for (const bool sorted : {false, true}) {
        TResultList list;
        if (sorted)
            list.SetSorted();
        std::vector<std::string> mirror;
        list.OnInsert = [&](std::size_t index) {
            mirror.insert(mirror.begin() + std::ptrdiff_t(index), list.Domain(index));
        };
        list.OnRemove = [&](std::size_t index) { mirror.erase(mirror.begin() + std::ptrdiff_t(index)); };
        // A fixed linear congruential seed makes the names and removals pseudo-random but the same
        // on every run. Every seventh step removes one entry, and the run spans five blocks.
        unsigned seed = 12345;
        for (int i = 0; i < 5 * int(TResultList::BlockSize); ++i) {
            seed = seed * 1103515245 + 12345;
            list.Add(Entry("n" + std::to_string(seed % 100000)));
            if (i % 7 == 3)
                list.Remove(std::size_t(seed) % list.Count());
        }
        EXPECT_EQ(Domains(list), mirror) << sorted;
        ASSERT_EQ(list.Count(), mirror.size());
        for (std::size_t i = 0; i < mirror.size(); ++i)
            ASSERT_EQ(list.Domain(i), mirror[i]) << sorted << " " << i;
        if (sorted) {
            // Every name is "n" followed by digits with ".com", so a plain byte comparison agrees
            // with the list's order.
            EXPECT_TRUE(std::is_sorted(mirror.begin(), mirror.end())) << "names of one shape sort plainly";
        }
    }
}

TEST(ResultList, AnEntryWithAnEmptyNameIsKeptEvenAsTheFirst)
{
    for (const bool sorted : {false, true}) {
        TResultList list;
        if (sorted)
            list.SetSorted();
        // After Clear the list is empty, so the empty-named ".net" entry is added as the first one
        // again. Its domain is only its suffix.
        list.Add(Entry(""));
        list.Add(Entry("alpha"));
        list.Clear();
        list.Add(Entry("", ".net"));
        ASSERT_EQ(list.Count(), 1u) << sorted;
        EXPECT_EQ(list.Domain(0), ".net") << sorted;
    }
}

} // namespace
