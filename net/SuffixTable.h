// The table of every suffix the program knows, built from what says which exist and who answers
// for them: the built-in rows of the first seven suffixes, the country registries without RDAP
// (WorldRegistries), IANA's RDAP bootstrap for domain names (RFC 9224) and the ICANN section of the
// Public Suffix List, which names the suffixes below a top-level one (.co.uk, .com.au, .co.jp).
// Keys are the ASCII forms with their leading dot (".xn--p1ai"); users see the Unicode ones.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RegistryTable.h"

// The fewest services a bootstrap must list to replace the one in use: a file cut short, or of
// something else, lists far fewer than IANA's 590.
inline constexpr std::size_t MinBootstrapServices = 500;

// Where the full table of suffixes comes from: the Public Suffix List on this machine, and the
// address of IANA's RDAP bootstrap, fetched when it first is needed and every 30 days (empty: never).
struct TSuffixSources
{
    std::string PublicSuffixFile = "/usr/share/publicsuffix/public_suffix_list.dat";
    std::string BootstrapAddress = "https://data.iana.org/rdap/dns.json";
};

// The copy of the bootstrap in the data folder.
inline constexpr const char* BootstrapFileName = "iana-rdap-dns.json";

struct TBootstrap
{
    std::string Publication;                  // as the file gives it: "2026-03-23T19:00:02Z"
    std::map<std::string, std::string> Bases; // by top-level suffix, with its dot: the RDAP base
    std::size_t Services = 0;
};

// The bootstrap in json, or none with why in why: not JSON, not of the bootstrap's shape, or fewer
// than MinBootstrapServices services. Of a service's bases the first https one is taken.
std::optional<TBootstrap> ParseBootstrap(std::string_view json, std::string& why);

// The suffixes of the list's ICANN section, in ASCII form with their dot; wildcards and exceptions
// name no suffix one registers under, and are left out.
std::vector<std::string> ParsePublicSuffixes(std::string_view list);

// The table: base's rows first (the built-in ones, or a test's), then the world's registries, then
// a row for every suffix of the bootstrap and of the list. A top-level suffix in the bootstrap takes
// its RDAP base from it; a suffix below one is served by its top-level suffix's registry unless a
// row of its own says otherwise; a suffix nobody serves gets a row without service.
TWhoisServerTable BuildSuffixTable(const TWhoisServerTable& base, const TBootstrap* bootstrap,
                                   const std::vector<std::string>& publicSuffixes);

// What a new bootstrap changes against the one in use, for the user to read.
struct TBootstrapChanges
{
    std::vector<std::string> Added, Removed, Moved; // suffixes
};
TBootstrapChanges CompareBootstraps(const TBootstrap& old, const TBootstrap& fresh);
// "12 suffixes added, 3 moved to another RDAP service" or "nothing changed".
std::string DescribeChanges(const TBootstrapChanges& changes);

// The bootstrap and the list read from their files, as at start-up: a file that is missing or
// cannot be read counts as none.
std::optional<TBootstrap> ReadBootstrapFile(const std::string& fileName);
std::vector<std::string> ReadPublicSuffixFile(const std::string& fileName);

// The seven suffixes first and in their order, then every other in the order of its Unicode form:
// how the selectors offer them.
std::vector<std::string> OfferedSuffixes(const TWhoisServerTable& table);
