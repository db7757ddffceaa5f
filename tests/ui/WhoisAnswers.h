// Answers worded the way the .com registry words them, for the loopback servers to send ("{DOMAIN}"
// stands for the domain asked), and the server table that sends every suffix's questions to one
// loopback server.
#pragma once

#include <cstdint>
#include <string>

#include "Suffixes.h"
#include "Wordings.h"

inline constexpr const char* EndOfRecord = ">>> Last update of whois database: 2026-07-12T12:34:16Z <<<\r\n";

inline std::string FreeComAnswer()
{
    return std::string("No match for \"{DOMAIN}\".\r\n") + EndOfRecord + "\r\nNOTICE: the terms of use\r\n";
}
inline std::string TakenComAnswer()
{
    return std::string("   Domain Name: {DOMAIN}\r\n   Registrar: Example Registrar\r\n") + EndOfRecord +
           "\r\nNOTICE: the terms of use\r\n";
}
// What the panel shows of them for domain: the record, without the terms.
inline std::string ShownFree(const std::string& domain)
{
    return "No match for \"" + domain + "\".\r\n" + EndOfRecord;
}
inline std::string ShownTaken(const std::string& domain)
{
    return "   Domain Name: " + domain + "\r\n   Registrar: Example Registrar\r\n" + EndOfRecord;
}

// A version file on loopback where nothing listens: a window made for a test or a benchmark checks
// for updates, and must never reach beyond this machine to do so.
inline constexpr const char* NoVersionFileAddress = "http://127.0.0.1:9/verno.txt";

inline TWhoisServerTable LoopbackServers(uint16_t port)
{
    TWhoisServerTable servers = DefaultWhoisServers();
    for (auto& [suffix, server] : servers) {
        server.Host = "127.0.0.1";
        server.Port = port;
        server.SpacingMs = 0;
        server.RdapBase.clear();
        // Every suffix shares the one server here: one suffix's daily limit would count them all.
        server.DailyLimit = 0;
    }
    return servers;
}
