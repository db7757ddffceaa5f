// Where a suffix's zone is imported from, for the window's "Import now" and the command line
// alike: a zone file on the user's disk, a transfer from a server that allows one, or ICANN's zone
// data service with the user's account (kept in the data folder, readable by the user alone).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CzdsClient.h"
#include "Wait.h"
#include "ZoneDrops.h"
#include "ZoneStage.h"

struct TCzdsAccess
{
    TCzdsService Service;
    TCzdsAccount Account;
};

struct TZoneSource
{
    std::string Suffix;              // ASCII, with its dot
    std::string File;                // a zone file, gzip or plain; or else
    std::string Server;              // the server the zone is transferred from; or else
    std::uint16_t Port = 53;         // the server's
    std::optional<TCzdsAccess> Czds; // the zone service, downloading the suffix's zone
    bool MayShrink = false;          // the user confirmed an import that drops over half the index

    static TZoneSource OfFile(const std::string& suffix, const std::string& file)
    {
        TZoneSource source;
        source.Suffix = suffix;
        source.File = file;
        return source;
    }
    static TZoneSource OfServer(const std::string& suffix, const std::string& server, std::uint16_t port = 53)
    {
        TZoneSource source;
        source.Suffix = suffix;
        source.Server = server;
        source.Port = port;
        return source;
    }
};

// The account of ICANN's zone service kept in dataFolder's "czds-account" (its username, then its
// password, a line each). Throws std::runtime_error saying how to keep one where there is none, or
// where others than the user may read it.
TCzdsAccount ReadCzdsAccount(const std::string& dataFolder);
// Keeps account there, readable by the user alone; throws std::runtime_error naming the file.
void SaveCzdsAccount(const std::string& dataFolder, const TCzdsAccount& account);

// The suffixes whose zones are imported into shelf, in the order of their files' names.
std::vector<std::string> ImportedZones(const TZoneShelf& shelf);

// The source an index names (its file, "AXFR server:port" or "CZDS" and the zone's address), to
// import its zone again; a download's account is the caller's to fill in.
TZoneSource ZoneSourceOf(const TZoneInfo& info);

class TAppCore;

// Where a download's account comes from: the command line's file (ReadCzdsAccount), the window's
// secret store. It throws std::runtime_error saying how to keep one where none is kept.
using TCzdsAccountSource = std::function<TCzdsAccount()>;

// The source suffix's zone is imported again from: where its index came from, else the transfer
// its registry allows anyone; none for neither. A download takes its account from account (the data
// folder's file where none is given), and may throw as it does.
std::optional<TZoneSource> ZoneSourceFor(TAppCore& core, const std::string& suffix,
                                         const TCzdsAccountSource& account = {});
// A download of suffix's zone from ICANN's zone service, with the account as above.
TZoneSource CzdsSourceFor(TAppCore& core, const std::string& suffix, const TCzdsAccountSource& account = {});

// Imports source's zone into shelf, whole or not at all, so that the next runs use it; progress
// hears the share done (from 0 to 1; a transfer's size is not known beforehand, so it hears -1).
// A raised stop ends it. Throws as the importers do: the index in use then stays.
TZoneImported ImportZone(TZoneShelf& shelf, const TZoneSource& source,
                         const std::function<void(double done)>& progress, const TStopSignal* stop = nullptr);
