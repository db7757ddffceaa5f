// The agent server (sollentra-cli mcp, over standard input and output) against the loopback registry:
//  - 5,000 domains through one check_domains call, against the same through `sollentra-cli check`, on
//    an unlimited registry: the CLI's time over the server's (mcp_check_vs_cli_ratio; 1 is as fast);
//  - from a check_domains call of 500 domains to its first progress notification with a result
//    (mcp_first_result_ms);
//  - two servers checking together against one registry paced at 50 ms: the questions a second it
//    saw over the 20 its pace allows (mcp_two_agents_rate_vs_pace; about 2 if each kept its own).
// The best of three rounds of each (the worst for the pace), every round with a data folder of its
// own (no cache).
//   mcp_bench [domains]     (default 5000)
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WhoisTestServer.h"

namespace {
using Clock = std::chrono::steady_clock;
using TJson = nlohmann::json;
constexpr int Rounds = 3;

std::string Name(std::size_t i)
{
    std::string name = "m";
    for (std::size_t n = i, digits = 0; digits < 5 || n > 0; ++digits, n /= 26)
        name += static_cast<char>('a' + n % 26);
    return name;
}

// A folder with the settings that send .com to port, paced at spacingMs, and an empty data folder.
std::unique_ptr<QTemporaryDir> Folder(uint16_t port, int spacingMs)
{
    auto folder = std::make_unique<QTemporaryDir>();
    std::ofstream(folder->filePath("Sollentra.ini").toStdString())
        << "[Servers]\nwhois.com=127.0.0.1:" << port << "\nrdap.com=\nspacing.com=" << spacingMs << "\n";
    return folder;
}

void Prepare(QProcess& process, const QTemporaryDir& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", folder.path());
    environment.insert("XDG_DATA_HOME", folder.filePath("data"));
    environment.remove("DISPLAY");
    process.setProcessEnvironment(environment);
}

// One server, spoken to as a client would.
class TAgent
{
  public:
    explicit TAgent(const QTemporaryDir& folder)
    {
        Prepare(FProcess, folder);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start(SOLLENTRA_CLI, {"mcp", "--no-dns"});
        FProcess.waitForStarted();
        Write({{"jsonrpc", "2.0"},
               {"id", 1},
               {"method", "initialize"},
               {"params",
                {{"protocolVersion", "2025-06-18"},
                 {"capabilities", TJson::object()},
                 {"clientInfo", {{"name", "bench"}, {"version", "1"}}}}}});
        Next();
        Write({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
    }
    ~TAgent()
    {
        FProcess.closeWriteChannel();
        FProcess.waitForFinished(10000);
    }

    void Call(const std::vector<std::string>& domains)
    {
        Write({{"jsonrpc", "2.0"},
               {"id", 2},
               {"method", "tools/call"},
               {"params",
                {{"name", "check_domains"},
                 {"arguments", {{"domains", domains}, {"dns_first", false}}},
                 {"_meta", {{"progressToken", "p"}}}}}});
    }
    // The next message; none when the server ended.
    std::optional<TJson> Next()
    {
        for (;;) {
            if (const std::size_t end = FPending.find('\n'); end != std::string::npos) {
                TJson message = TJson::parse(FPending.substr(0, end));
                FPending.erase(0, end + 1);
                return message;
            }
            if (!FProcess.waitForReadyRead(60000))
                return std::nullopt;
            FPending += FProcess.readAllStandardOutput().toStdString();
        }
    }
    // Reads until the call's answer; how many results it had.
    std::size_t Answer()
    {
        while (const std::optional<TJson> message = Next())
            if (message->value("id", TJson()) == 2)
                return (*message)["result"]["structuredContent"]["results"].size();
        return 0;
    }

  private:
    void Write(const TJson& message)
    {
        const std::string line = message.dump() + "\n";
        FProcess.write(line.data(), qint64(line.size()));
        FProcess.waitForBytesWritten();
    }

    QProcess FProcess;
    std::string FPending;
};

std::vector<std::string> Domains(std::size_t from, std::size_t count)
{
    std::vector<std::string> domains;
    for (std::size_t i = from; i < from + count; ++i)
        domains.push_back(Name(i) + ".com");
    return domains;
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const std::size_t count = argc > 1 ? std::size_t(std::atol(argv[1])) : 5000;
    TWhoisTestServer registry({TWhoisTestServer::Answer("   Domain Name: {DOMAIN}\r\n")}, 0,
                              TWhoisTestServer::TAfterScripts::StartAgain);

    double cliBest = 1e9, mcpBest = 1e9, firstBest = 1e9, twoWorst = 0;
    for (int round = 0; round < Rounds; ++round) {
        {
            const auto folder = Folder(registry.Port(), 0);
            std::ofstream words(folder->filePath("words.txt").toStdString());
            for (const std::string& domain : Domains(0, count))
                words << domain.substr(0, domain.size() - 4) << '\n';
            words.close();
            QProcess cli;
            Prepare(cli, *folder);
            cli.setStandardOutputFile(QProcess::nullDevice());
            const auto start = Clock::now();
            cli.start(SOLLENTRA_CLI, {"check", "--no-dns", "--min", "1", "--max", "63", "-f", "jsonl",
                                      folder->filePath("words.txt")});
            cli.waitForFinished(600000);
            cliBest = std::min(cliBest, Seconds(Clock::now() - start));
        }
        {
            const auto folder = Folder(registry.Port(), 0);
            TAgent agent(*folder);
            const auto start = Clock::now();
            agent.Call(Domains(0, count));
            const std::size_t results = agent.Answer();
            mcpBest = std::min(mcpBest, Seconds(Clock::now() - start));
            if (results != count)
                std::cerr << "the server settled " << results << " of " << count << " domains\n";
        }
        {
            const auto folder = Folder(registry.Port(), 0);
            TAgent agent(*folder);
            const auto start = Clock::now();
            agent.Call(Domains(0, 500));
            while (const std::optional<TJson> message = agent.Next())
                if (message->value("method", "") == "notifications/progress")
                    break;
            firstBest = std::min(firstBest, Seconds(Clock::now() - start) * 1000);
            agent.Answer();
        }
        {
            // The two share the user's data folder, and with it the registry's pace.
            TWhoisTestServer paced({TWhoisTestServer::Answer("   Domain Name: {DOMAIN}\r\n")}, 0,
                                   TWhoisTestServer::TAfterScripts::StartAgain);
            const auto folder = Folder(paced.Port(), 50);
            TAgent first(*folder), second(*folder);
            constexpr std::size_t Each = 40;
            const auto start = Clock::now();
            first.Call(Domains(0, Each));
            second.Call(Domains(Each, Each));
            const std::size_t settled = first.Answer() + second.Answer();
            const double rate = double(settled) / Seconds(Clock::now() - start);
            twoWorst = std::max(twoWorst, rate / 20);
        }
    }
    std::cout << "mcp_check_vs_cli_ratio: " << cliBest / mcpBest << '\n';
    std::cout << "mcp_first_result_ms: " << firstBest << '\n';
    std::cout << "mcp_two_agents_rate_vs_pace: " << twoWorst << '\n';
    return 0;
}
