// What the command line takes from the window's settings file and data folder: the options as the
// window last kept them (the defaults of a check), the suffixes its scans check under, and the
// registry table (built-in rows, country registries, IANA's bootstrap, the Public Suffix List, with
// the "Servers" entries over them).
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "ScanRequest.h"
#include "Suffixes.h"

// The suffix the window's "Type" list opens with: the first it offers.
inline constexpr const char* FirstScanSuffix = ".com";

struct TCliDefaults
{
    TScanOptions Options;
    std::vector<std::string> Suffixes; // the window's scan suffixes: FirstScanSuffix, then its extras
};

// The settings file read as the window reads it; a value that cannot be read keeps its default and
// is named in warnings.
TCliDefaults ReadCliDefaults(std::vector<std::string>& warnings);

// The window's data folder, made when missing: the caches, the budgets, the bootstrap.
QString CliDataFolder();
QString BootstrapFileIn(const QString& dataFolder);

// The table every suffix is asked by; "Servers" entries not understood are named in warnings.
TWhoisServerTable CliRegistryTable(const QString& dataFolder, std::vector<std::string>& warnings);
