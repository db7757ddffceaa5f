// A zone transfer (AXFR over TCP, RFC 5936) from a server that allows one: the zone's delegated
// names, as the zone file reader gives them, read as the messages come.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Wait.h"
#include "ZoneDrops.h"

// Transfers zone ("se", "co.uk") from the server at address (an IPv4 address or a host name) and port,
// handing on the label of each name delegated one label below its apex, once for a run of NS records of one
// owner. Throws std::runtime_error with why it could not (no connection, a refusal, a transfer cut
// short or silent for waitMs, one that is no zone's); a stop ends it with a std::runtime_error too.
// The longest a transfer may take in all (.com's zone would take far less), and the most messages
// in a row without a record before the server is taken to make no progress.
inline constexpr std::chrono::minutes MaxTransferTime{120};
inline constexpr int MaxEmptyMessages = 1000;

void TransferZone(const std::string& address, std::uint16_t port, std::string_view zone,
                  const std::function<void(std::string_view label)>& delegated,
                  const TStopSignal* stop = nullptr, int waitMs = 30000);

// How an index made by a transfer names its source: this, then "server:port".
constexpr std::string_view TransferSource = "AXFR ";

// Transfers the zone of suffix (ASCII, with its dot) and writes the index of its delegated names to
// indexFile, whole or not at all, with the names that dropped and came in since the last import
// beside it; throws as TransferZone and KeepZoneImport do (TZoneShrinks unless mayShrink), or naming
// a file it cannot write.
TZoneImported ImportZoneTransfer(const std::string& address, std::uint16_t port, const std::string& suffix,
                                 const std::string& indexFile, const TStopSignal* stop = nullptr,
                                 bool mayShrink = false);

// A suffix whose registry lets anyone transfer its zone, and from where: our own table, dated.
struct TZoneTransferRow
{
    std::string Suffix; // ASCII, with its dot
    std::string Server;
    std::string Seen;
};
const std::vector<TZoneTransferRow>& ZoneTransfers();
