// Server choice, answer trimming and the free/taken markers, per suffix.
#include "Suffixes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An answer whose characters tell their position, so a trim shows which ones it kept.
std::string Numbered(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('!' + i % 90);
    return text;
}

} // namespace

TEST(Suffixes, EachSuffixAsksItsRegistrysServers)
{
    const struct
    {
        const char* suffix;
        const char* host;
        int spacingMs;
        const char* rdap;
    } rows[] = {
        {".com", "whois.verisign-grs.com", 100, "https://rdap.verisign.com/com/v1/"},
        {".net", "whois.verisign-grs.com", 100, "https://rdap.verisign.com/net/v1/"},
        {".org", "whois.pir.org", 100, "https://rdap.publicinterestregistry.org/rdap/"},
        {".co.uk", "whois.nic.uk", 250, "https://rdap.nominet.uk/uk/"},
        {".me.uk", "whois.nic.uk", 250, "https://rdap.nominet.uk/uk/"},
        {".biz", "whois.nic.biz", 100, "https://rdap.nic.biz/"},
        {".info", "", 100, "https://rdap.identitydigital.services/rdap/"},
    };
    const TWhoisServerTable servers = DefaultWhoisServers();
    // The table has exactly one entry per suffix, so the seven rows cover all of it.
    ASSERT_EQ(servers.size(), Suffixes.size());
    for (const auto& row : rows) {
        // at() throws for a missing suffix, which fails the test instead of reading a default.
        const TWhoisServer& server = servers.at(row.suffix);
        EXPECT_EQ(server.Host, row.host) << row.suffix;
        EXPECT_EQ(server.Port, 43) << row.suffix;
        EXPECT_EQ(server.SpacingMs, row.spacingMs) << row.suffix;
        EXPECT_EQ(server.RdapBase, row.rdap) << row.suffix;
    }
}

TEST(Suffixes, OnlyThinRegistriesOfferMoreInfoAndSuffixesOfOneRegistryShareItsWorker)
{
    const TWhoisServerTable servers = DefaultWhoisServers();
    // Only .com, .net and .org may have MoreInfo set, and each other suffix must have it false.
    for (const auto& [suffix, server] : servers)
        EXPECT_EQ(server.MoreInfo, suffix == ".com" || suffix == ".net" || suffix == ".org") << suffix;
    EXPECT_EQ(RegistryOf(servers.at(".com")), RegistryOf(servers.at(".net")));
    EXPECT_EQ(RegistryOf(servers.at(".co.uk")), "whois.nic.uk");
    EXPECT_NE(RegistryOf(servers.at(".org")), RegistryOf(servers.at(".com")));
    // .info has no WHOIS host, so RegistryOf falls back to its RDAP host.
    EXPECT_EQ(RegistryOf(servers.at(".info")), "rdap.identitydigital.services");
}

TEST(Suffixes, TrimAnswerCutsByCountAlone)
{
    // The cases below show how TrimAnswer works for .com, .net and .org: the first 195 characters
    // go, and if more than 85 remain, only the first (remaining − 86) and the last character stay.
    // For example, 300 leaves 105, then 19 plus the last.
    const std::string n281 = Numbered(281), n300 = Numbered(300), n215 = Numbered(215);
    struct TCase
    {
        std::string suffix;
        std::string answer;
        std::string expected;
    };
    // For .co.uk and .me.uk, an answer of up to 210 characters is kept whole, and a longer one
    // keeps its first (length − 211), so 215 keeps 4. For .biz, .info and an empty suffix, the
    // answer is never cut.
    const std::vector<TCase> cases{
        {".com", Numbered(195), ""},
        {".net", Numbered(196), Numbered(196).substr(195)},
        {".org", Numbered(280), Numbered(280).substr(195)}, // 85 left: no footer cut
        {".com", n281, n281.substr(280)},                   // 86 left: only the last character stays
        {".com", n300, n300.substr(195, 19) + n300.back()},
        {".co.uk", Numbered(210), Numbered(210)},
        {".me.uk", Numbered(211), ""},
        {".co.uk", n215, n215.substr(0, 4)},
        {".biz", n300, n300},
        {".info", n300, n300},
        {"", n300, n300},
        {".com", "Error WSAECONNREFUSED", ""},
        {".co.uk", "Error WSAECONNREFUSED", "Error WSAECONNREFUSED"},
        {".info", "Error WSAETIMEDOUT", "Error WSAETIMEDOUT"},
    };
    // An error text is trimmed like any answer: at 21 characters it becomes empty under .com but
    // is kept under .co.uk and .info.
    for (const auto& c : cases)
        EXPECT_EQ(TrimAnswer(c.answer, c.suffix), c.expected) << c.suffix << " answer of " << c.answer.size();
}

TEST(Suffixes, MarkersAtTheirPlacesSayFree)
{
    struct TCase
    {
        std::string answer;
        std::vector<std::string> freeUnder; // every other suffix must say taken
    };
    const std::vector<std::string> all(Suffixes.begin(), Suffixes.end());
    // A marker counts only at its exact place and case. "No match" after two spaces means free
    // under every suffix, after four spaces only under the .uk ones, and in lower case or cut to
    // "N" it counts under none.
    const std::vector<TCase> cases{
        {"  No match for \"X.COM\".", all},
        {"\r\nNo", all},
        {"    No match", {".co.uk", ".me.uk"}},
        {"NOT FOUND", all},
        {"Not found", {}},
        {"  no match", {}},
        {"  N", {}},
        {"    N", {}},
        {"NO", {}},
        {"", {}},
        {"Error WSAECONNREFUSED", {}},
        {"Domain Name: X.BIZ", {}},
    };
    // Each answer is checked against every suffix, so a marker that is read as free under a suffix
    // it is not listed for fails as well.
    for (const auto& c : cases)
        for (const auto& suffix : all) {
            const bool expected =
                std::find(c.freeUnder.begin(), c.freeUnder.end(), suffix) != c.freeUnder.end();
            EXPECT_EQ(IsAvailableAnswer(c.answer, suffix), expected)
                << '"' << c.answer << "\" under " << suffix;
        }
}
