// A DNS server on 127.0.0.1 for tests and benchmarks, over UDP and TCP on one ephemeral port. It
// answers NS questions from the names it is given: delegated ones with NS records (in the answer,
// or only as a delegation in the authority section), names without NS with NOERROR and nothing, all
// others NXDOMAIN; or it misbehaves as told: silent, SERVFAIL for all, a reply cut short over UDP
// (the whole of it over TCP), an answer for another name, garbage, a reply of tens of kilobytes,
// records of another class. Over UDP it may answer after a delay, as a resolver a network away does,
// without holding up the questions behind.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Descriptor.h"

class TDnsTestServer
{
  public:
    enum class TMode
    {
        Answer,
        Silent,
        ServFail,
        Truncate,  // over UDP a reply with TC set and no records; over TCP the answer
        OtherName, // NS records, but for another name than the one asked
        Garbage,
        Huge,  // over UDP cut short; over TCP the answer with a thousand NS records more
        Chaos, // the NS records of class CH, not IN
    };

    TDnsTestServer();
    ~TDnsTestServer();
    TDnsTestServer(const TDnsTestServer&) = delete;
    TDnsTestServer& operator=(const TDnsTestServer&) = delete;

    uint16_t Port() const { return FPort; }
    // "127.0.0.1:port", as the resolver is given it.
    std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

    // Names (without a final dot, any letter case) whose NS records are in the zone.
    void Delegate(std::vector<std::string> names, bool inAuthority = false);
    // Delegated names whose name servers are a parking service's (ns1.sedoparking.com).
    void Park(std::vector<std::string> names);
    // The TXT record of "_for-sale." + each name (RFC 10023); other TXT questions get NXDOMAIN.
    void ForSale(std::map<std::string, std::string> records);
    // Names that exist without NS records.
    void WithoutNs(std::vector<std::string> names);
    // Names whose servers never answer: no reply at all.
    void Lame(std::vector<std::string> names);
    void SetMode(TMode mode);
    // How long each UDP reply waits before it is sent.
    void SetDelay(std::chrono::milliseconds delay);
    // The names asked, over either transport, in order.
    std::vector<std::string> Asked() const;

  private:
    void Run();
    std::string Reply(const std::string& query, bool overTcp);
    void ServeTcp(int connection);
    // Sends the delayed replies that are due; the time until the next one, or -1 for none.
    int SendDue();

    struct TPending
    {
        std::string Reply;
        sockaddr_in To;
    };

    TDescriptor FUdp;
    TDescriptor FTcp;
    TDescriptor FStopRead, FStopWrite;
    uint16_t FPort = 0;
    mutable std::mutex FLock;
    std::set<std::string> FDelegated, FParked, FWithoutNs, FLame;
    std::map<std::string, std::string> FForSale;
    bool FInAuthority = false;
    TMode FMode = TMode::Answer;
    std::chrono::milliseconds FDelay{0};
    std::multimap<std::chrono::steady_clock::time_point, TPending> FPending; // server thread only
    std::vector<std::string> FAsked;
    std::thread FThread;
};
