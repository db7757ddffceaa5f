// The DNS stage's resolver against a real recursive resolver (Debian's unbound) in front of a real
// authoritative server (nsd), both started here on loopback ports of the test's own, as a user's
// own resolver would stand: every answer must agree with the zone the server holds. Skipped where
// the two programs are not installed; CI installs them.
#include "Descriptor.h"
#include "NsResolver.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Unbound = "/usr/sbin/unbound";

// The zone: names delegated with glue and without, a name that exists without NS records, one
// that does not exist, and a lame delegation whose server never answers. The child zones nsd holds
// too, so that the resolver finds their servers on it.
const std::string Parent = R"($ORIGIN example.
$TTL 300
@ IN SOA ns.example. host.example. 1 3600 600 86400 300
@ IN NS ns.example.
ns IN A 127.0.0.1
alpha IN NS ns1.alpha.example.
ns1.alpha IN A 127.0.0.1
bravo IN NS ns1.alpha.example.
charlie IN A 127.0.0.1
lame IN NS ns.lame.example.
ns.lame IN A 127.0.0.9
)";
std::string Child(const std::string& name)
{
    return "$ORIGIN " + name +
           ".example.\n$TTL 300\n@ IN SOA ns1.alpha.example. host.example. 1 3600 600 86400 300\n"
           "@ IN NS ns1.alpha.example.\n@ IN A 127.0.0.1\n";
}

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file) << text;
}

TEST(RealResolver, EveryVerdictAgreesWithTheZone)
{
    if (!fs::exists(Nsd) || !fs::exists(Unbound))
        GTEST_SKIP() << "nsd and unbound are not installed";
    const fs::path folder = fs::temp_directory_path() / ("sollentra-dns-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const uint16_t authority = FreePort(), resolver = FreePort();
    ASSERT_NE(authority, 0);
    ASSERT_NE(resolver, 0);
    Write(folder / "example.zone", Parent);
    std::string zones = "zone:\n  name: example\n  zonefile: example.zone\n";
    for (const std::string name : {"alpha", "bravo"}) {
        Write(folder / (name + ".zone"), Child(name));
        zones += "zone:\n  name: " + name + ".example\n  zonefile: " + name + ".zone\n";
    }
    const std::string at = "127.0.0.1@";
    Write(folder / "nsd.conf", NsdConfig(folder, authority) + zones);
    Write(folder / "unbound.conf",
          "server:\n  interface: " + at + std::to_string(resolver) + "\n  port: " + std::to_string(resolver) +
              "\n  username: \"\"\n  chroot: \"\"\n  directory: \"" + folder.string() + "\"\n  pidfile: \"" +
              (folder / "unbound.pid").string() +
              "\"\n  use-syslog: no\n  do-not-query-localhost: no\n  module-config: \"iterator\"\n"
              "  do-ip6: no\nstub-zone:\n  name: \"example\"\n  stub-addr: " +
              at + std::to_string(authority) + "\nremote-control:\n  control-enable: no\n");
    {
        const TServerProcess nsd({Nsd, "-d", "-c", (folder / "nsd.conf").string()}, folder / "nsd.out");
        const TServerProcess unbound({Unbound, "-d", "-c", (folder / "unbound.conf").string()},
                                     folder / "unbound.out");
        ASSERT_TRUE(nsd.Started() && unbound.Started());

        const std::map<std::string, bool> zone = {
            {"alpha.example", true},    // delegated, with glue
            {"bravo.example", true},    // delegated, its server named outside it
            {"charlie.example", false}, // exists, without NS records
            {"delta.example", false},   // NXDOMAIN
            {"lame.example", false},    // its server never answers: the registry decides
        };
        const auto ask = [&](int timeoutMs) {
            const auto ns = MakeNsResolver("127.0.0.1:" + std::to_string(resolver), timeoutMs, 2);
            std::map<std::string, TNsAnswer> answers;
            for (const auto& [name, delegated] : zone)
                ns->Ask(name, [&answers, name = name](TNsAnswer answer, const std::vector<std::string>&) {
                    answers[name] = answer;
                });
            const TStopSignal stop;
            const auto until = std::chrono::steady_clock::now() + 20s;
            while (answers.size() < zone.size() && std::chrono::steady_clock::now() < until)
                ns->Wait({}, DeadlineIn(100ms), stop);
            return answers;
        };
        // The servers take a moment to start: asked until the delegated name is seen.
        std::map<std::string, TNsAnswer> answers;
        for (int attempt = 0; attempt < 50; ++attempt) {
            answers = ask(1000);
            if (answers.count("alpha.example") && answers["alpha.example"] == TNsAnswer::Delegated)
                break;
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_EQ(answers.size(), zone.size());
        for (const auto& [name, delegated] : zone)
            EXPECT_EQ(answers[name] == TNsAnswer::Delegated, delegated) << name;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
} // namespace
