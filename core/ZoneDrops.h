// Which names left a zone and which came in between two imports. Each import keeps the labels it
// read beside the index (in the zone's order); the next import compares them with its own:
// a label of the last import its new index lacks has dropped (likely free, or soon), a label of
// this import the last index lacks is new. The lists are kept beside the index, a label a line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SafeFile.h"
#include "ZoneIndex.h"

// The files kept beside an index, named after it.
enum class TZoneList
{
    Names,
    Dropped,
    Added
};
std::string ZoneListFile(const std::string& indexFile, TZoneList list);

// Writes the labels an import reads to the names file beside its index, as a temporary file until
// Commit. A label repeated at once (a name's several NS records) is written once.
// One import of a suffix's zone at a time, in every process of the user: the lock beside its index,
// held while this lives. Taken without waiting: a second import is refused at once (two at once
// damaged the names file), and a temporary file of an import that holds no lock is a killed one's.
class TZoneImportLock
{
  public:
    // Throws std::runtime_error saying that another import of the zone runs, or naming the lock
    // file when it cannot be made.
    explicit TZoneImportLock(const std::string& indexFile);
    ~TZoneImportLock();
    TZoneImportLock(const TZoneImportLock&) = delete;
    TZoneImportLock& operator=(const TZoneImportLock&) = delete;

  private:
    int FFile;
};

class TZoneNamesWriter
{
  public:
    // Takes the import's lock; throws std::runtime_error naming the file when it cannot be made.
    explicit TZoneNamesWriter(const std::string& indexFile);
    ~TZoneNamesWriter();
    TZoneNamesWriter(const TZoneNamesWriter&) = delete;
    TZoneNamesWriter& operator=(const TZoneNamesWriter&) = delete;

    void Add(std::string_view label);
    // The temporary file, whole on disk; throws std::runtime_error naming it when it is not.
    const std::string& Finish();
    // Puts the finished file in place of the last import's names.
    void Commit();

  private:
    TZoneImportLock FLock;
    std::string FName, FTemporary, FLast;
    TFileHandle FFile;
};

// Calls take with every label of a names file, or of a list of dropped or new names; throws
// std::runtime_error naming a file that cannot be read whole.
void ForEachZoneName(const std::string& namesFile, const std::function<void(std::string_view label)>& take);
void ForEachZoneLabel(const std::string& listFile, const std::function<void(std::string_view label)>& take);

struct TZoneChanges
{
    bool Compared = false; // false for a suffix's first import: nothing to compare with
    std::uint64_t Dropped = 0, Added = 0;
    std::string NotCompared; // why an import before could not be compared with (its names damaged)
};

// An import that would leave the index with fewer than half the names it holds: a cut file or the
// wrong zone far more often than a registry that lost half its names. Done only when confirmed.
struct TZoneShrinks : std::runtime_error
{
    TZoneShrinks(const std::string& suffix, std::uint64_t before, std::uint64_t after);
};

struct TZoneImported
{
    TZoneInfo Info;
    TZoneChanges Changes;
};

// What every import does once it has read its zone: writes the index of builder to indexFile and
// the labels of names beside it, and, where an import was kept before, the labels that dropped and
// the new ones (a list of none where there was no import before). Whole or not at all: throws
// TZoneError for a zone without a delegation, TZoneShrinks unless mayShrink, std::runtime_error
// naming a file; the index in use then stays. An index in use that is damaged is replaced, and a
// last import whose names cannot be read costs only the comparison (said in NotCompared).
TZoneChanges KeepZoneImport(TZoneIndexBuilder& builder, TZoneNamesWriter& names, const std::string& indexFile,
                            const TZoneInfo& info, bool mayShrink);
