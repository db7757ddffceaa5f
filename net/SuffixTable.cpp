/*
 * Turns IANA's RDAP bootstrap and the ICANN part of the Public Suffix List from raw text into
 * parsed values, then merges them over given base rows and the world registries into one table
 * keyed by dotted ASCII suffix. BuildSuffixTable needs the bootstrap to be parsed first, because
 * it uses it both to set RDAP bases and to drop generic suffixes that the bootstrap does not list.
 * CompareBootstraps and DescribeChanges turn two parsed bootstraps into a summary for the user.
 * OfferedSuffixes orders the finished table's keys for display.
 */
#include "SuffixTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "Idn.h"
#include "Suffixes.h"
#include "WorldRegistries.h"
#include "myutils.h"

namespace {
using nlohmann::json;

// Returns an empty string when the file cannot be opened, so callers cannot tell a missing file
// from an empty one.
std::string ReadWhole(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The top-level suffix a suffix lies under: ".uk" for ".co.uk".
std::string TopLevel(std::string_view suffix)
{
    // Keeps the text from the last dot onward: ".co.uk" gives ".uk", and a top-level ".uk" gives
    // itself.
    return std::string(suffix.substr(suffix.rfind('.')));
}
} // namespace

std::optional<TBootstrap> ParseBootstrap(std::string_view text, std::string& why)
{
    // With exceptions off, bad or truncated JSON yields a discarded value instead of throwing.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        why = "it is not JSON, or is cut short";
        return std::nullopt;
    }
    if (!document.is_object() || !document.contains("services") || !document["services"].is_array()) {
        why = "it is not an RDAP bootstrap file: it has no list of services";
        return std::nullopt;
    }
    TBootstrap bootstrap;
    if (document.contains("publication") && document["publication"].is_string())
        bootstrap.Publication = document["publication"].get<std::string>();
    for (const json& service : document["services"]) {
        if (!service.is_array() || service.size() < 2 || !service[0].is_array() || !service[1].is_array())
            continue;
        std::string base;
        for (const json& url : service[1])
            if (url.is_string() && (base.empty() || (!base.starts_with("https:") &&
                                                     url.get<std::string>().starts_with("https:"))))
                base = url.get<std::string>();
        if (base.empty())
            continue;
        // Every stored base ends in '/'.
        if (base.back() != '/')
            base += '/';
        bool named = false;
        for (const json& tld : service[0])
            if (tld.is_string() && !tld.get<std::string>().empty()) {
                // Names are lowercased and dotted: "COM" becomes ".com". A later service naming
                // the same suffix overwrites the earlier base.
                bootstrap.Bases["." + LowerCase(tld.get<std::string>())] = base;
                named = true;
            }
        // Only services with a base and at least one non-empty name are counted; the bool adds 0
        // or 1.
        bootstrap.Services += named;
    }
    if (bootstrap.Services < MinBootstrapServices) {
        why = "it lists " + std::to_string(bootstrap.Services) + " services, and IANA's lists more than " +
              std::to_string(MinBootstrapServices);
        return std::nullopt;
    }
    return bootstrap;
}

std::vector<std::string> ParsePublicSuffixes(std::string_view list)
{
    std::vector<std::string> suffixes;
    bool icann = false;
    while (!list.empty()) {
        const std::size_t end = list.find('\n');
        std::string_view line = TrimBlanks(list.substr(0, end));
        // A last line without a newline is consumed whole, which ends the loop.
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        // Only the lines between the ICANN markers count; the marker lines themselves start with
        // "//" and are skipped.
        if (line.starts_with("// ===BEGIN ICANN DOMAINS==="))
            icann = true;
        else if (line.starts_with("// ===END ICANN DOMAINS==="))
            icann = false;
        if (!icann || line.empty() || line.starts_with("//") || line.starts_with('*') ||
            line.starts_with('!'))
            continue;
        // Anything after the first blank or tab on a line is ignored.
        line = line.substr(0, line.find_first_of(" \t"));
        // Most lines are in ASCII form already; mapping them would cost most of the start-up.
        const bool ascii = std::all_of(line.begin(), line.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        });
        // Lines with other characters, including uppercase ASCII, go through ToAscii. A line it
        // cannot map is dropped.
        if (ascii)
            suffixes.push_back("." + std::string(line));
        else if (const std::optional<std::string> mapped = ToAscii(line))
            suffixes.push_back("." + *mapped);
    }
    return suffixes;
}

