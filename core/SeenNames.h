// The domains a command has already put to a registry, so that no domain is asked twice in one run
// (registries ration their answers). Kept as 64-bit fingerprints of the domain in lower case in one
// open table: a few bytes a name, where a set of strings would cost more than the names themselves.
// Two domains share a fingerprint about once in 2^64 pairs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class TSeenNames
{
  public:
    // Adds name + suffix; false when it was there already, in any letter case.
    bool Insert(std::string_view name, std::string_view suffix);
    std::size_t Count() const { return FCount; }

  private:
    void Grow();

    std::vector<uint64_t> FSlots; // 0 marks an empty slot
    std::size_t FCount = 0;
};
