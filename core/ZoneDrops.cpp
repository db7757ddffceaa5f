#include "ZoneDrops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <unordered_set>
#include <vector>

#include "SafeFile.h"
#include "ZoneFile.h"

namespace {
// Labels are asked of an index this many at a time: their reads of memory overlap.
constexpr std::size_t Batch = 1 << 16;

// Writes to fileName, a line each and once, the names of namesFile the index lacks (every one
// without an index); returns how many. A name whose NS records stand apart in its zone is in the
// names file twice: the missing ones' hashes, few beside the zone, are kept to tell a repeat.
std::uint64_t WriteMissing(const std::string& namesFile, const TZoneIndex* index, const std::string& fileName)
{
    std::uint64_t missing = 0;
    std::unordered_set<std::uint64_t> told;
    ReplaceFile(
        fileName,
        [&](std::FILE* file) {
            std::string labels; // the batch's labels, a line each
            std::vector<std::string_view> views;
            const auto found = std::make_unique<bool[]>(Batch);
            bool written = true;
            const auto flush = [&] {
                if (index)
                    index->ContainsMany(views, std::span(found.get(), views.size()));
                std::string lines;
                for (std::size_t i = 0; i < views.size(); ++i)
                    if ((!index || !found[i]) && told.insert(ZoneHash(views[i])).second) {
                        lines.append(views[i]).push_back('\n');
                        ++missing;
                    }
                written = written && std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
                views.clear();
                labels.clear();
            };
            labels.reserve(Batch * 64);
            ForEachZoneName(namesFile, [&](std::string_view label) {
                // The views point into labels: it is emptied before it would grow.
                if (views.size() == Batch || labels.size() + label.size() + 1 > labels.capacity())
                    flush();
                const std::size_t at = labels.size();
                labels.append(label).push_back('\n');
                views.emplace_back(labels.data() + at, label.size());
            });
            flush();
            return written;
        },
        "Cannot write the zone's changes to");
    return missing;
}
} // namespace

std::string ZoneListFile(const std::string& indexFile, TZoneList list)
{
    const std::string stem =
        indexFile.ends_with(".idx") ? indexFile.substr(0, indexFile.size() - 4) : indexFile;
    switch (list) {
    case TZoneList::Names:
        return stem + ".names";
    case TZoneList::Dropped:
        return stem + ".dropped.txt";
    case TZoneList::Added:
        return stem + ".new.txt";
    }
    return stem;
}

