// Where a suffix's zone is imported from, for the window's "Import now" and the command line
// alike: a zone file on the user's disk, or a transfer from a server that allows one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Wait.h"
#include "ZoneDrops.h"
#include "ZoneStage.h"

struct TZoneSource
{
    std::string Suffix;      // ASCII, with its dot
    std::string File;        // a zone file, gzip or plain; or else
    std::string Server;      // the server the zone is transferred from
    std::uint16_t Port = 53; // the server's
};

// The suffixes whose zones are imported into shelf, in the order of their files' names.
std::vector<std::string> ImportedZones(const TZoneShelf& shelf);

// The source an index names (its file, or "AXFR server:port"), to import its zone again.
TZoneSource ZoneSourceOf(const TZoneInfo& info);

// Imports source's zone into shelf, whole or not at all, so that the next runs use it; progress
// hears the share done (from 0 to 1; a transfer's size is not known beforehand, so it hears -1).
// A raised stop ends it. Throws as the importers do: the index in use then stays.
TZoneImported ImportZone(TZoneShelf& shelf, const TZoneSource& source,
                         const std::function<void(double done)>& progress, const TStopSignal* stop = nullptr);
