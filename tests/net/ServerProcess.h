// A server program of the tests' own (nsd, unbound), run in the foreground on a loopback port that
// nothing held, and ended with the test.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Descriptor.h"

extern char** environ;

// A UDP and TCP port on 127.0.0.1 that nothing holds now.
inline uint16_t FreePort()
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
    TServerProcess(const std::vector<std::string>& arguments, const std::filesystem::path& output)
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

inline constexpr const char* Nsd = "/usr/sbin/nsd";

// nsd's settings for a server on 127.0.0.1:port keeping its files in folder, before its zones.
inline std::string NsdConfig(const std::filesystem::path& folder, uint16_t port)
{
    const std::string at = "127.0.0.1@" + std::to_string(port);
    return "server:\n  ip-address: " + at + "\n  port: " + std::to_string(port) +
           "\n  username: \"\"\n  chroot: \"\"\n  zonesdir: \"" + folder.string() +
           "\"\n  database: \"\"\n  pidfile: \"" + (folder / "nsd.pid").string() + "\"\n  xfrdfile: \"" +
           (folder / "xfrd.state").string() + "\"\n  zonelistfile: \"" + (folder / "zone.list").string() +
           "\"\nremote-control:\n  control-enable: no\n";
}
