/*
 * Keeps one result list in compact form. TStore packs each entry into a small fixed record under a
 * number: the name's bytes go into 64 KiB chunks, and repeated texts are numbered once through
 * TTexts. The list itself holds only entry numbers, in blocks of at most BlockSize, and FSizes
 * keeps the block sizes as a Fenwick tree. Locate turns a list index into a block and a place, and
 * CountBefore turns a block and a place back into an index. Add and Remove keep the blocks and the
 * tree in step and then raise OnInsert or OnRemove; Clear and SetSorted rebuild everything and
 * raise OnReset.
 */
#include "ResultList.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "myutils.h"

namespace {
// Folds only the ASCII letters and leaves every other byte as it is, so UTF-8 bytes and the
// current locale play no part in the ordering.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Texts that many entries share (suffixes, sources, notes, what stages saw), each kept once.
class TTexts
{
  public:
    // Equal texts share one number, and a text gets its number the first time it is seen. Once
    // 65535 texts are stored, every new text gets 65534, the number of the last one stored, so
    // Text then returns that stored text for it.
    uint16_t Number(const std::string& text)
    {
        const auto found = FNumbers.find(text);
        if (found != FNumbers.end())
            return found->second;
        // A list could only meet this many sources through a configuration gone wild: the last
        // number then stands for them all.
        if (FTexts.size() == UINT16_MAX)
            return UINT16_MAX - 1;
        FTexts.push_back(text);
        // The number is the text's index in FTexts; for example, the first text stored gets 0 and
        // the second gets 1.
        return FNumbers[text] = uint16_t(FTexts.size() - 1);
    }
    const std::string& Text(uint16_t number) const { return FTexts[number]; }

  private:
    std::vector<std::string> FTexts;
    std::unordered_map<std::string, uint16_t> FNumbers;
};
} // namespace

struct TResultList::TStore
{
    // One entry as a handful of small integers. NameChunk, NameAt and NameLength find the name's
    // bytes, the uint16_t fields are TTexts numbers, and Time holds the time_t in 32 bits.
    struct TStored
    {
        uint32_t NameChunk;
        uint16_t NameAt;
        uint16_t NameLength;
        uint8_t Kind;
        uint8_t Reason;
        uint16_t Suffix;
        uint16_t Source;
        uint16_t Note;
        uint16_t Seen;
        uint32_t Time;
    };
    // The names, in chunks that never move: a growing buffer would double the memory it needs while
    // it moves.
    static constexpr std::size_t ChunkSize = 64 * 1024;

    // Indexed by entry number. push_back on a deque never moves the records already stored.
    std::deque<TStored> Entries;
    // The few entries with a signal or an expiry keep them here, so the many without pay nothing.
    std::unordered_map<uint32_t, TSignals> Signals;
    std::vector<std::unique_ptr<char[]>> Chunks;
    // Starts out as "full", so that with no chunks yet the first Store opens one.
    std::size_t ChunkUsed = ChunkSize;
    TTexts Texts;

    // A name is cut to at most 65535 bytes, which always fits in a fresh 65536-byte chunk. For
    // example, with 65530 bytes of the chunk used, a 10-byte name gives 65540 > 65536, so it goes
    // to offset 0 of a new chunk.
    uint32_t Store(const TResultEntry& entry)
    {
        TStored stored{};
        const std::size_t length = std::min<std::size_t>(entry.Name.size(), UINT16_MAX);
        // An empty name still needs a chunk to point into.
        if (Chunks.empty() || ChunkUsed + length > ChunkSize) {
            // Not zeroed: a chunk is only read where names were written.
            Chunks.push_back(std::make_unique_for_overwrite<char[]>(ChunkSize));
            ChunkUsed = 0;
        }
        stored.NameChunk = uint32_t(Chunks.size() - 1);
        stored.NameAt = uint16_t(ChunkUsed);
        stored.NameLength = uint16_t(length);
        std::copy_n(entry.Name.data(), length, Chunks.back().get() + ChunkUsed);
        ChunkUsed += length;
        stored.Kind = uint8_t(entry.Kind);
        stored.Reason = uint8_t(entry.Reason);
        stored.Suffix = Texts.Number(entry.Suffix);
        stored.Source = Texts.Number(entry.Source);
        stored.Note = Texts.Number(entry.Note);
        stored.Seen = Texts.Number(entry.Seen);
        stored.Time = uint32_t(entry.Time);
        Entries.push_back(stored);
        const auto number = uint32_t(Entries.size() - 1);
        // Only signals that differ from the default get a map entry; Entry gives the default back
        // for every other entry.
        if (entry.Signals != TSignals())
            Signals.emplace(number, entry.Signals);
        return number;
    }