TWhoisServerTable BuildSuffixTable(const TWhoisServerTable& base, const TBootstrap* bootstrap,
                                   const std::vector<std::string>& publicSuffixes)
{
    TWhoisServerTable table = base;
    // try_emplace lets base rows win over world registry rows for the same suffix.
    for (auto& [suffix, row] : WorldRegistries())
        table.try_emplace(suffix, std::move(row));
    if (bootstrap)
        for (const auto& [suffix, rdap] : bootstrap->Bases)
            table[suffix].RdapBase = rdap;
    for (const std::string& suffix : publicSuffixes) {
        // A suffix that already has a row keeps it, and duplicates in the list are ignored.
        if (table.count(suffix))
            continue;
        // A generic suffix must publish RDAP: one the bootstrap lacks was retired (.fiat, .comcast),
        // and would only ever be "not answered". Country suffixes need not, and stay.
        const bool generic =
            suffix.find('.', 1) == std::string::npos && suffix.size() > 3 && !suffix.starts_with(".xn--");
        if (bootstrap && generic)
            continue;
        const auto top = table.find(TopLevel(suffix));
        // A suffix below a top-level one copies its top-level row. If there is no top-level row,
        // it gets an empty row with no service.
        TWhoisServer row = top == table.end() ? TWhoisServer{} : top->second;
        // The details of a registrar are the first seven's alone.
        row.MoreInfo = false;
        table.emplace(suffix, std::move(row));
    }
    return table;
}

TBootstrapChanges CompareBootstraps(const TBootstrap& old, const TBootstrap& fresh)
{
    TBootstrapChanges changes;
    // Added and Moved come from the fresh bootstrap, Removed from the old one, each in map key
    // order.
    for (const auto& [suffix, base] : fresh.Bases) {
        const auto before = old.Bases.find(suffix);
        if (before == old.Bases.end())
            changes.Added.push_back(suffix);
        else if (before->second != base)
            changes.Moved.push_back(suffix);
    }
    for (const auto& [suffix, base] : old.Bases)
        if (!fresh.Bases.count(suffix))
            changes.Removed.push_back(suffix);
    return changes;
}

std::string DescribeChanges(const TBootstrapChanges& changes)
{
    std::string text;
    // Zero counts are left out and the rest are joined by ", ". For 12 added and 3 moved, the
    // result is "12 suffixes added, 3 suffixes moved to another RDAP service".
    const auto part = [&text](std::size_t count, const char* what) {
        if (count == 0)
            return;
        text += (text.empty() ? "" : ", ") + std::to_string(count) +
                (count == 1 ? " suffix " : " suffixes ") + what;
    };
    part(changes.Added.size(), "added");
    part(changes.Removed.size(), "removed");
    part(changes.Moved.size(), "moved to another RDAP service");
    return text.empty() ? "nothing changed" : text;
}

std::optional<TBootstrap> ReadBootstrapFile(const std::string& fileName)
{
    std::string why;
    const std::string text = ReadWhole(fileName);
    // An empty text skips parsing and gives none. The reason a parse failed is discarded here.
    return text.empty() ? std::nullopt : ParseBootstrap(text, why);
}

std::vector<std::string> ReadPublicSuffixFile(const std::string& fileName)
{
    return ParsePublicSuffixes(ReadWhole(fileName));
}

std::vector<std::string> OfferedSuffixes(const TWhoisServerTable& table)
{
    std::vector<std::string> offered;
    // The seven suffixes come first, but only those in the table. The rest are sorted by their
    // Unicode form, then by key.
    for (const std::string_view suffix : Suffixes)
        if (table.count(suffix))
            offered.emplace_back(suffix);
    std::vector<std::pair<std::string, std::string>> others; // Unicode form, key
    for (const auto& [suffix, row] : table)
        if (std::find(offered.begin(), offered.end(), suffix) == offered.end())
            others.emplace_back(ToUnicode(suffix), suffix);
    std::sort(others.begin(), others.end());
    for (auto& [shown, suffix] : others)
        offered.push_back(std::move(suffix));
    return offered;
}
