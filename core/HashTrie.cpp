// Hash trie of 256-way nodes: the in-memory set of names behind the WHOIS cache.
#include "HashTrie.h"

#include <algorithm>
#include <bit>

namespace {

// A chain grows to this many keys; the next distinct key either splits it into a node one level
// down or, too deep to split, turns it into a bucket.
constexpr int MaxChainLength = 8;
// Below this depth a chain holds keys whose 32-bit hashes are equal, which no split could separate.
constexpr int DeepestSplittingDepth = 2;

// Table for the reflected CRC-32 polynomial: entry i is byte i run through eight shift-and-xor
// steps, so KeyHash takes a whole byte per step.
constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

// Plain ASCII on purpose: the cache file must hash the same whatever locale the program runs in.
constexpr unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// A node one level deeper picks its slot by the next hash byte: rotating right by 8 brings byte
// d+1 into the low 8 bits that each node masks with 0xFF.
std::uint32_t OneLevelDown(std::uint32_t hash)
{
    return std::rotr(hash, 8);
}

} // namespace

TTrieEntry* TTreeItem::Slot(int i) const
{
    return IsFilled(i) ? FFilled[PlaceOf(i)].get() : nullptr;
}

std::unique_ptr<TTrieEntry>& TTreeItem::SlotFor(int i)
{
    // The place is counted before the bit is set, since it depends only on the slots below i; the
    // empty pointer goes in at that place, so FFilled stays in slot order.
    const std::size_t place = PlaceOf(i);
    if (!IsFilled(i)) {
        FHeld[i / 64] |= std::uint64_t(1) << (i % 64);
        FFilled.emplace(FFilled.begin() + std::ptrdiff_t(place));
    }
    return FFilled[place];
}

std::size_t TTreeItem::PlaceOf(int i) const
{
    std::size_t place = 0;
    // Example: with slots 3 and 70 filled, PlaceOf(70) counts one bit in word 0 and none below bit
    // 6 of word 1, so slot 70 sits at FFilled[1].
    for (int word = 0; word < i / 64; ++word)
        place += std::size_t(std::popcount(FHeld[word]));
    const std::uint64_t below = (std::uint64_t(1) << (i % 64)) - 1;
    return place + std::size_t(std::popcount(FHeld[i / 64] & below));
}

TLinkedItem::~TLinkedItem()
{
    // Each step moves the next item out before the item holding it dies, so every item is
    // destroyed with an empty Next and the chain is freed in a loop, not by one nested destructor
    // call per item.
    std::unique_ptr<TLinkedItem> rest = std::move(Next);
    while (rest) {
        rest = std::move(rest->Next);
    }
}

void THashTrie::Insert(std::string_view key, std::uint32_t data)
{
    if (!FRoot) {
        FRoot = std::make_unique<TTreeItem>(0);
    }
    InsertItem(*FRoot, std::make_unique<TLinkedItem>(std::string(key), data), KeyHash(key));
}

void THashTrie::InsertItem(TTreeItem& start, std::unique_ptr<TLinkedItem> item, std::uint32_t hash)
{
    TTreeItem* node = &start;
    for (;;) {
        std::unique_ptr<TTrieEntry>& slot = node->SlotFor(hash & 0xFF);
        if (!slot) {
            slot = std::move(item);
            ++node->UsedSlots;
            return;
        }
        if (TTreeItem* below = slot->AsNode()) {
            node = below;
            hash = OneLevelDown(hash);
            continue;
        }
        if (TCollisionBucket* bucket = slot->AsBucket()) {
            // A bucket is keyed by comparison form, so an equal key has its stored spelling and
            // its data replaced.
            std::string compared = ComparedKey(item->Key);
            bucket->Items.insert_or_assign(std::move(compared),
                                           std::make_pair(std::move(item->Key), item->Data));
            return;
        }
        // An equal key only gets the new data, so a chain never holds two equal keys and length
        // counts distinct ones.
        int length = 0;
        for (auto* chained = static_cast<TLinkedItem*>(slot.get()); chained; chained = chained->Next.get()) {
            if (KeysEqual(chained->Key, item->Key)) {
                chained->Data = item->Data;
                return;
            }
            ++length;
        }
        std::unique_ptr<TLinkedItem> chain(static_cast<TLinkedItem*>(slot.release()));
        if (length < MaxChainLength) {
            item->Next = std::move(chain);
            slot = std::move(item);
            return;
        }
        // At depth 3 every hash byte is spent, so the chain's keys share their whole hash and a
        // split would put them all in one slot again.
        if (node->Depth > DeepestSplittingDepth) {
            item->Next = std::move(chain);
            slot = BucketOf(std::move(item));
            return;
        }
        // The old keys are spread over a new node one level down and the loop goes on into it with
        // the new key's next hash byte; if all eight land in the slot the new key wants, that slot
        // splits once more.
        std::unique_ptr<TTreeItem> split = SplitChain(node->Depth, std::move(chain));
        node = split.get();
        slot = std::move(split);
        hash = OneLevelDown(hash);
    }
}

