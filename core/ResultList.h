// One result list of the scan session ("Registered", "Available" or "Not answered"): the domains
// settled, each with what its verdict rests on, in the order they were settled, or in alphabetical
// order of their domain names ignoring letter case once sorting is switched on. Entries are kept in
// blocks of a bounded size, so a sorted insert moves one block's entries, not the whole list, and
// each is stored in a few bytes beside its name: a run over millions of names stays near linear in
// time and small in memory. The list boxes on the window are only views of this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Verdict.h"

// A settled domain and what its verdict rests on.
struct TResultEntry
{
    std::string Name;   // the candidate name, as the source spelled it
    std::string Suffix; // with its leading dot
    TVerdictKind Kind = TVerdictKind::NotAnswered;
    TNoAnswer Reason = TNoAnswer::Failed; // for NotAnswered
    std::string Source;                   // who answered: a WHOIS host, "RDAP " + base, "DNS" or "cache"
    std::time_t Time = 0;                 // when it was settled
    std::string Note;                     // why a "free" is no promise, where its registry says so
    std::string Seen;                     // what the stages before Source saw, "; " between
    TSignals Signals;

    std::string Domain() const { return Name + Suffix; }
};

class TResultList
{
  public:
    // The most entries a block holds before it is split in two.
    static constexpr std::size_t BlockSize = 128;

    TResultList();
    ~TResultList();
    TResultList(const TResultList&) = delete;
    TResultList& operator=(const TResultList&) = delete;

    // Raised after an entry was inserted at index, and after the entry at index was removed.
    std::function<void(std::size_t index)> OnInsert;
    std::function<void(std::size_t index)> OnRemove;
    // Raised after the entries were emptied or reordered as a whole.
    std::function<void()> OnReset;

    // Adds entry at the end or in its sorted place; returns its index.
    std::size_t Add(const TResultEntry& entry);
    // Whether an entry is the domain name + suffix, ignoring ASCII letter case. It walks the list:
    // for the one-name commands, not for a run, whose names are each settled once.
    bool Contains(std::string_view name, std::string_view suffix) const;
    void Remove(std::size_t index);
    void Clear();

    // Sorts the entries now and keeps every later one in its place. There is no way back: once
    // sorted, a list stays sorted for the rest of the program's run, emptied or not.
    void SetSorted();
    bool Sorted() const { return FSorted; }

    std::size_t Count() const { return FCount; }
    // The entry at index, in logarithmic time: for a view's rows on screen rather than a loop.
    TResultEntry operator[](std::size_t index) const;
    // Its domain name alone, without copying the rest.
    std::string Domain(std::size_t index) const;
    // Every entry in order.
    std::vector<TResultEntry> Entries() const;

  private:
    struct TStore;

    // The sizes of the blocks as a Fenwick tree: how many entries stand before a block, and which
    // block holds an index, in logarithmic time. Rebuilt when blocks come or split.
    void RebuildSizes();
    void ChangeBlock(std::size_t block, int by);
    std::size_t CountBefore(std::size_t block) const;
    // The block and the place in it of index.
    std::pair<std::size_t, std::size_t> Locate(std::size_t index) const;
    bool SortsBefore(uint32_t a, uint32_t b) const;

    std::unique_ptr<TStore> FStore;             // the entries by the number they were stored under
    std::vector<std::vector<uint32_t>> FBlocks; // entry numbers in list order; none empty
    std::vector<std::size_t> FSizes;            // the Fenwick tree, 1-based
    std::size_t FCount = 0;
    bool FSorted = false;
};

// "Registered", "Available" and "Not answered": where a verdict files a domain. None for Limited.
enum class TListKind
{
    Registered,
    Available,
    NotAnswered,
};

// The list a verdict of kind files its domain in: a refusal for now is not answered either.
constexpr TListKind ListOf(TVerdictKind kind)
{
    switch (kind) {
    case TVerdictKind::Available:
        return TListKind::Available;
    case TVerdictKind::Registered:
        return TListKind::Registered;
    case TVerdictKind::Limited:
    case TVerdictKind::NotAnswered:
        break;
    }
    return TListKind::NotAnswered;
}
