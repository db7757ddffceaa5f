// The DNS stage against a registry that allows 5 questions a second, on loopback: a run over .co.uk
// names, most of them delegated at a loopback DNS server, once without the stage and once with it.
//  - dns_first_speedup: the run's time without the stage ÷ its time with it;
//  - dns_first_registry_questions: the questions the registry got in the run with the stage;
//  - dns_first_misfiled: names the two runs filed differently (the registry alone is right).
// Of every ten names nine are delegated; of the rest, half are registered without name servers.
//   dns_bench [names]     (default 1000)
#include "DnsTestServer.h"
#include "NsResolver.h"
#include "ScanSession.h"
#include "WhoisLookup.h"
#include "WhoisTestServer.h"
#include "Wordings.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The registry's rate, and through row.SpacingMs the client's pace as well: 1000 / 5 gives 200 ms
// between questions.
constexpr double Limit = 5; // questions a second

// Distinct names of 6 letters: "w" and the number in base 26.
std::string Name(int i)
{
    std::string name = "w";
    for (int digits = 0; digits < 5; ++digits, i /= 26)
        name += static_cast<char>('a' + i % 26);
    return name;
}

// Results are ignored here, since they are read from the session's lists afterwards; only Finished
// matters, because it ends the drain loop.
class TRecorder : public TScanEvents
{
  public:
    void NameSettled(const TSettled&) override {}
    void Status(const std::string&) override {}
    void Finished(const TFinished&) override { Ended = true; }
    bool Ended = false;
};

struct TOutcome
{
    double Seconds = 0;
    int Questions = 0;
    std::map<std::string, char> Filed; // domain → 'R', 'A' or 'N'
};

// Each run gets a fresh table and its own cache folder ("with" or "without"), so the run with the
// stage starts from nothing the first run left behind.
TOutcome RunOnce(const std::filesystem::path& folder, TWhoisTestServer& registry, const TDnsTestServer& dns,
                 bool dnsFirst)
{
    registry.SetScripts({TWhoisTestServer::Answer("\r\n    No match for \"{DOMAIN}\".\r\n\r\n"
                                                  "    This domain name has not been registered.\r\n")});
    TWhoisServerTable table;
    TWhoisServer& row = table[".co.uk"];
    row.Host = "127.0.0.1";
    row.Port = registry.Port();
    row.SpacingMs = int(1000 / Limit);
    row.Wording = FindWording(GenericWording);

    std::mutex lock;
    std::condition_variable wake;
    bool woken = false;
    const std::filesystem::path caches = folder / (dnsFirst ? "with" : "without");
    std::filesystem::create_directories(caches);
    TSessionSetup setup;
    setup.Registries = std::make_shared<const TWhoisServerTable>(std::move(table));
    setup.MakeLookup = [] { return std::make_unique<TWhoisLookup>(); };
    setup.Stages = {DnsStage([&dns] { return MakeNsResolver(dns.Address()); })};
    setup.CacheFolder = caches;
    // The flag keeps a notify that arrives before the wait from being lost, and it keeps spurious
    // wakeups from draining for no reason.
    setup.Wake = [&] {
        const std::lock_guard guard(lock);
        woken = true;
        wake.notify_one();
    };
    TScanSession session(std::move(setup));

    TScanRequest request;
    request.Sources = {{TSourceKind::File, (folder / "names.txt").string()}};
    request.Suffixes = {".co.uk"};
    request.Options.DnsFirst = dnsFirst;
    TRecorder events;
    const auto start = Clock::now();
    if (const std::string refused = session.Start(request); !refused.empty()) {
        std::cerr << refused << '\n';
        std::exit(1);
    }
    // The lock is released before Drain, so Wake can set the flag again while events are being
    // handled.
    while (!events.Ended) {
        std::unique_lock guard(lock);
        wake.wait(guard, [&] { return woken; });
        woken = false;
        guard.unlock();
        session.Drain(events);
    }
    TOutcome outcome;
    outcome.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.Questions = registry.Connections();
    // A domain in more than one list keeps the last mark written, so 'N' overrides 'A', and 'A'
    // overrides 'R'.
    for (const auto& [list, mark] :
         {std::pair{&session.Registered, 'R'}, {&session.Available, 'A'}, {&session.NotAnswered, 'N'}})
        for (const TResultEntry& entry : list->Entries())
            outcome.Filed[entry.Domain()] = mark;
    return outcome;
}

} // namespace

int main(int argc, char* argv[])
{
    const int names = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (names <= 0 || names > 26 * 26 * 26 * 26 * 26) {
        std::cerr << "usage: dns_bench [names]\n";
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sollentra-dns-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    TDnsTestServer dns;
    TWhoisTestServer registry({TWhoisTestServer::Answer("")});
    registry.LimitRate(
        Limit, 1,
        "Error for \"x.co.uk\".\r\n\r\nthe WHOIS query quota for 127.0.0.1 has been exceeded\r\n"
        "and will be replenished in %.3f seconds\r\n");
    std::vector<std::string> delegated;
    std::map<std::string, std::string> taken;
    {
        std::ofstream file(folder / "names.txt");
        // i % 10 != 0 is delegated and registered; multiples of 20 are registered without
        // delegation; other multiples of 10 are free. So 3 is delegated, 0 is registered only, and
        // 10 is free. The file holds bare names, and the suffix comes from the request.
        for (int i = 0; i < names; ++i) {
            const std::string domain = Name(i) + ".co.uk";
            file << Name(i) << '\n';
            if (i % 10 != 0)
                delegated.push_back(domain);
            if (i % 10 != 0 || i % 20 == 0)
                taken[domain] = "\r\n    Domain name:\r\n        " + domain +
                                "\r\n\r\n    Registrar:\r\n"
                                "        Example Registrar Ltd [Tag = EXAMPLE]\r\n";
        }
    }
    dns.Delegate(delegated);
    registry.AnswerFor(taken);

    // The run without the stage goes first; it gives the reference filing that the second run is
    // compared against.
    const TOutcome without = RunOnce(folder, registry, dns, false);
    const TOutcome with = RunOnce(folder, registry, dns, true);
    std::filesystem::remove_all(folder);

    // Domains that are missing from the staged run or marked differently each count once, and any
    // surplus in the staged run's map is added by its size difference: 100 against 101 entries
    // with one changed mark gives 2.
    int misfiled = 0;
    for (const auto& [domain, mark] : without.Filed)
        misfiled += with.Filed.count(domain) == 0 || with.Filed.at(domain) != mark;
    misfiled += int(with.Filed.size() > without.Filed.size() ? with.Filed.size() - without.Filed.size() : 0);
    const auto registered = [](const TOutcome& outcome) {
        int count = 0;
        for (const auto& filed : outcome.Filed)
            count += filed.second == 'R';
        return count;
    };

    std::cout << "dns_first_names: " << names << '\n'
              << "dns_first_seconds_without: " << without.Seconds << '\n'
              << "dns_first_seconds_with: " << with.Seconds << '\n'
              << "dns_first_speedup: " << without.Seconds / with.Seconds << '\n'
              << "dns_first_registry_questions: " << with.Questions << '\n'
              << "dns_first_registry_questions_without: " << without.Questions << '\n'
              << "dns_first_registered: " << registered(with) << '\n'
              << "dns_first_misfiled: " << misfiled << '\n';
    return 0;
}