std::unique_ptr<TTreeItem> THashTrie::SplitChain(int depth, std::unique_ptr<TLinkedItem> chain)
{
    auto node = std::make_unique<TTreeItem>(depth + 1);
    // The keys are hashed anew, so each is rotated by the bytes already used: a child at depth d+1
    // needs byte d+1 low, as the caller's hash does after one more OneLevelDown.
    const int rotation = 8 * (depth + 1);
    while (chain) {
        std::unique_ptr<TLinkedItem> item = std::move(chain);
        chain = std::move(item->Next);
        const std::uint32_t hash = std::rotr(KeyHash(item->Key), rotation);
        InsertItem(*node, std::move(item), hash);
    }
    return node;
}

std::unique_ptr<TCollisionBucket> THashTrie::BucketOf(std::unique_ptr<TLinkedItem> chain) const
{
    auto bucket = std::make_unique<TCollisionBucket>();
    for (TLinkedItem* item = chain.get(); item; item = item->Next.get()) {
        std::string compared = ComparedKey(item->Key);
        bucket->Items.emplace(std::move(compared), std::make_pair(std::move(item->Key), item->Data));
    }
    return bucket;
}

std::optional<std::uint32_t> THashTrie::Lookup(std::string_view key) const
{
    std::uint32_t hash = KeyHash(key);
    const TTreeItem* node = FRoot.get();
    while (node) {
        // Each level takes the next hash byte as InsertItem does, so the walk follows the path the
        // key was stored along.
        TTrieEntry* slot = node->Slot(hash & 0xFF);
        if (!slot) {
            return std::nullopt;
        }
        if (const TCollisionBucket* bucket = slot->AsBucket()) {
            const auto found = bucket->Items.find(ComparedKey(key));
            return found == bucket->Items.end() ? std::nullopt
                                                : std::optional<std::uint32_t>(found->second.second);
        }
        node = slot->AsNode();
        if (!node) {
            for (auto* chained = static_cast<const TLinkedItem*>(slot); chained;
                 chained = chained->Next.get()) {
                if (KeysEqual(chained->Key, key)) {
                    return chained->Data;
                }
            }
            return std::nullopt;
        }
        hash = OneLevelDown(hash);
    }
    return std::nullopt;
}

namespace {

// Returns true when the visitor asked to stop.
bool VisitNode(const TTreeItem& node, const THashTrie::TVisitor& visitor)
{
    bool stop = false;
    for (const std::unique_ptr<TTrieEntry>& slot : node.Filled()) {
        if (const TTreeItem* below = slot->AsNode()) {
            stop = VisitNode(*below, visitor);
        } else if (const TCollisionBucket* bucket = slot->AsBucket()) {
            for (const auto& [compared, item] : bucket->Items)
                visitor(item.first, item.second, stop);
        } else {
            for (auto* chained = static_cast<const TLinkedItem*>(slot.get()); chained;
                 chained = chained->Next.get()) {
                visitor(chained->Key, chained->Data, stop);
            }
        }
        // stop is read only after the whole slot, so a chain or bucket is visited to its end, and
        // a stop set deeper down ends every node above.
        if (stop) {
            return true;
        }
    }
    return false;
}

} // namespace

void THashTrie::ForEach(const TVisitor& visitor) const
{
    if (FRoot) {
        VisitNode(*FRoot, visitor);
    }
}

std::uint32_t TStringHashTrie::KeyHash(std::string_view key) const
{
    // The register starts at all ones and is returned without the final inversion; unless
    // MatchCase, lower-case ASCII letters hash as upper-case, so keys differing only in case land
    // in the same slots.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : key) {
        const unsigned char byte = MatchCase ? static_cast<unsigned char>(c) : UpperAscii(c);
        crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

std::string TStringHashTrie::ComparedKey(std::string_view key) const
{
    std::string compared(key);
    if (!MatchCase) {
        for (char& c : compared) {
            c = static_cast<char>(UpperAscii(static_cast<unsigned char>(c)));
        }
    }
    return compared;
}

bool TStringHashTrie::KeysEqual(std::string_view key1, std::string_view key2) const
{
    if (MatchCase) {
        return key1 == key2;
    }
    return std::ranges::equal(key1, key2, [](char a, char b) {
        return UpperAscii(static_cast<unsigned char>(a)) == UpperAscii(static_cast<unsigned char>(b));
    });
}
