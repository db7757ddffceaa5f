/*
 * Writes and reads the zone index file. The builder sorts and dedupes the hashes and scales each
 * into [0, names·2^17). It splits that range into equal buckets and writes each value as a gap
 * from the one before, or from its bucket's low end. Each gap is a Rice code: the gap's high bits
 * as a run of ones, a zero, then its low 17 bits. A 64-bit start every 256 buckets plus a 32-bit
 * offset per bucket locates any bucket. Open maps the file, checks every size and bucket start,
 * then points into it. Contains decodes gaps in one bucket until it reaches or passes the value.
 */
#include "ZoneIndex.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "SafeFile.h"

namespace {
constexpr char Magic[8] = {'S', 'O', 'L', 'Z', 'I', 'X', '0', '1'};
constexpr std::uint64_t BucketsPerSuper = 256;
// More names than any zone holds (.com has some 160 million); a header saying more is damaged.
constexpr std::uint64_t MaxNames = std::uint64_t(1) << 36;
// The low FingerprintBits (17) bits of a gap, written as they are.
constexpr std::uint64_t LowMask = (std::uint64_t(1) << TZoneIndex::FingerprintBits) - 1;

// The fixed part of the file, then the suffix and the source, padded to 8 bytes; then the supers,
// the offsets (padded to 8 bytes) and the bits, with a word of zeros after them.
struct THeader
{
    char Magic[8];
    // Distinct hashes. Scaled values that collide are written once, so the bits may hold fewer
    // codes than this.
    std::uint64_t Names;
    std::uint64_t Buckets;
    std::int64_t Imported;
    std::uint32_t SuffixBytes;
    std::uint32_t SourceBytes;
    // Counts the word of zeros after the bits too.
    std::uint64_t BitWords;
};

// Rounds up to a multiple of 8: 13 gives 16, 16 stays 16.
std::uint64_t Padded(std::uint64_t bytes)
{
    return (bytes + 7) / 8 * 8;
}

std::uint64_t Supers(std::uint64_t buckets)
{
    // One more than buckets/256, because offsets has buckets+1 entries: 256 buckets need two
    // supers so that the end entry, bucket 256, has one.
    return buckets / BucketsPerSuper + 1;
}

// hash scaled into [0, range).
std::uint64_t Scaled(std::uint64_t hash, std::uint64_t range)
{
    // The high 64 bits of hash·range, i.e. hash·range/2^64, with no division: a hash of 2^63 gives
    // range/2.
    return std::uint64_t((unsigned __int128)hash * range >> 64);
}

// Packs bit fields into 64-bit words, least significant bit first; FUsed is how many bits of the
// last word are taken.
class TBitWriter
{
  public:
    void Put(std::uint64_t value, int bits)
    {
        for (int done = 0; done < bits;) {
            const int room = 64 - int(FUsed);
            const int now = std::min(room, bits - done);
            if (FUsed == 0)
                FWords.push_back(0);
            const std::uint64_t part =
                now == 64 ? value >> done : (value >> done) & ((std::uint64_t(1) << now) - 1);
            FWords.back() |= part << FUsed;
            // When a word fills, FUsed wraps to 0, so the next Put starts a new word.
            FUsed = (FUsed + std::uint64_t(now)) % 64;
            done += now;
        }
    }
    void Ones(std::uint64_t count)
    {
        // Puts the ones 32 at a time, which leaves fewer than 32 for the last Put. A count of 0
        // puts nothing.
        for (; count >= 32; count -= 32)
            Put(0xffffffffu, 32);
        Put((std::uint64_t(1) << count) - 1, int(count));
    }
    // Bits written so far: with 2 words and FUsed 5, that is 128 − 59 = 69.
    std::uint64_t Position() const { return FWords.size() * 64 - (FUsed ? 64 - FUsed : 0); }
    std::vector<std::uint64_t>& Words() { return FWords; }

  private:
    std::vector<std::uint64_t> FWords;
    std::uint64_t FUsed = 0;
};

// 64 bits from bit position of words (which end with a word of zeros).
std::uint64_t Peek(const std::uint64_t* words, std::uint64_t position)
{
    const std::uint64_t word = position / 64, shift = position % 64;
    // A shift of 0 is taken apart because shifting by 64 is undefined. The read of words[word + 1]
    // relies on the closing word of zeros.
    return shift == 0 ? words[word] : words[word] >> shift | words[word + 1] << (64 - shift);
}
} // namespace

