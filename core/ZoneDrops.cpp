#include "ZoneDrops.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "SafeFile.h"

namespace {
// Labels are asked of an index this many at a time: their reads of memory overlap.
constexpr std::size_t Batch = 1 << 16;

// Writes to fileName, a line each, the names of namesFile the index lacks (every one without an index);
// returns how many.
std::uint64_t WriteMissing(const std::string& namesFile, const TZoneIndex* index, const std::string& fileName)
{
    std::uint64_t missing = 0;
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
                    if (!index || !found[i]) {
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

TZoneNamesWriter::TZoneNamesWriter(const std::string& indexFile)
    : FName(ZoneListFile(indexFile, TZoneList::Names)), FTemporary(FName + ".part"),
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
                            const TZoneInfo& info)
{
    const std::string newNames = names.Finish();
    const std::string lastNames = ZoneListFile(indexFile, TZoneList::Names);
    // The last import's index stays readable after the new one is renamed over it: it is mapped.
    std::shared_ptr<const TZoneIndex> last;
    std::error_code absent;
    if (std::filesystem::exists(indexFile, absent) && std::filesystem::exists(lastNames, absent))
        last = TZoneIndex::Open(indexFile);
    builder.Write(indexFile, info);
    TZoneChanges changes;
    if (last) {
        const std::shared_ptr<const TZoneIndex> now = TZoneIndex::Open(indexFile);
        changes.Compared = true;
        changes.Dropped = WriteMissing(lastNames, now.get(), ZoneListFile(indexFile, TZoneList::Dropped));
        changes.Added = WriteMissing(newNames, last.get(), ZoneListFile(indexFile, TZoneList::Added));
    } else {
        std::filesystem::remove(ZoneListFile(indexFile, TZoneList::Dropped), absent);
        std::filesystem::remove(ZoneListFile(indexFile, TZoneList::Added), absent);
    }
    names.Commit();
    return changes;
}
