#include "SeenNames.h"

namespace {
// FNV-1a over the bytes in lower case, finished by a mixer so the low bits spread well.
uint64_t Fingerprint(std::string_view name, std::string_view suffix)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::string_view part : {name, std::string_view("\0", 1), suffix})
        for (const char c : part) {
            hash ^= uint8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            hash *= 1099511628211ull;
        }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash == 0 ? 1 : hash;
}
} // namespace

bool TSeenNames::Insert(std::string_view name, std::string_view suffix)
{
    // Three quarters full at most, so a search stays short.
    if ((FCount + 1) * 4 > FSlots.size() * 3)
        Grow();
    const uint64_t print = Fingerprint(name, suffix);
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t at = print & mask;; at = (at + 1) & mask) {
        if (FSlots[at] == print)
            return false;
        if (FSlots[at] == 0) {
            FSlots[at] = print;
            ++FCount;
            return true;
        }
    }
}

void TSeenNames::Grow()
{
    std::vector<uint64_t> old;
    old.swap(FSlots);
    FSlots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const std::size_t mask = FSlots.size() - 1;
    for (const uint64_t print : old)
        if (print != 0) {
            std::size_t at = print & mask;
            while (FSlots[at] != 0)
                at = (at + 1) & mask;
            FSlots[at] = print;
        }
}