std::uint64_t ZoneHash(std::string_view label)
{
    // FNV-1a over the lower-case bytes, then a finalizer that spreads every bit over the word.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : label) {
        // Only ASCII A–Z are folded, so "Example" and "example" hash alike.
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        hash *= 0x100000001b3u;
    }
    hash ^= hash >> 30;
    hash *= 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 27;
    hash *= 0x94d049bb133111ebu;
    return hash ^ hash >> 31;
}

void TZoneIndexBuilder::Write(const std::string& fileName, TZoneInfo info)
{
    std::sort(FHashes.begin(), FHashes.end());
    // A label added more than once collapses to one hash, so Size shrinks after Write.
    FHashes.erase(std::unique(FHashes.begin(), FHashes.end()), FHashes.end());
    const std::uint64_t names = FHashes.size();
    // For example 100 names give a range of 13,107,200, 4 buckets (rounded up from 100/32) and a
    // width of 3,276,800. An empty zone keeps range and buckets at 1.
    const std::uint64_t range = std::max<std::uint64_t>(1, names << TZoneIndex::FingerprintBits);
    const std::uint64_t buckets =
        std::max<std::uint64_t>(1, (names + TZoneIndex::NamesPerBucket - 1) / TZoneIndex::NamesPerBucket);
    const std::uint64_t width = (range + buckets - 1) / buckets;
    std::vector<std::uint64_t> supers(Supers(buckets));
    std::vector<std::uint32_t> offsets(buckets + 1);
    TBitWriter bits;
    // last starts above any scaled value, since values are below range, so the first value is
    // never skipped.
    std::uint64_t bucket = 0, previous = 0, last = ~std::uint64_t(0);
    // Records the start of every bucket up to next, empty ones included, at the current bit
    // position. It also resets previous to the bucket's low end, so a bucket's first gap is
    // measured from bucket·width. Offsets are 32-bit and counted from their super's start.
    const auto open = [&](std::uint64_t next) {
        for (; bucket <= next && bucket <= buckets; ++bucket) {
            if (bucket % BucketsPerSuper == 0)
                supers[bucket / BucketsPerSuper] = bits.Position();
            offsets[bucket] = std::uint32_t(bits.Position() - supers[bucket / BucketsPerSuper]);
            previous = bucket * width;
        }
    };
    for (const std::uint64_t hash : FHashes) {
        // Two hashes may scale to one value: it is kept once.
        const std::uint64_t value = Scaled(hash, range);
        if (value == last)
            continue;
        last = value;
        open(value / width);
        // For example, with width 3,276,800 the value 3,400,000 falls in bucket 1 with a gap of
        // 123,200. Its quotient 123,200 >> 17 is 0, so the code is a single 0 followed by 123,200
        // in 17 bits.
        const std::uint64_t gap = value - previous;
        bits.Ones(gap >> TZoneIndex::FingerprintBits);
        bits.Put(0, 1);
        bits.Put(gap & LowMask, TZoneIndex::FingerprintBits);
        previous = value;
    }
    // Fills the remaining entries through index buckets, the end entry whose start closes the last
    // bucket.
    open(buckets);
    std::vector<std::uint64_t>& words = bits.Words();
    // The word of zeros that lets Peek and Search's 8-byte load read past the last code.
    words.push_back(0);
    THeader header{};
    std::memcpy(header.Magic, Magic, sizeof Magic);
    header.Names = names;
    header.Buckets = buckets;
    header.Imported = info.Imported;
    header.SuffixBytes = std::uint32_t(info.Suffix.size());
    header.SourceBytes = std::uint32_t(info.Source.size());
    header.BitWords = words.size();
    ReplaceFile(
        fileName,
        [&](std::FILE* out) {
            static const char Zeros[8] = {};
            const std::string text = info.Suffix + info.Source;
            const std::uint64_t offsetBytes = offsets.size() * sizeof(std::uint32_t);
            // Writes in the order Open reads: header, suffix then source, padding, supers,
            // offsets, padding, bits. Any short write yields false.
            return std::fwrite(&header, sizeof header, 1, out) == 1 &&
                   std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                   std::fwrite(Zeros, 1, Padded(text.size()) - text.size(), out) ==
                       Padded(text.size()) - text.size() &&
                   std::fwrite(supers.data(), sizeof(std::uint64_t), supers.size(), out) == supers.size() &&
                   std::fwrite(offsets.data(), sizeof(std::uint32_t), offsets.size(), out) ==
                       offsets.size() &&
                   std::fwrite(Zeros, 1, Padded(offsetBytes) - offsetBytes, out) ==
                       Padded(offsetBytes) - offsetBytes &&
                   std::fwrite(words.data(), sizeof(std::uint64_t), words.size(), out) == words.size();
        },
        "the zone index");
}

