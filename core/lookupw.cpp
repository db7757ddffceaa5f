// The WHOIS result cache: names found registered for one suffix, in memory and on disk.
#include "lookupw.h"

#include "RegistryBudgets.h"
#include "SafeFile.h"
#include "ScanFileReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void CreateEmptyFile(const std::string& fileName)
{
    TFileHandle file(std::fopen(fileName.c_str(), "wb"));
    if (!file || std::fclose(file.release()) != 0) {
        ThrowFileError("Cannot create cache file", fileName, errno);
    }
}

// Whether a line of a cache file can be a name (a blank line is the empty one): a binary tail or
// a stray control byte cannot.
bool IsCacheName(std::string_view line)
{
    return std::none_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The names another copy of the program saved to the file since this one loaded it.
void MergeFromFile(TStringHashTrie& names, const std::string& fileName, std::uint32_t& counter)
{
    if (!std::filesystem::exists(fileName)) {
        return;
    }
    TScanFileReader reader(fileName, TScanFileReader::TEnd::AtLastByte);
    std::string line;
    while (reader.ReadLine(line)) {
        if (IsCacheName(line) && !names.Lookup(line)) {
            names.Insert(line, counter++);
        }
    }
}

// Merges, then replaces the file with the names.
void WriteNames(TStringHashTrie& names, const std::string& fileName, std::uint32_t& counter)
{
    const TSaveLock lock(fileName, "Cannot save cache file");
    MergeFromFile(names, fileName, counter);
    ReplaceFile(
        fileName,
        [&names](std::FILE* file) {
            bool written = true;
            names.ForEach([&](const std::string& key, std::uint32_t, bool&) {
                written = written && std::fwrite(key.data(), 1, key.size(), file) == key.size() &&
                          std::fwrite("\r\n", 1, 2, file) == 2;
            });
            return written;
        },
        "Cannot save cache file");
}

bool IsCacheFileName(const std::string& name)
{
    return name.starts_with("regi") && name.ends_with(".cnf");
}

// "regi.com.cnf.Ab12Cd" or "budgets.txt.Ab12Cd": a save's temporary file, as mkostemp names it.
// The files the program keeps in its data folder, beside the caches: each is replaced whole
// through a temporary file named after it.
constexpr std::string_view KeptFiles[] = {TRegistryBudgets::FileName, "lists.jsonl", "watch.jsonl"};

// name without a save's temporary tail ("." and six letters or digits); empty for none.
std::string WithoutSaveTail(const std::string& name)
{
    constexpr std::size_t Tail = 7;
    if (name.size() <= Tail || name[name.size() - Tail] != '.')
        return {};
    for (std::size_t i = name.size() - Tail + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return {};
    return name.substr(0, name.size() - Tail);
}

// The file whose save left name behind in the data folder ("budgets.txt.Ab12Cd": "budgets.txt");
// empty for a file that is no such leftover.
std::string UnfinishedSaveOf(const std::string& name)
{
    const std::string saved = WithoutSaveTail(name);
    if (saved.empty())
        return {};
    if (IsCacheFileName(saved) ||
        std::find(std::begin(KeptFiles), std::end(KeptFiles), saved) != std::end(KeptFiles))
        return saved;
    return {};
}

// The index whose import left name behind in the zones folder: its index, names or lists written
// beside it ("zone.com.idx.Ab12Cd", "zone.com.idx.new", "zone.com.names.part"); empty for none.
std::string UnfinishedImportOf(const std::string& name)
{
    std::string stem;
    for (const std::string_view left : {".idx.new", ".names.part"})
        if (name.ends_with(left))
            stem = name.substr(0, name.size() - left.size());
    if (const std::string saved = WithoutSaveTail(name); stem.empty() && !saved.empty()) {
        for (const std::string_view kind : {".idx", ".names", ".dropped.txt", ".new.txt"})
            if (saved.ends_with(kind))
                stem = saved.substr(0, saved.size() - kind.size());
    }
    if (!stem.starts_with("zone.") || stem.size() <= 5)
        return {};
    return stem + ".idx";
}

// Whether no copy of the program is saving fileName now: its save lock is free.
bool NobodySaving(const std::string& fileName)
{
    const int lock = ::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        return false;
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock); // closing releases the lock
    return free;
}

} // namespace

