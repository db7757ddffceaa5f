// The hash trie behind the WHOIS cache: hashing, case, splitting, the equal-hash bound and traversal.
#include "HashTrie.h"

#include "CrcForge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>
#include <vector>

namespace {

// Forged keys with a lower-case letter are skipped, because upper-casing before hashing would
// change the forged bytes and so the hash.
bool HasLowerCaseLetter(const std::string& key)
{
    for (const char c : key) {
        if (c >= 'a' && c <= 'z') {
            return true;
        }
    }
    return false;
}

// Collects the keys in the order ForEach visits them.
std::vector<std::string> VisitedKeys(const THashTrie& trie)
{
    std::vector<std::string> keys;
    trie.ForEach([&keys](const std::string& key, std::uint32_t, bool&) { keys.push_back(key); });
    return keys;
}

TEST(StringHashTrie, HashIsTheCrcRegisterOfTheUpperCasedKey)
{
    TStringHashTrie trie;
    // The standard CRC-32 of "123456789" is 0xCBF43926; the register is its complement.
    EXPECT_EQ(trie.KeyHash("123456789"), ~0xCBF43926u);
    // With no bytes hashed, the register keeps its starting value of all ones.
    EXPECT_EQ(trie.KeyHash(""), 0xFFFFFFFFu);
    EXPECT_EQ(trie.KeyHash("example"), trie.KeyHash("EXAMPLE"));
    // The bytes 0xE9 and 0xC9 are left unchanged by the case folding, so these keys hash apart.
    EXPECT_NE(trie.KeyHash("caf\xe9"), trie.KeyHash("CAF\xc9")) << "only ASCII letters are upper-cased";
    trie.MatchCase = true;
    EXPECT_NE(trie.KeyHash("example"), trie.KeyHash("EXAMPLE"));
}

TEST(StringHashTrie, KeysDifferingInCaseAreOneKey)
{
    TStringHashTrie trie;
    trie.Insert("Example", 1);
    trie.Insert("EXAMPLE", 2);
    EXPECT_EQ(trie.Lookup("example"), 2u);
    EXPECT_EQ(trie.Lookup("exampl"), std::nullopt);
    // The second insert replaces the value but keeps the stored spelling from the first.
    EXPECT_EQ(VisitedKeys(trie), std::vector<std::string>{"Example"}) << "the first spelling is kept";
}

TEST(StringHashTrie, MatchCaseKeepsKeysDifferingInCaseApart)
{
    TStringHashTrie trie;
    trie.MatchCase = true;
    trie.Insert("Example", 1);
    trie.Insert("EXAMPLE", 2);
    EXPECT_EQ(trie.Lookup("Example"), 1u);
    EXPECT_EQ(trie.Lookup("EXAMPLE"), 2u);
    EXPECT_EQ(trie.Lookup("example"), std::nullopt);
}

TEST(StringHashTrie, TheNinthKeyOfASlotTurnsItIntoANodeOneLevelDown)
{
    // Inserts numbered keys until nine share the low hash byte, which picks the root slot they
    // land in.
    TStringHashTrie trie;
    std::map<std::uint32_t, std::vector<std::string>> byLowByte;
    std::vector<std::string> nine;
    for (int n = 0; nine.empty(); ++n) {
        const std::string key = "name" + std::to_string(n);
        std::vector<std::string>& bucket = byLowByte[trie.KeyHash(key) & 0xFF];
        bucket.push_back(key);
        if (bucket.size() == 9) {
            nine = bucket;
        }
    }
    const std::uint32_t slot = trie.KeyHash(nine.front()) & 0xFF;
    for (std::uint32_t i = 0; i < 8; ++i) {
        trie.Insert(nine[i], i);
    }
    // Up to eight keys share a slot as a chain. The ninth turns that slot into a node one level
    // down, and the root still counts only one used slot.
    ASSERT_EQ(trie.Root()->Slot(int(slot))->AsNode(), nullptr) << "eight keys still form a chain";
    trie.Insert(nine[8], 8);

    const TTreeItem* node = trie.Root()->Slot(int(slot))->AsNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Depth, 1);
    EXPECT_EQ(trie.Root()->UsedSlots, 1);
    for (std::uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(trie.Lookup(nine[i]), i) << nine[i];
    }
    EXPECT_EQ(VisitedKeys(trie).size(), 9u);
}

