// The DNS stage's resolver against a real recursive resolver (Debian's unbound) in front of a real
// authoritative server (nsd), both started here on loopback ports of the test's own, as a user's
// own resolver would stand: every answer must agree with the zone the server holds. Skipped where
// the two programs are not installed; CI installs them.
#include "Descriptor.h"
#include "NsResolver.h"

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

extern char** environ;

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Nsd = "/usr/sbin/nsd";
constexpr const char* Unbound = "/usr/sbin/unbound";

// A UDP and TCP port on 127.0.0.1 that nothing holds now.
uint16_t FreePort()
{
    const TDescriptor probe(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// A program run in the foreground of its own, ended with the test.
class TServerProcess
{
  public:
    TServerProcess(const std::vector<std::string>& arguments, const fs::path& output)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (::posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;
    ~TServerProcess()
    {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGTERM);
        int status = 0;
        ::waitpid(FPid, &status, 0);
    }
    bool Started() const { return FPid > 0; }

  private:
    pid_t FPid = -1;
};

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
    Write(folder / "nsd.conf",
          "server:\n  ip-address: " + at + std::to_string(authority) + "\n  port: " +
              std::to_string(authority) + "\n  username: \"\"\n  chroot: \"\"\n  zonesdir: \"" +
              folder.string() + "\"\n  database: \"\"\n  pidfile: \"" + (folder / "nsd.pid").string() +
              "\"\n  xfrdfile: \"" + (folder / "xfrd.state").string() + "\"\n  zonelistfile: \"" +
              (folder / "zone.list").string() + "\"\nremote-control:\n  control-enable: no\n" + zones);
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
