// TRdapClient: one RDAP question (RFC 9082/9083) over HTTPS on libcurl, synchronous on the calling
// thread like the WHOIS client, waiting through the program's one wait so that a stop ends it at
// once, with bounded waits and size.
// RdapResult reads a reply as a verdict and a short text for the "Who Is?" panel.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Verdict.h"

class TStopSignal;

class TRdapClient
{
  public:
    static constexpr std::size_t MaxBodyBytes = 1024 * 1024;
    static constexpr int MaxRedirects = 5;

    struct TReply
    {
        long Status = 0; // the HTTP status; 0 when no reply came
        std::string Body;
        std::optional<double> RetryAfter; // seconds
        std::string Error;                // why no reply came
        bool Aborted = false;
        std::string ContentType; // as the reply named it, lower case, without parameters
        bool OffService = false; // a redirect led to another host than the one asked
    };

    int ConnectTimeoutMs = 15000;
    int TotalTimeoutMs = 30000;

    // GET url with the RDAP media types, following up to MaxRedirects redirects, to https only
    // (plain http on loopback); Aborted when stop came first.
    TReply Get(const std::string& url, const TStopSignal* stop = nullptr);
};

// base + "domain/" + asked; base keeps its path (without it every name would be "not found").
std::string RdapDomainUrl(std::string_view base, std::string_view asked);

// 200 with the record of asked (its ldhName or unicodeName, in any letter case): taken, with its
// statuses and expiry in the signals; 404: free, unless its body says the name is reserved (not
// answered: reserved) or premium (free, with the premium signal); a 200 that says the name is not
// registered but offered as a premium: free, premium; 429: limited, with the server's wait;
// anything else, a record of another domain among them: not answered. The text names the domain,
// its status, registrar, dates and name servers, or says the registry has none. A 404 is free only
// from a registry's own service: one whose body says the service holds no data for the name, or one
// from base where base is a service that is no registry's (the root zone's, a bootstrap
// redirector), is not answered: unsupported, with the reason.
TCheckResult RdapResult(const TRdapClient::TReply& reply, std::string_view asked, std::string_view base = {});