TEST(StringHashTrie, KeysWithOneAndTheSameHashAreAllKept)
{
    TStringHashTrie trie;
    // WithRegister forges 20 keys whose hash is all this one value, so every split level sees the
    // same byte.
    const std::uint32_t sharedHash = 0x5EED1234u;
    std::vector<std::string> keys;
    for (int n = 0; keys.size() < 20; ++n) {
        const std::string key = WithRegister(trie, "KEY" + std::to_string(n), sharedHash);
        if (!HasLowerCaseLetter(key)) { // upper-casing would change the forged bytes
            ASSERT_EQ(trie.KeyHash(key), sharedHash);
            keys.push_back(key);
        }
    }
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        trie.Insert(keys[i], i);
    }
    // Inserting an existing key again replaces its value instead of adding an entry, so the visit
    // count stays 20.
    trie.Insert(keys[3], 99);
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(trie.Lookup(keys[i]), i == 3 ? 99u : i) << i;
    }
    // A key that is different but has the same forged hash is still told apart by comparing the
    // key, and is not found.
    EXPECT_EQ(trie.Lookup(WithRegister(trie, "OTHER", sharedHash)), std::nullopt);
    EXPECT_EQ(VisitedKeys(trie).size(), keys.size());

    // The splits stop where the hash has no byte left to tell the keys apart.
    const TTreeItem* node = trie.Root();
    // A node at depth d is reached through the slot chosen by hash byte d-1. The rotate brings
    // that byte to the bottom: the low byte for depth 1, bits 8–15 for depth 2 and bits 16–23 for
    // depth 3. Depth 3's slot uses the top byte, and no byte is left to split on below it.
    for (int depth = 1; depth <= 3; ++depth) {
        node = node->Slot(int(std::rotr(sharedHash, 8 * (depth - 1)) & 0xFF))->AsNode();
        ASSERT_NE(node, nullptr) << depth;
        EXPECT_EQ(node->Depth, depth);
    }
    EXPECT_EQ(node->Slot(int(sharedHash >> 24))->AsNode(), nullptr);
    EXPECT_NE(node->Slot(int(sharedHash >> 24))->AsBucket(), nullptr) << "past eight: a bucket in key order";
    std::vector<std::string> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // The bucket holds its keys in sorted order, so traversal yields them sorted whatever the
    // order they were inserted.
    EXPECT_EQ(VisitedKeys(trie), sorted);
}

TEST(StringHashTrie, ForEachGoesBySlotNewestFirstAndStopsAfterTheSlot)
{
    TStringHashTrie trie;
    // Two keys sharing a slot, one in a lower slot and one in a higher slot.
    std::map<std::uint32_t, std::vector<std::string>> byLowByte;
    // Groups 2000 keys by their low hash byte. The shared slot is the first with two keys that is
    // not the lowest slot, so lower and higher fall on either side of it.
    for (int n = 0; n < 2000; ++n) {
        const std::string key = "k" + std::to_string(n);
        byLowByte[trie.KeyHash(key) & 0xFF].push_back(key);
    }
    auto shared = byLowByte.begin();
    while (shared->second.size() < 2 || shared == byLowByte.begin()) {
        ++shared;
    }
    const std::string lower = byLowByte.begin()->second.front();
    const std::string older = shared->second[0];
    const std::string newer = shared->second[1];
    const std::string higher = std::next(shared)->second.front();
    // Inserted out of order: higher first, then older, newer and lower.
    for (const std::string& key : {higher, older, newer, lower}) {
        trie.Insert(key, 0);
    }
    // Slots are visited in ascending order, and inside a slot the key inserted last comes first.
    EXPECT_EQ(VisitedKeys(trie), (std::vector<std::string>{lower, newer, older, higher}));

    std::vector<std::string> visited;
    // Setting stop at newer still lets older, in the same slot, be visited. Traversal stops only
    // after the slot is finished, so higher is skipped.
    trie.ForEach([&](const std::string& key, std::uint32_t, bool& stop) {
        visited.push_back(key);
        if (key == newer) {
            stop = true;
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{lower, newer, older}));
}

} // namespace