std::string TWhoisCache::Load()
{
    const std::lock_guard lock(FLock);
    // Read aside, so that a failed load leaves nothing that a save could write.
    TStringHashTrie names;
    std::uint32_t counter = 0;
    std::size_t noNames = 0;
    if (!std::filesystem::exists(FFileName)) {
        CreateEmptyFile(FFileName);
    } else {
        // Read to the last byte: a Ctrl-Z or a binary tail must not cut off the names after it.
        TScanFileReader reader(FFileName, TScanFileReader::TEnd::AtLastByte);
        std::string line;
        while (reader.ReadLine(line)) {
            if (IsCacheName(line)) {
                names.Insert(line, counter++);
            } else {
                ++noNames;
            }
        }
    }
    // The next save leaves out what was no name: the file as it was is kept for whoever wants it.
    std::string told;
    if (noNames > 0) {
        const std::string kept = FFileName + ".broken";
        std::error_code error;
        std::filesystem::copy_file(FFileName, kept, std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            ThrowFileError("Cannot set aside cache file", FFileName, error.value());
        }
        told = "The cache file \"" + FFileName + "\" held " + std::to_string(noNames) +
               (noNames == 1 ? " line that is" : " lines that are") + " no name; the file was kept as \"" +
               kept + "\".";
    }
    // The names added before the load stay.
    FNames.ForEach([&](const std::string& key, std::uint32_t, bool&) {
        if (!names.Lookup(key)) {
            names.Insert(key, counter++);
        }
    });
    FNames.Swap(names);
    FInsertionCounter = counter;
    FLoaded = true;
    return told;
}

bool TWhoisCache::Loaded() const
{
    const std::lock_guard lock(FLock);
    return FLoaded;
}

void TWhoisCache::Write()
{
    WriteNames(FNames, FFileName, FInsertionCounter);
    FChanged = false;
}

void TWhoisCache::Save()
{
    const std::lock_guard lock(FLock);
    if (FLoaded) {
        Write();
    }
}

void TWhoisCache::Add(std::string_view name)
{
    const std::lock_guard lock(FLock);
    FNames.Insert(name, FInsertionCounter++);
    FChanged = true;
}

bool TWhoisCache::Contains(std::string_view name) const
{
    const std::lock_guard lock(FLock);
    return FNames.Lookup(name).has_value();
}

bool TWhoisCache::FlushIfDue(std::chrono::steady_clock::time_point now)
{
    const std::lock_guard lock(FLock);
    if (!FLoaded || !FChanged || now - FLastWrite < FlushInterval) {
        return true;
    }
    FLastWrite = now;
    try {
        Write();
    } catch (const std::runtime_error&) {
        return false;
    }
    return true;
}

std::string CacheFileFor(const std::filesystem::path& folder, std::string_view suffix)
{
    return (folder / ("regi" + std::string(suffix) + ".cnf")).string();
}

std::filesystem::path UserDataFolder(const char* dataHome, const char* home)
{
    // Relative values of XDG_DATA_HOME are to be ignored, as the XDG base directories say.
    if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
        return std::filesystem::path(dataHome) / "Sollentra";
    }
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "Sollentra";
    }
    return {};
}

std::vector<std::string> MoveCacheFiles(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::vector<std::string> moved;
    std::error_code error;
    if (std::filesystem::equivalent(from, to, error)) {
        return moved;
    }
    std::filesystem::create_directories(to, error);
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        const std::string name = entry.path().filename().string();
        // An empty cache there holds nothing to lose (the window makes its favourites' as it starts).
        if (!entry.is_regular_file(error) || !IsCacheFileName(name) ||
            (std::filesystem::exists(to / name, error) &&
             std::filesystem::file_size(to / name, error) != 0)) {
            continue;
        }
        // A rename within one file system, else a copy that is removed once it is whole.
        std::error_code failed;
        std::filesystem::rename(entry.path(), to / name, failed);
        if (failed) {
            failed.clear();
            std::filesystem::copy_file(entry.path(), to / name,
                                       std::filesystem::copy_options::overwrite_existing, failed);
            if (failed) {
                std::filesystem::remove(to / name, error);
                continue;
            }
            std::filesystem::remove(entry.path(), error);
        }
        std::filesystem::remove(entry.path().string() + ".lock", error);
        moved.push_back(name);
    }
    return moved;
}

std::size_t RemoveUnfinishedSaves(const std::filesystem::path& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    const auto removeLeftOf = [&](const std::filesystem::path& in,
                                  std::string (*leftOf)(const std::string&)) {
        for (const auto& entry : std::filesystem::directory_iterator(in, error)) {
            const std::string name = entry.path().filename().string();
            const std::string kept = leftOf(name);
            // A file whose save or import still runs is that one's: only a killed one's goes.
            if (!kept.empty() && NobodySaving((in / kept).string()) &&
                std::filesystem::remove(entry.path(), error))
                ++removed;
        }
    };
    removeLeftOf(folder, UnfinishedSaveOf);
    removeLeftOf(folder / "zones", UnfinishedImportOf);
    return removed;
}
