// A zone's delegated names on the user's disk, as a compact set read in place (memory-mapped): the
// hash of every name, sorted and stored as Golomb-Rice coded gaps, 32 names a bucket on average,
// each bucket found at once from the hash. A name in the zone is always found; a name not in it is
// wrongly found once in 2^17 (131,072) asks, and the set takes about 19.6 bits a name. Sorted
// fingerprints this exact would need 44 bits a name for .com's 162 million; a filter of 16-bit
// fingerprints errs once in 65,536.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TZoneInfo
{
    std::string Suffix;       // ASCII, with its dot
    std::string Source;       // where the zone came from: a file, a transfer, a download
    std::time_t Imported = 0; // when the zone was read
    std::uint64_t Names = 0;  // delegated names
};

// The hash an index keeps of a name: of its label, in lower case.
std::uint64_t ZoneHash(std::string_view label);

class TZoneIndexBuilder
{
  public:
    void Add(std::string_view label) { FHashes.push_back(ZoneHash(label)); }
    std::size_t Size() const { return FHashes.size(); }
    // Writes the index of every name added to fileName, whole or not at all; Size tells the names
    // kept after it (repeats once). Throws std::runtime_error naming the file.
    void Write(const std::string& fileName, TZoneInfo info);

  private:
    std::vector<std::uint64_t> FHashes;
};

class TZoneIndex
{
  public:
    static constexpr int FingerprintBits = 17;
    static constexpr std::uint64_t NamesPerBucket = 32;

    // Maps fileName; throws std::runtime_error naming it when it cannot be read or holds no index.
    static std::shared_ptr<const TZoneIndex> Open(const std::string& fileName);
    ~TZoneIndex();
    TZoneIndex(const TZoneIndex&) = delete;
    TZoneIndex& operator=(const TZoneIndex&) = delete;

    // Whether label (lower case ASCII, as delegated below the zone's apex) may be in the zone: always
    // for one that is.
    bool Contains(std::string_view label) const;
    // Contains for each of labels into found (as many), a few times faster for many: their reads
    // of memory overlap.
    void ContainsMany(std::span<const std::string_view> labels, std::span<bool> found) const;
    const TZoneInfo& Info() const { return FInfo; }
    std::size_t Bytes() const { return FSize; }

  private:
    TZoneIndex() = default;
    std::uint64_t Value(std::string_view label) const;
    std::uint64_t BucketStart(std::uint64_t bucket) const;
    // Whether value is in its bucket, whose bits begin at position.
    bool Search(std::uint64_t value, std::uint64_t position) const;

    void* FMap = nullptr;
    std::size_t FSize = 0;
    TZoneInfo FInfo;
    std::uint64_t FBuckets = 0, FWidth = 0;
    const std::uint64_t* FSuper = nullptr;   // each 256th bucket's first bit
    const std::uint32_t* FOffsets = nullptr; // each bucket's first bit, after its super's
    const std::uint64_t* FBits = nullptr;
};
