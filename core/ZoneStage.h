// The zone stage: before the DNS, a name whose suffix has a fresh zone index on the user's disk is
// looked up there; one the index holds is settled as registered, with the index's date as its
// source, and every other goes on to the DNS and its registry as before. The index never makes a
// name free: names on hold are in no zone, and a zone is a day behind. The indexes are kept in a
// folder of the data folder, one a suffix.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CheckStage.h"
#include "ZoneIndex.h"

class TZoneShelf
{
  public:
    // An index older than this is not used: the zone has changed too much since.
    static constexpr std::time_t MaxAge = 3 * 24 * 60 * 60;

    explicit TZoneShelf(std::filesystem::path folder) : FFolder(std::move(folder)) {}

    // Where the index of suffix (ASCII, with its dot) is kept.
    std::filesystem::path FileOf(const std::string& suffix) const
    {
        return FFolder / ("zone" + suffix + ".idx");
    }
    const std::filesystem::path& Folder() const { return FFolder; }
    // The index of suffix; none when there is none or it cannot be read (why in why).
    std::shared_ptr<const TZoneIndex> Index(const std::string& suffix, std::string* why = nullptr);
    // Forgets the index read of suffix, after a new one was written.
    void Forget(const std::string& suffix);

  private:
    std::filesystem::path FFolder;
    std::mutex FLock;
    std::map<std::string, std::shared_ptr<const TZoneIndex>> FIndexes; // by suffix; null for none
};

// The date an index was imported, "2026-12-13", as its settled names' source says it.
std::string ZoneDate(std::time_t imported);

// The stage of every run over the indexes of shelf, which lives longer than the runs.
TStageFactory ZoneStage(TZoneShelf& shelf);
