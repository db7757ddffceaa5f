/*
 * Applies the user's key=value settings to the WHOIS server table. Each key is a field name
 * ("whois", "rdap", "spacing" or "wait") followed by a suffix, and the suffix is looked up
 * lower-cased in the table. ApplyServerSettings runs Apply on each entry in turn over its own copy
 * of the table and returns that copy. It collects every entry Apply refuses as "key=value": an
 * unknown field, a suffix the table lacks, or a value that does not parse or is out of range. Only
 * "whois" and "rdap" keys may add a suffix the table lacks.
 */
#include "ServerSettings.h"

#include "myutils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace {
std::optional<int> Number(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text fails the parse as well, so "43x" is refused rather than read as 43.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

bool IsHostName(std::string_view host)
{
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
            return false;
    return true;
}

} // namespace

// A bare IPv6 address, with several colons, has no port.
bool SetWhoisHost(TWhoisServer& server, std::string_view value)
{
    if (!IsHostName(value))
        return false;
    const std::size_t colon = value.rfind(':');
    // A single colon marks a port. "whois.nic.xyz:4343" gives host whois.nic.xyz and port 4343.
    // "2001:db8::1" has several colons and is taken whole with port 43, as is a name with no
    // colon.
    if (colon == std::string_view::npos || value.find(':') != colon) {
        server.Host = std::string(value);
        server.Port = 43;
        return true;
    }
    const auto port = Number(value.substr(colon + 1), 1, 65535);
    // A colon at the start, as in ":43", would leave an empty host.
    if (!port || colon == 0)
        return false;
    server.Host = std::string(value.substr(0, colon));
    server.Port = static_cast<uint16_t>(*port);
    return true;
}

namespace {
bool SetRdapBase(TWhoisServer& server, std::string_view value)
{
    const bool web = value.starts_with("https://") || value.starts_with("http://");
    // An empty value passes this check and clears RdapBase.
    if (!value.empty() && (!web || value.find_first_of(" \t\"<>") != std::string_view::npos))
        return false;
    server.RdapBase = std::string(value);
    return true;
}

// ".xyz", ".co.uk": what a suffix a user adds may look like.
bool IsSuffix(std::string_view text)
{
    return text.size() > 1 && text.front() == '.' && text.back() != '.' &&
           std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
           });
}

bool Apply(TWhoisServerTable& servers, const std::string& key, const std::string& value)
{
    // The first field that key starts with decides, so "whois.com" is read as field "whois" with
    // suffix ".com".
    for (const std::string_view field : {"whois", "rdap", "spacing", "wait"}) {
        if (!key.starts_with(field))
            continue;
        const std::string suffix = LowerCase(std::string_view(key).substr(field.size()));
        auto entry = servers.find(suffix);
        // A server or service for a suffix the table lacks adds it; its answers are read by the
        // wording most registries share, then the old markers.
        if (entry == servers.end() && (field == "whois" || field == "rdap") && IsSuffix(suffix))
            entry = servers.emplace(suffix, TWhoisServer{}).first;
        if (entry == servers.end())
            return false;
        TWhoisServer& server = entry->second;
        if (field == "whois")
            return SetWhoisHost(server, value);
        if (field == "rdap")
            return SetRdapBase(server, value);
        if (field == "wait") {
            // The wait is in milliseconds, from 1 s to 120 s, and the spacing below from 0 to 60
            // s.
            const auto wait = Number(value, 1000, 120000);
            if (wait)
                server.AnswerWaitMs = *wait;
            return wait.has_value();
        }
        // Only a "spacing" key reaches this point, since each other field has returned above.
        const auto spacing = Number(value, 0, 60000);
        if (spacing)
            server.SpacingMs = *spacing;
        return spacing.has_value();
    }
    return false;
}
} // namespace

TWhoisServerTable ApplyServerSettings(TWhoisServerTable servers, const TSettingEntries& entries,
                                      std::vector<std::string>& rejected)
{
    for (const auto& [key, value] : entries)
        if (!Apply(servers, key, value))
            rejected.push_back(key + "=" + value);
    return servers;
}
