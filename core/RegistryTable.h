// The registry table: for every suffix the program knows, where its questions go and how its
// answers are read. One row holds everything known about a suffix's registry, so adding a suffix
// is adding a row. Registries move their servers, so rows are configuration, not protocol: the
// "Servers" section of the settings lays a user's own over them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Wordings.h"

// The pace for a WHOIS server the table does not list, such as a registrar's.
inline constexpr int DefaultWhoisSpacingMs = 100;
// How long a WHOIS server may stay silent before its answer, or pause inside it: registries that
// look a name up slowly answer after seconds.
inline constexpr int DefaultAnswerWaitMs = 10000;

struct TWhoisServer
{
    std::string Host; // a host name or an address; empty where the registry has no WHOIS data
    uint16_t Port = 43;
    int SpacingMs = DefaultWhoisSpacingMs;  // the least time between two questions to Host
    int AnswerWaitMs = DefaultAnswerWaitMs; // the longest Host may stay silent, before or in an answer
    std::string RdapBase;                   // with its path and trailing slash; empty for none
    // The family of wordings its answers are read by; none where none is known, so that the old
    // markers read them.
    const TWording* Wording = nullptr;
    // Whether the registry's record names a registrar whose own server holds the details.
    bool MoreInfo = false;
    // What is sent for a domain, "NAME" standing for it ("NAME/e", "-T dn,ace NAME"); empty: the
    // domain alone.
    std::string Query;
    // The questions the registry allows a user a day, counted across runs; 0: none published.
    int DailyLimit = 0;
};
using TWhoisServerTable = std::map<std::string, TWhoisServer, std::less<>>;
using TRegistryTable = std::shared_ptr<const TWhoisServerTable>;

// A server as users read it: its host, and its port where that is not WHOIS's own 43.
std::string ServerName(std::string_view host, uint16_t port);
// Which registry answers for a suffix, in the one name its worker, pace, limits, budget, hints and
// exports all use: its WHOIS server ("whois.nic.uk", "127.0.0.1:4343"), or its RDAP service's host
// where it has no WHOIS. Suffixes with one registry share its pace, its limits and its worker.
std::string RegistryOf(const TWhoisServer& server);
// The host of an address ("https://rdap.nic.biz/" gives "rdap.nic.biz").
std::string HostOf(std::string_view address);
