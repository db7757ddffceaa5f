// What the signals cost in questions: a run over a loopback registry and a loopback DNS server, with
// the DNS first and without. Half the names are delegated, a tenth of those to a parking service;
// the rest are free. A plain run asks the DNS once a name (with the DNS first) and the registry for
// what the DNS left; the signals add the "_for-sale" TXT question of each name the DNS shows taken
// and the DNS question about each registry "free" the DNS was not asked about before.
//
//   signals_extra_questions_per_name          questions added per name, DNS first
//   signals_extra_questions_per_name_no_dns_first   the same for a run that asks the registry first
//
// Usage: signals_bench [names, default 2000]
#include "DnsStage.h"
#include "DnsTestServer.h"
#include "NsResolver.h"
#include "ScanSession.h"
#include "WhoisLookup.h"
#include "WhoisTestServer.h"
#include "Wordings.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include <unistd.h>

namespace {
class TEnd : public TScanEvents
{
  public:
    void NameSettled(const TSettled&) override {}
    void Finished(const TFinished&) override { Done = true; }
    bool Done = false;
};

// The questions a run asks beyond a plain run's, per name.
double ExtraPerName(std::size_t names, bool dnsFirst)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sollentra-signals-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    TDnsTestServer dns;
    TWhoisTestServer registry{{TWhoisTestServer::Answer("No match for \"{DOMAIN}\".\r\n")}};
    std::vector<std::string> delegated, parked;
    std::string words;
    std::map<std::string, std::string> taken;
    for (std::size_t i = 0; i < names; ++i) {
        // Letters only: the default options take digits out of names.
        std::string name = "name";
        for (std::size_t rest = i; name.size() < 8; rest /= 26)
            name += char('a' + rest % 26);
        words += name + '\n';
        if (i % 2 == 0)
            (i % 20 == 0 ? parked : delegated).push_back(name + ".co.uk");
        if (i % 2 == 0)
            taken[name + ".co.uk"] = "Domain name:\r\n    " + name + ".co.uk\r\n";
    }
    dns.Delegate(delegated);
    dns.Park(parked);
    registry.AnswerFor(taken);

    TWhoisServerTable table;
    TWhoisServer& row = table[".co.uk"];
    row.Host = "127.0.0.1";
    row.Port = registry.Port();
    row.SpacingMs = 0;
    row.Wording = FindWording(GenericWording);
    TSessionSetup setup;
    setup.Registries = std::make_shared<const TWhoisServerTable>(std::move(table));
    setup.MakeLookup = [] { return std::make_unique<TWhoisLookup>(); };
    setup.CacheFolder = folder;
    const TNsResolverFactory resolver = [&dns] { return MakeNsResolver(dns.Address(), 300, 1); };
    setup.Stages = {DnsStage(resolver)};
    setup.DelegationCheck = DelegationCheck(resolver);
    std::mutex lock;
    std::condition_variable wake;
    bool woken = false;
    setup.Wake = [&] {
        const std::lock_guard held(lock);
        woken = true;
        wake.notify_one();
    };
    TEnd end;
    {
        TScanSession session(std::move(setup));
        TScanRequest request;
        request.Sources = {{TSourceKind::Text, words}};
        request.Suffixes = {".co.uk"};
        request.Options.DnsFirst = dnsFirst;
        request.Options.UseCache = false;
        if (const std::string refusal = session.Start(request); !refusal.empty()) {
            std::cerr << refusal << '\n';
            std::exit(1);
        }
        while (!end.Done) {
            std::unique_lock held(lock);
            wake.wait(held, [&] { return woken; });
            woken = false;
            held.unlock();
            session.Drain(end);
        }
    }
    std::filesystem::remove_all(folder);
    // A plain run asks each name's NS records once with the DNS first, and never without.
    std::set<std::string> nsAsked;
    std::size_t extra = 0;
    for (const std::string& name : dns.Asked())
        extra += name.starts_with("_for-sale.") || !dnsFirst || !nsAsked.insert(name).second;
    return double(extra) / double(names);
}
} // namespace

int main(int argc, char* argv[])
{
    const std::size_t names = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    if (names == 0) {
        std::cerr << "usage: signals_bench [names]\n";
        return 2;
    }
    for (const bool dnsFirst : {true, false})
        std::printf("signals_extra_questions_per_name%s: %.3f\n", dnsFirst ? "" : "_no_dns_first",
                    ExtraPerName(names, dnsFirst));
    return 0;
}
