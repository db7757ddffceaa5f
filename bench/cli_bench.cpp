// sollentra-cli as a script runs it, against the unlimited loopback registry:
//  - names settled per second by `check --no-dns --format jsonl` over distinct names, against the
//    bare socket loop asking the same names (cli_vs_raw_ratio), the fastest of five rounds of each;
//  - two checks started together against one registry paced at 50 ms, 200 names each: the
//    questions a second the registry saw, over the 20 a second its pace allows
//    (cross_process_rate_vs_pace; about 2 when each process keeps its own pace);
//  - the peak resident memory of `check --no-dns --no-cache` over a big word file, output thrown
//    away, in its first 30 seconds (cli_peak_rss_mb): the file is streamed, not loaded.
//   cli_bench [names] [big-file-lines] [seconds]     (default 100000, 10000000 and 30)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "RawLookup.h"
#include "WhoisTestServer.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int Rounds = 5;

std::string Name(std::size_t i)
{
    std::string name = "w";
    for (std::size_t n = i, digits = 0; digits < 5 || n > 0; ++digits, n /= 26)
        name += static_cast<char>('a' + n % 26);
    return name;
}

// The program with the settings and data of folder, its standard output to output; its pid.
pid_t Start(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
            const std::string& output)
{
    std::cout << std::flush;
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    ::unsetenv("DISPLAY");
    if (!std::freopen(output.c_str(), "w", stdout))
        std::_Exit(127);
    std::vector<char*> argv{const_cast<char*>(SOLLENTRA_CLI)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(SOLLENTRA_CLI, argv.data());
    std::_Exit(127);
}

int Wait(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// VmHWM of the process, in megabytes.
double PeakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    const long count = argc > 1 ? std::atol(argv[1]) : 100000;
    const long bigLines = argc > 2 ? std::atol(argv[2]) : 10000000;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
    if (count <= 0 || bigLines <= 0 || seconds <= 0) {
        std::cerr << "usage: cli_bench [names] [big-file-lines] [seconds]\n";
        return 2;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cli_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string free = "No match for \"{DOMAIN}\".\r\n>>> Last update of whois database <<<\r\n";
    const std::string taken = "   Domain Name: {DOMAIN}\r\n>>> Last update of whois database <<<\r\n";
    TWhoisTestServer server({TWhoisTestServer::Answer(free), TWhoisTestServer::Answer(taken)}, 0,
                            TWhoisTestServer::TAfterScripts::StartAgain);
    std::ofstream(folder / "Sollentra.ini")
        << "[Servers]\nwhois.com=127.0.0.1:" << server.Port() << "\nrdap.com=\nspacing.com=0\n";
    {
        std::ofstream names(folder / "names.txt");
        for (long i = 0; i < count; ++i)
            names << Name(std::size_t(i)) << "\n";
    }

    // Each side five times, taking turns, and the fastest of each: a machine shared with other
    // work slows one side or the other for seconds at a time (on a busy virtual machine, the same
    // bare loop has taken up to eight times its best).
    double cliSeconds = 1e300, rawSeconds = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        const auto cliStart = Clock::now();
        const pid_t cli = Start(folder,
                                {"check", "--no-dns", "--no-cache", "--suffix", ".com", "--format", "jsonl",
                                 (folder / "names.txt").string()},
                                (folder / "out.jsonl").string());
        const int cliStatus = Wait(cli);
        cliSeconds = std::min(cliSeconds, std::chrono::duration<double>(Clock::now() - cliStart).count());
        long lines = 0;
        {
            std::ifstream out(folder / "out.jsonl");
            for (std::string line; std::getline(out, line);)
                ++lines;
        }
        if (cliStatus != 0 || lines != count) {
            std::cerr << "the check ended with status " << cliStatus << " after " << lines << " of " << count
                      << " domains\n";
            return 1;
        }
        const auto rawStart = Clock::now();
        for (long i = 0; i < count; ++i)
            if (RawLookup(server.Port(), Name(std::size_t(i)) + ".com\n").empty()) {
                std::cerr << "unexpected raw answer\n";
                return 1;
            }
        rawSeconds = std::min(rawSeconds, std::chrono::duration<double>(Clock::now() - rawStart).count());
    }
    std::cout << "cli_seconds: " << cliSeconds << "\nraw_seconds: " << rawSeconds
              << "\ncli_vs_raw_ratio: " << rawSeconds / cliSeconds << '\n';

    // Two processes, one registry: they share its pace through the data folder.
    {
        constexpr int SpacingMs = 50, Each = 200;
        const std::filesystem::path shared = folder / "shared";
        std::filesystem::create_directories(shared);
        std::ofstream(shared / "Sollentra.ini") << "[Servers]\nwhois.com=127.0.0.1:" << server.Port()
                                                << "\nrdap.com=\nspacing.com=" << SpacingMs << "\n";
        for (const char* side : {"a", "b"}) {
            std::ofstream names(shared / (std::string(side) + ".txt"));
            for (int i = 0; i < Each; ++i)
                names << side << Name(std::size_t(i)) << "\n";
        }
        const std::size_t before = server.Received().size();
        const auto start = Clock::now();
        std::vector<pid_t> checks;
        for (const char* side : {"a", "b"})
            checks.push_back(Start(shared,
                                   {"check", "--no-dns", "--no-cache", "--suffix", ".com",
                                    (shared / (std::string(side) + ".txt")).string()},
                                   "/dev/null"));
        for (const pid_t check : checks)
            if (Wait(check) != 0) {
                std::cerr << "a paced check failed\n";
                return 1;
            }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const double asked = double(server.Received().size() - before);
        std::cout << "cross_process_questions: " << asked
                  << "\ncross_process_rate_vs_pace: " << asked / elapsed / (1000.0 / SpacingMs) << '\n';
    }

    // The big file: a distinct word a line.
    {
        std::ofstream big(folder / "big.txt");
        for (long line = 0; line < bigLines; ++line)
            big << Name(std::size_t(line)) << '\n';
    }
    const pid_t bigRun =
        Start(folder, {"check", "--no-dns", "--no-cache", "--suffix", ".com", (folder / "big.txt").string()},
              "/dev/null");
    double peak = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        peak = std::max(peak, PeakMegabytes(bigRun));
    }
    ::kill(bigRun, SIGINT);
    const int bigStatus = Wait(bigRun);
    std::cout << "cli_big_run_lines: " << bigLines << "\ncli_big_run_status: " << bigStatus
              << "\ncli_peak_rss_mb: " << peak << '\n';
    std::filesystem::remove_all(folder);
    return 0;
}