std::shared_ptr<const TZoneIndex> TZoneIndex::Open(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowFileError("Cannot read the zone index", fileName, errno);
    struct stat status
    {
    };
    const bool sized = ::fstat(fd, &status) == 0;
    // Only a file with bytes is mapped; an empty one is reported as EINVAL.
    void* map = sized && status.st_size > 0
                    ? ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
    // errno is saved before close can change it. The mapping stays valid after the descriptor is
    // closed.
    const int error = errno;
    ::close(fd);
    if (map == MAP_FAILED)
        ThrowFileError("Cannot read the zone index", fileName, sized && status.st_size == 0 ? EINVAL : error);
    // new is used because the constructor is private. From here the destructor unmaps, including
    // when broken() throws.
    std::shared_ptr<TZoneIndex> index(new TZoneIndex);
    index->FMap = map;
    index->FSize = std::size_t(status.st_size);
    const auto* bytes = static_cast<const char*>(map);
    THeader header{};
    const auto broken = [&] {
        throw std::runtime_error(fileName + " is no zone index, or is damaged or cut short: import the zone "
                                            "again to replace it");
    };
    if (index->FSize < sizeof header)
        broken();
    std::memcpy(&header, bytes, sizeof header);
    const std::uint64_t text = Padded(std::uint64_t(header.SuffixBytes) + header.SourceBytes);
    const std::uint64_t supers = Supers(header.Buckets);
    const std::uint64_t offsets = Padded((header.Buckets + 1) * sizeof(std::uint32_t));
    // Every size checked before it is used: a damaged file must never lead a lookup past its end.
    if (std::memcmp(header.Magic, Magic, sizeof Magic) != 0 || header.Names > MaxNames ||
        header.Buckets != std::max<std::uint64_t>(1, (header.Names + NamesPerBucket - 1) / NamesPerBucket) ||
        header.BitWords == 0 || header.BitWords > index->FSize / 8 || header.SuffixBytes > 255 ||
        header.SourceBytes > index->FSize ||
        sizeof header + text + supers * 8 + offsets + header.BitWords * 8 != index->FSize)
        broken();
    const char* at = bytes + sizeof header;
    index->FInfo.Suffix.assign(at, header.SuffixBytes);
    index->FInfo.Source.assign(at + header.SuffixBytes, header.SourceBytes);
    index->FInfo.Imported = std::time_t(header.Imported);
    index->FInfo.Names = header.Names;
    at += text;
    // The 48-byte header and the padded text keep supers, offsets and bits on 8-byte boundaries.
    index->FSuper = reinterpret_cast<const std::uint64_t*>(at);
    index->FOffsets = reinterpret_cast<const std::uint32_t*>(at + supers * 8);
    index->FBits = reinterpret_cast<const std::uint64_t*>(at + supers * 8 + offsets);
    index->FBuckets = header.Buckets;
    const std::uint64_t range = std::max<std::uint64_t>(1, header.Names << FingerprintBits);
    // Recomputed exactly as Write did, so a lookup lands in the bucket the value was written to.
    index->FWidth = (range + header.Buckets - 1) / header.Buckets;
    // Each bucket's bits begin where the one before ends, and the last ends before the word of
    // zeros that closes the bits: a lookup then never reads past the file.
    const std::uint64_t lastBit = (header.BitWords - 1) * 64;
    std::uint64_t before = 0;
    // Checks all buckets+1 starts, the end entry included.
    for (std::uint64_t bucket = 0; bucket <= header.Buckets; ++bucket) {
        const std::uint64_t start = index->BucketStart(bucket);
        if (start < before || start > lastBit)
            broken();
        before = start;
    }
    return index;
}

