/*
 * Turns a host name into socket addresses for TResolver::Resolve. A numeric address is read at
 * once with getaddrinfo's numeric-host flag. Any other name goes to a detached thread that runs
 * the blocking getaddrinfo, stores the result in a shared TPending under its mutex, and writes to
 * an eventfd that the caller waits on through WaitFor, so a stop ends the wait. Non-empty answers
 * are cached per host until KeepFor passes. The port is set on each copy only after the lookup,
 * since every lookup asks for port "0".
 */
#include "Resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "Descriptor.h"

namespace {
std::vector<TSocketAddress> Addresses(const addrinfo* list)
{
    std::vector<TSocketAddress> addresses;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        TSocketAddress address;
        // ai_addrlen bytes fit in sockaddr_storage, which is sized to hold an address of any
        // family getaddrinfo returns.
        std::memcpy(&address.Address, entry->ai_addr, entry->ai_addrlen);
        address.Length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    return addresses;
}

std::vector<TSocketAddress> Lookup(const std::string& host, int flags, int& status)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    // Service "0" with AI_NUMERICSERV keeps getaddrinfo from looking up a service name, and
    // SOCK_STREAM gives one entry per address rather than one per socket type.
    status = ::getaddrinfo(host.c_str(), "0", &hints, &list);
    std::vector<TSocketAddress> addresses = status == 0 ? Addresses(list) : std::vector<TSocketAddress>{};
    if (list)
        ::freeaddrinfo(list);
    return addresses;
}

void SetPort(std::vector<TSocketAddress>& addresses, uint16_t port)
{
    for (TSocketAddress& address : addresses) {
        if (address.Address.ss_family == AF_INET)
            reinterpret_cast<sockaddr_in&>(address.Address).sin_port = htons(port);
        else if (address.Address.ss_family == AF_INET6)
            reinterpret_cast<sockaddr_in6&>(address.Address).sin6_port = htons(port);
    }
}

// What the resolver thread hands back. Shared, because a caller that gives up leaves the thread to
// finish on its own.
struct TPending
{
    std::mutex Lock;
    std::vector<TSocketAddress> Addresses;
    TDescriptor Done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};
} // namespace

TResolver::TStatus TResolver::Resolve(const std::string& host, uint16_t port,
                                      std::vector<TSocketAddress>& addresses, const TStopSignal* stop)
{
    addresses.clear();
    if (host.empty())
        return TStatus::NotFound;
    // Asked for each question of a run: a dotted address is read once a minute too.
    const auto now = std::chrono::steady_clock::now();
    if (const auto cached = FCache.find(host); cached != FCache.end() && cached->second.Until > now) {
        addresses = cached->second.Addresses;
    } else {
        int status = 0;
        addresses = Lookup(host, AI_NUMERICHOST, status);
        if (addresses.empty()) {
            // Shared ownership lets the thread still write its result and signal Done after the
            // caller has returned Aborted and dropped its reference.
            auto pending = std::make_shared<TPending>();
            std::thread([pending, host] {
                int threadStatus = 0;
                std::vector<TSocketAddress> found = Lookup(host, 0, threadStatus);
                {
                    std::lock_guard lock(pending->Lock);
                    pending->Addresses = std::move(found);
                }
                const uint64_t one = 1;
                [[maybe_unused]] const auto written = ::write(pending->Done.Get(), &one, sizeof one);
            }).detach();
            pollfd entry{pending->Done.Get(), POLLIN, 0};
            // There is no deadline, so only the thread's write or a stop ends this wait.
            if (WaitFor({&entry, 1}, TDeadline::max(), stop) != TWaitResult::Ready)
                return TStatus::Aborted;
            std::lock_guard lock(pending->Lock);
            addresses = pending->Addresses;
        }
        if (!addresses.empty())
            FCache[host] = {addresses, now + KeepFor};
    }
    // The cached copy keeps the lookup's port 0, so each call sets its own port on the addresses
    // it returns.
    SetPort(addresses, port);
    return addresses.empty() ? TStatus::NotFound : TStatus::Resolved;
}