    std::string_view Name(uint32_t number) const
    {
        const TStored& stored = Entries[number];
        return {Chunks[stored.NameChunk].get() + stored.NameAt, stored.NameLength};
    }
    const std::string& Suffix(uint32_t number) const { return Texts.Text(Entries[number].Suffix); }

    // Rebuilds a full TResultEntry, copying the name and each numbered text out of the store.
    TResultEntry Entry(uint32_t number) const
    {
        const TStored& stored = Entries[number];
        TResultEntry entry;
        entry.Name = std::string(Name(number));
        entry.Suffix = Texts.Text(stored.Suffix);
        entry.Kind = TVerdictKind(stored.Kind);
        entry.Reason = TNoAnswer(stored.Reason);
        entry.Source = Texts.Text(stored.Source);
        entry.Time = std::time_t(stored.Time);
        entry.Note = Texts.Text(stored.Note);
        entry.Seen = Texts.Text(stored.Seen);
        if (const auto signals = Signals.find(number); signals != Signals.end())
            entry.Signals = signals->second;
        return entry;
    }
};

TResultList::TResultList() : FStore(std::make_unique<TStore>()) {}
TResultList::~TResultList() = default;

// Alphabetical order of the whole domain names ignoring ASCII letter case; domains equal that way
// keep their arrival order.
bool TResultList::SortsBefore(uint32_t a, uint32_t b) const
{
    // The two parts of each domain read as one text, without joining them.
    const std::string_view partsA[] = {FStore->Name(a), FStore->Suffix(a)};
    const std::string_view partsB[] = {FStore->Name(b), FStore->Suffix(b)};
    std::size_t partA = 0, atA = 0, partB = 0, atB = 0;
    // Yields the next folded byte of name-then-suffix, stepping over a part that is used up (an
    // empty name included), and false once both parts are spent.
    const auto next = [](const std::string_view* parts, std::size_t& part, std::size_t& at, char& c) {
        while (part < 2 && at == parts[part].size()) {
            ++part;
            at = 0;
        }
        if (part == 2)
            return false;
        c = Lower(parts[part][at++]);
        return true;
    };
    for (;;) {
        char x = 0, y = 0;
        const bool moreA = next(partsA, partA, atA, x);
        const bool moreB = next(partsB, partB, atB, y);
        // A text that runs out first sorts first, and equal texts give false. So Add's upper_bound
        // and SetSorted's stable_sort keep equal domains in arrival order.
        if (!moreA || !moreB)
            return !moreA && moreB;
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
}

std::size_t TResultList::Add(const TResultEntry& entry)
{
    const uint32_t number = FStore->Store(entry);
    // The block the entry goes into: the first whose last entry sorts after it, else the last block.
    auto block = FBlocks.end();
    // Unsorted, block stays end(), so the entry is appended. Sorted, upper_bound passes the new
    // number first, so the test is "new sorts before that block's last entry".
    if (FSorted)
        block = std::upper_bound(FBlocks.begin(), FBlocks.end(), number,
                                 [this](uint32_t n, const std::vector<uint32_t>& numbers) {
                                     return SortsBefore(n, numbers.back());
                                 });
    // When no block fits, the entry goes into the last block. In unsorted mode a new block opens
    // once the last block holds BlockSize, so appends never need a split.
    if (block == FBlocks.end()) {
        if (FBlocks.empty() || FBlocks.back().size() >= BlockSize) {
            FBlocks.emplace_back().reserve(BlockSize);
            RebuildSizes();
        }
        block = FBlocks.end() - 1;
    }
    const std::size_t blockNumber = std::size_t(block - FBlocks.begin());
    // upper_bound places the entry after the equal entries already in the block.
    const auto place = FSorted
                           ? std::upper_bound(block->begin(), block->end(), number,
                                              [this](uint32_t a, uint32_t b) { return SortsBefore(a, b); })
                           : block->end();
    // The index is worked out before the insert: the entries of every earlier block plus the place
    // inside this one.
    const std::size_t index = CountBefore(blockNumber) + std::size_t(place - block->begin());
    block->insert(place, number);
    ++FCount;
    // Sorted inserts can push a middle block over BlockSize; the split below handles that.
    ChangeBlock(blockNumber, 1);
    // A full block splits in two, so no insert moves more than BlockSize entries.
    if (block->size() > BlockSize) {
        std::vector<uint32_t> upper(block->begin() + std::ptrdiff_t(BlockSize / 2), block->end());
        block->resize(BlockSize / 2);
        FBlocks.insert(block + 1, std::move(upper));
        RebuildSizes();
    }
    if (OnInsert)
        OnInsert(index);
    return index;
}

// Walks every entry, so it costs time in proportion to Count.
bool TResultList::Contains(std::string_view name, std::string_view suffix) const
{
    for (const std::vector<uint32_t>& block : FBlocks)
        for (const uint32_t number : block)
            if (EqualNoCase(FStore->Name(number), name) && EqualNoCase(FStore->Suffix(number), suffix))
                return true;
    return false;
}

// index must be below Count; it is not checked here.
void TResultList::Remove(std::size_t index)
{
    const auto [block, place] = Locate(index);
    FBlocks[block].erase(FBlocks[block].begin() + std::ptrdiff_t(place));
    --FCount;
    // An emptied block is dropped so that no block is empty, which keeps Locate's descent landing
    // on the block that really holds the index.
    if (FBlocks[block].empty()) {
        FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(block));
        RebuildSizes();
    } else
        ChangeBlock(block, -1);
    if (OnRemove)
        OnRemove(index);
}