TZoneImportLock::TZoneImportLock(const std::string& indexFile)
    : FFile(::open((indexFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    if (FFile < 0)
        ThrowFileError("Cannot lock the zone index", indexFile, errno);
    if (::flock(FFile, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(FFile);
        if (error == EWOULDBLOCK)
            throw std::runtime_error("Another import of this zone is running (" + indexFile +
                                     "): try again once it has ended.");
        ThrowFileError("Cannot lock the zone index", indexFile, error);
    }
}

TZoneImportLock::~TZoneImportLock()
{
    ::close(FFile); // closing releases the lock
}

TZoneShrinks::TZoneShrinks(const std::string& suffix, std::uint64_t before, std::uint64_t after)
    : std::runtime_error("The zone of " + suffix + " just read holds " + std::to_string(after) +
                         " delegated names where the index holds " + std::to_string(before) +
                         ": more than half would drop, which a cut file or another zone makes far more often "
                         "than a registry")
{
}

TZoneNamesWriter::TZoneNamesWriter(const std::string& indexFile)
    : FLock(indexFile), FName(ZoneListFile(indexFile, TZoneList::Names)), FTemporary(FName + ".part"),
      FFile(std::fopen(FTemporary.c_str(), "wb"))
{
    if (!FFile)
        ThrowFileError("Cannot write the zone's names to", FTemporary, errno);
    std::setvbuf(FFile.get(), nullptr, _IOFBF, 1 << 20);
}

TZoneNamesWriter::~TZoneNamesWriter()
{
    FFile.reset();
    if (!FTemporary.empty()) // not committed
        std::remove(FTemporary.c_str());
}

void TZoneNamesWriter::Add(std::string_view label)
{
    // A zone's labels come sorted or grouped: each is kept as the bytes it shares with the one
    // before, then its own, which halves a sorted zone's names without the cost of compressing.
    const std::size_t shared = std::size_t(
        std::mismatch(label.begin(), label.end(), FLast.begin(), FLast.end()).first - label.begin());
    if ((shared == label.size() && shared == FLast.size()) || label.size() > 255 || !FFile)
        return;
    const unsigned char head[2] = {static_cast<unsigned char>(shared),
                                   static_cast<unsigned char>(label.size() - shared)};
    std::fwrite(head, 1, 2, FFile.get());
    std::fwrite(label.data() + shared, 1, label.size() - shared, FFile.get());
    FLast = label;
}

const std::string& TZoneNamesWriter::Finish()
{
    if (!FFile)
        return FTemporary;
    // On disk before it is renamed in place of the last names.
    const bool written =
        !std::ferror(FFile.get()) && std::fflush(FFile.get()) == 0 && ::fsync(fileno(FFile.get())) == 0;
    const int error = errno;
    if (std::fclose(FFile.release()) != 0 || !written)
        ThrowFileError("Cannot write the zone's names to", FTemporary, written ? errno : error);
    return FTemporary;
}

void TZoneNamesWriter::Commit()
{
    Finish();
    if (std::rename(FTemporary.c_str(), FName.c_str()) != 0)
        ThrowFileError("Cannot write the zone's names to", FName, errno);
    FTemporary.clear();
}

void ForEachZoneName(const std::string& namesFile, const std::function<void(std::string_view label)>& take)
{
    const TFileHandle file(std::fopen(namesFile.c_str(), "rb"));
    if (!file)
        ThrowFileError("Cannot read the zone's names in", namesFile, errno);
    std::vector<unsigned char> block(1 << 20);
    std::size_t held = 0; // bytes of an entry the last block ended inside
    std::string label;
    for (;;) {
        const std::size_t got = std::fread(block.data() + held, 1, block.size() - held, file.get());
        if (got == 0 && std::ferror(file.get()))
            ThrowFileError("Cannot read the zone's names in", namesFile, errno);
        const std::size_t end = held + got;
        std::size_t at = 0;
        while (end - at >= 2 && end - at >= 2u + block[at + 1]) {
            if (block[at] > label.size())
                throw std::runtime_error("The zone's names in " + namesFile + " are damaged");
            label.resize(block[at]);
            label.append(reinterpret_cast<const char*>(block.data() + at + 2), block[at + 1]);
            take(label);
            at += 2u + block[at + 1];
        }
        held = end - at;
        std::memmove(block.data(), block.data() + at, held);
        if (got == 0)
            break;
    }
    if (held != 0)
        throw std::runtime_error("The zone's names in " + namesFile + " are cut short");
}

void ForEachZoneLabel(const std::string& listFile, const std::function<void(std::string_view label)>& take)
{
    const TFileHandle file(std::fopen(listFile.c_str(), "rb"));
    if (!file)
        ThrowFileError("Cannot read the zone's names in", listFile, errno);
    std::vector<char> block(1 << 20);
    std::string partial; // a line the last block ended inside
    while (const std::size_t got = std::fread(block.data(), 1, block.size(), file.get())) {
        std::string_view text(block.data(), got);
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;
             text.remove_prefix(end + 1)) {
            if (partial.empty()) {
                take(text.substr(0, end));
                continue;
            }
            partial.append(text.substr(0, end));
            take(partial);
            partial.clear();
        }
        partial.append(text);
    }
    if (std::ferror(file.get()))
        ThrowFileError("Cannot read the zone's names in", listFile, errno);
    if (!partial.empty())
        take(partial);
}

TZoneChanges KeepZoneImport(TZoneIndexBuilder& builder, TZoneNamesWriter& names, const std::string& indexFile,
                            const TZoneInfo& info, bool mayShrink)
{
    if (builder.Size() == 0)
        throw TZoneError("The zone holds no name delegated under " + info.Suffix +
                         " (no NS record one label below it)");
    const std::string newNames = names.Finish();
    const std::string lastNames = ZoneListFile(indexFile, TZoneList::Names);
    // The last import's index stays readable after the new one is renamed over it: it is mapped. A
    // damaged one is simply replaced.
    std::shared_ptr<const TZoneIndex> last;
    std::error_code absent;
    if (std::filesystem::exists(indexFile, absent)) {
        try {
            last = TZoneIndex::Open(indexFile);
        } catch (const std::runtime_error&) {
        }
    }
    // Written beside the index, compared from there, and put in place last: a failure before the
    // rename leaves the index in use as it was.
    const std::string fresh = indexFile + ".new";
    struct TRemoved
    {
        const std::string& Name;
        bool Keep = false;
        ~TRemoved()
        {
            if (!Keep)
                std::remove(Name.c_str());
        }
    } freshGoes{fresh};
    builder.Write(fresh, info);
    const std::shared_ptr<const TZoneIndex> now = TZoneIndex::Open(fresh);
    if (last && !mayShrink && now->Info().Names < last->Info().Names / 2)
        throw TZoneShrinks(info.Suffix, last->Info().Names, now->Info().Names);
    TZoneChanges changes;
    const std::string dropped = ZoneListFile(indexFile, TZoneList::Dropped);
    const std::string added = ZoneListFile(indexFile, TZoneList::Added);
    if (last && std::filesystem::exists(lastNames, absent)) {
        try {
            changes.Dropped = WriteMissing(lastNames, now.get(), dropped);
            changes.Added = WriteMissing(newNames, last.get(), added);
            changes.Compared = true;
        } catch (const std::runtime_error& failure) {
            changes = {};
            changes.NotCompared = failure.what();
        }
    }
    if (!changes.Compared) {
        std::filesystem::remove(dropped, absent);
        std::filesystem::remove(added, absent);
    }
    if (std::rename(fresh.c_str(), indexFile.c_str()) != 0)
        ThrowFileError("Cannot write the zone index", indexFile, errno);
    freshGoes.Keep = true;
    names.Commit();
    return changes;
}
