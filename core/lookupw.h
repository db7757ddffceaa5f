// The WHOIS result cache: the names found registered for one suffix, kept in memory in a hash trie
// and on disk in "regi" + suffix + ".cnf", one name per line ended by CR LF, in the user's data
// folder. The scan session keeps one per suffix in use; a cache may be read and added to from
// several threads (a run's feeder asks it, the registry's worker adds to it), so every operation
// takes its lock. Only registered names belong here; whether a run may trust the cache instead of
// asking the registry is the caller's decision.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "HashTrie.h"

class TWhoisCache
{
  public:
    // How often a run writes the cache to its file while names arrive, so a crash loses little.
    static constexpr std::chrono::seconds FlushInterval{10};

    explicit TWhoisCache(std::string fileName) : FFileName(std::move(fileName)) {}

    const std::string& FileName() const { return FFileName; }

    // Reads every line of the file as a name, adding to the names in memory; a missing file is
    // created empty. Throws std::runtime_error naming the file on a file error; nothing is loaded
    // then, so no later save can overwrite the file with part of it. Lines that hold control bytes
    // are no name and are left out; the file is then copied whole beside itself first, and the
    // returned text says so (empty when every line was a name).
    std::string Load();
    bool Loaded() const;

    // Writes the names to the file, replaced whole through a temporary file of the save's own in the
    // same folder, under an advisory lock on a file beside it; names another copy of the program
    // saved there meanwhile are merged in first, so two copies sharing a cache lose none of each
    // other's. The names stay in memory. Throws std::runtime_error naming the file on failure; the
    // old file then stays as it was, and a later save can try again. Does nothing before a load.
    void Save();

    // Adds name, stored once whatever letter case it arrives in.
    void Add(std::string_view name);
    // Whether name is in memory, ignoring the case of ASCII letters.
    bool Contains(std::string_view name) const;

    // Writes the names as Save does, when names were added since the last write and that was at
    // least FlushInterval before now. A write that fails is left for the next one (or the save at
    // the end) to make; false then.
    bool FlushIfDue(std::chrono::steady_clock::time_point now);

  private:
    void Write();

    const std::string FFileName;
    mutable std::mutex FLock;
    TStringHashTrie FNames;
    bool FLoaded = false;
    // Stored as each name's data word; nothing reads it back.
    std::uint32_t FInsertionCounter = 0;
    // Names added since the file was last written, and when that was.
    bool FChanged = false;
    std::chrono::steady_clock::time_point FLastWrite = std::chrono::steady_clock::now();
};

// folder / ("regi" + suffix + ".cnf").
std::string CacheFileFor(const std::filesystem::path& folder, std::string_view suffix);

// The user's data folder for the program: dataHome (an absolute $XDG_DATA_HOME) / "Sollentra", else
// home / ".local/share/Sollentra"; empty when neither is known.
std::filesystem::path UserDataFolder(const char* dataHome, const char* home);

// Moves the cache files of from (where older versions kept them: the folder the program started
// in) into to, where to has no file of that name yet or an empty one, so a cache a user built is not lost;
// their lock files go. Returns the names of the files moved; a file that cannot be moved stays.
std::vector<std::string> MoveCacheFiles(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes what saves and zone imports that never ended (killed) left in folder, the data folder:
// their temporary files ("regi<suffix>.cnf.XXXXXX", "budgets.txt.XXXXXX", "lists.jsonl.XXXXXX",
// "watch.jsonl.XXXXXX"; in its zones folder "zone.com.idx.XXXXXX", "zone.com.idx.new",
// "zone.com.names.part"), each only while no save or import of its file holds the file's lock.
// Returns how many went.
std::size_t RemoveUnfinishedSaves(const std::filesystem::path& folder);
