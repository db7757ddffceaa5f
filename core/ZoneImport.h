// Importing a zone: its master file (gzip or plain, as registries and ICANN's zone service deliver
// them) read as a stream into the index of its delegated names, written whole or not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "Wait.h"
#include "ZoneDrops.h"

// Reads zoneFile, the zone of suffix (ASCII, with its dot), and writes the index of its delegated
// names to indexFile, with the names that dropped and came in since the last import beside it;
// the index names source as where the zone came from (the file where it is empty); progress hears
// the bytes of the file read so far; a raised stop ends the import, which then throws
// TZoneStopped and leaves the index in use as it was. Throws TZoneError for a file that is no zone
// of suffix (cut short, no delegation, another zone's SOA), TZoneShrinks as KeepZoneImport does
// unless mayShrink, std::runtime_error naming a file that cannot be read or written.
TZoneImported ImportZoneFile(const std::string& zoneFile, const std::string& suffix,
                             const std::string& indexFile,
                             const std::function<void(std::uint64_t bytesRead)>& progress = {},
                             const TStopSignal* stop = nullptr, const std::string& source = {},
                             bool mayShrink = false);

struct TZoneStopped : std::runtime_error
{
    TZoneStopped() : std::runtime_error("The import was stopped") {}
};