// Builds the tree in linear time: each node adds its own block's size and then passes its total to
// its parent, i plus its lowest set bit. For example, sizes 128, 64, 100 give FSizes[1]=128,
// FSizes[2]=192 and FSizes[3]=100.
void TResultList::RebuildSizes()
{
    FSizes.assign(FBlocks.size() + 1, 0);
    for (std::size_t i = 1; i < FSizes.size(); ++i) {
        FSizes[i] += FBlocks[i - 1].size();
        if (const std::size_t parent = i + (i & -i); parent < FSizes.size())
            FSizes[parent] += FSizes[i];
    }
}

// Adjusts node block+1 and every node above it. by is ±1, and it goes through ptrdiff_t so that −1
// subtracts.
void TResultList::ChangeBlock(std::size_t block, int by)
{
    for (std::size_t i = block + 1; i < FSizes.size(); i += i & -i)
        FSizes[i] = std::size_t(std::ptrdiff_t(FSizes[i]) + by);
}

// Sums the first block sizes. With the sizes above, CountBefore(2) reads FSizes[2] alone and gives
// 192.
std::size_t TResultList::CountBefore(std::size_t block) const
{
    std::size_t count = 0;
    for (std::size_t i = block; i > 0; i -= i & -i)
        count += FSizes[i];
    return count;
}

// Binary lifting over the tree. With sizes 128, 64, 100 and index 200: step 2 takes FSizes[2]=192
// ≤ 200, so block is 2 and index is 8. At step 1, FSizes[3]=100 > 8, so the result is block 2,
// place 8.
std::pair<std::size_t, std::size_t> TResultList::Locate(std::size_t index) const
{
    // The last block whose entries all stand before index, found by descending the tree.
    std::size_t block = 0;
    std::size_t step = 1;
    while (step * 2 < FSizes.size())
        step *= 2;
    for (; step > 0; step /= 2)
        if (block + step < FSizes.size() && FSizes[block + step] <= index) {
            block += step;
            index -= FSizes[block];
        }
    return {block, index};
}

// Each call builds a full copy of the entry.
TResultEntry TResultList::operator[](std::size_t index) const
{
    const auto [block, place] = Locate(index);
    return FStore->Entry(FBlocks[block][place]);
}

// Joins the name and suffix as stored, with no conversion from the ASCII form.
std::string TResultList::Domain(std::size_t index) const
{
    const auto [block, place] = Locate(index);
    const uint32_t number = FBlocks[block][place];
    return std::string(FStore->Name(number)) + FStore->Suffix(number);
}

// Copies every entry in list order.
std::vector<TResultEntry> TResultList::Entries() const
{
    std::vector<TResultEntry> entries;
    entries.reserve(FCount);
    for (const std::vector<uint32_t>& block : FBlocks)
        for (const uint32_t number : block)
            entries.push_back(FStore->Entry(number));
    return entries;
}

// A fresh store drops every name chunk and numbered text. FSorted stays as it was.
void TResultList::Clear()
{
    FBlocks.clear();
    FSizes.clear();
    FCount = 0;
    FStore = std::make_unique<TStore>();
    if (OnReset)
        OnReset();
}

// Gathers the numbers in their current order, sorts them stably, and repacks them into full
// blocks, of which only the last can be shorter. Every index may change, so OnReset is raised
// rather than one event for each entry.
void TResultList::SetSorted()
{
    if (FSorted)
        return;
    FSorted = true;
    std::vector<uint32_t> numbers;
    numbers.reserve(FCount);
    for (const std::vector<uint32_t>& block : FBlocks)
        numbers.insert(numbers.end(), block.begin(), block.end());
    std::stable_sort(numbers.begin(), numbers.end(),
                     [this](uint32_t a, uint32_t b) { return SortsBefore(a, b); });
    FBlocks.clear();
    for (std::size_t at = 0; at < numbers.size(); at += BlockSize)
        FBlocks.emplace_back(numbers.begin() + std::ptrdiff_t(at),
                             numbers.begin() + std::ptrdiff_t(std::min(at + BlockSize, numbers.size())));
    RebuildSizes();
    if (OnReset)
        OnReset();
}
