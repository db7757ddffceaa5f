// Host names to socket addresses, IPv4 and IPv6: the system's resolver runs on a thread of its own
// while the caller waits for it, a wait that a stop abandons at once. Answers are kept for a minute,
// so a run asks the resolver once a minute per server, not once per name. A dotted (or colon)
// address is taken as it stands.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Wait.h"

struct TSocketAddress
{
    sockaddr_storage Address{};
    socklen_t Length = 0;
};

class TResolver
{
  public:
    static constexpr std::chrono::seconds KeepFor{60};

    enum class TStatus
    {
        Resolved,
        NotFound, // no such host, or no address for it
        Aborted,
    };

    // The addresses of host on port, in the resolver's order; Aborted when stop came first.
    TStatus Resolve(const std::string& host, uint16_t port, std::vector<TSocketAddress>& addresses,
                    const TStopSignal* stop);

  private:
    struct TEntry
    {
        std::vector<TSocketAddress> Addresses;
        std::chrono::steady_clock::time_point Until;
    };
    std::map<std::string, TEntry> FCache;
};