TZoneIndex::~TZoneIndex()
{
    ::munmap(FMap, FSize);
}

std::uint64_t TZoneIndex::Value(std::string_view label) const
{
    // Must match Write's scaling. Names counts hashes, the same count Write scaled by.
    return Scaled(ZoneHash(label), FInfo.Names << FingerprintBits);
}

std::uint64_t TZoneIndex::BucketStart(std::uint64_t bucket) const
{
    return FSuper[bucket / BucketsPerSuper] + FOffsets[bucket];
}

bool TZoneIndex::Search(std::uint64_t value, std::uint64_t position) const
{
    const std::uint64_t bucket = value / FWidth;
    // The next bucket's start is this bucket's end.
    const std::uint64_t end = BucketStart(bucket + 1);
    // current begins at the bucket's low end, matching the reset in Write's open.
    std::uint64_t current = bucket * FWidth;
    const auto* bytes = reinterpret_cast<const unsigned char*>(FBits);
    while (position < end) {
        // At least 57 bits from position, in one unaligned load: a gap's code nearly always fits.
        std::uint64_t window;
        // Reads 8 bytes from the byte holding position; shifting out up to 7 bits leaves at least
        // 57 valid bits.
        std::memcpy(&window, bytes + position / 8, sizeof window);
        window >>= position % 8;
        // The quotient is the run of ones at the low end.
        std::uint64_t quotient = std::uint64_t(std::countr_one(window));
        // Taken for quotients up to 39. Gaps average about 2^17, so most quotients are 0 or 1.
        if (quotient + 1 + FingerprintBits <= 57) {
            current += quotient << FingerprintBits | (window >> (quotient + 1) & LowMask);
            position += quotient + 1 + FingerprintBits;
        } else {
            // A long run of ones is counted a word at a time through Peek.
            for (quotient = 0;;) {
                const int ones = std::countr_one(Peek(FBits, position));
                quotient += std::uint64_t(ones);
                position += std::uint64_t(ones);
                if (ones < 64)
                    break;
                if (position >= end)
                    return false;
            }
            ++position; // the zero that ends the quotient
            // A code runs past its bucket only in a damaged index: never read past the bits.
            if (position + FingerprintBits > end)
                return false;
            current += quotient << FingerprintBits | (Peek(FBits, position) & LowMask);
            position += FingerprintBits;
        }
        // Values rise within a bucket, so the first one at or past value settles the answer.
        if (current >= value)
            return current == value;
    }
    return false;
}

bool TZoneIndex::Contains(std::string_view label) const
{
    // Value would scale into an empty range here; Write used a range of at least 1.
    if (FInfo.Names == 0)
        return false;
    const std::uint64_t value = Value(label);
    return Search(value, BucketStart(value / FWidth));
}

void TZoneIndex::ContainsMany(std::span<const std::string_view> labels, std::span<bool> found) const
{
    if (FInfo.Names == 0) {
        std::fill(found.begin(), found.end(), false);
        return;
    }
    // Each lookup waits twice on main memory (its bucket's offset, then its bits): a group's waits
    // are asked for together, ahead of the decoding.
    constexpr std::size_t Group = 32;
    std::uint64_t values[Group], starts[Group];
    const auto* bytes = reinterpret_cast<const unsigned char*>(FBits);
    for (std::size_t first = 0; first < labels.size(); first += Group) {
        const std::size_t count = std::min(Group, labels.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = Value(labels[first + i]);
            __builtin_prefetch(FOffsets + values[i] / FWidth);
        }
        for (std::size_t i = 0; i < count; ++i) {
            starts[i] = BucketStart(values[i] / FWidth);
            __builtin_prefetch(bytes + starts[i] / 8);
            // Also fetches the next cache line: a bucket of 32 codes at about 19.6 bits each takes
            // some 78 bytes.
            __builtin_prefetch(bytes + starts[i] / 8 + 64);
        }
        for (std::size_t i = 0; i < count; ++i)
            found[first + i] = Search(values[i], starts[i]);
    }
}
