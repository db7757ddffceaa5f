// The "Servers" settings laid over the built-in server table.
#include "ServerSettings.h"

#include <gtest/gtest.h>

// Keys have the form kind.suffix without the suffix's leading dot, while the table's keys carry
// the dot. Each rejected entry is reported as key=value, in the order the entries were given.
TEST(ServerSettings, KnownKeysOverrideAndTheRestIsRejected)
{
    // Accepted entries include a host name, an IPv4 address with a port, an https base, and an
    // empty RDAP base. Rejected entries include an IPv6 literal, an empty suffix, a non-numeric or
    // negative spacing, a non-http RDAP scheme, a host containing a space, a port above 65535, an
    // unknown kind, and a wait under a second.
    const TSettingEntries entries{
        {"whois.org", "whois.example.org"},
        {"whois.biz", "127.0.0.1:4343"},
        {"whois.info", "[::1]"},
        {"rdap.com", "https://rdap.example/com/v1/"},
        {"rdap.net", ""},
        {"spacing.co.uk", "500"},
        {"whois.xyz", "whois.nic.xyz"},
        {"rdap.example", "https://rdap.example/"},
        {"spacing.zz", "300"},
        {"whois.", "whois.nic.dot"},
        {"spacing.com", "fast"},
        {"spacing.net", "-1"},
        {"rdap.org", "ftp://rdap.example/"},
        {"whois.com", "bad host"},
        {"whois.me.uk", "host:99999"},
        {"colour.com", "blue"},
        {"wait.org", "30000"},
        {"wait.com", "500"},
    };
    std::vector<std::string> rejected;
    const TWhoisServerTable servers = ApplyServerSettings(DefaultWhoisServers(), entries, rejected);
    EXPECT_EQ(servers.at(".org").Host, "whois.example.org");
    // A value of the form host:port is split, with the address going to Host and the number to
    // Port.
    EXPECT_EQ(servers.at(".biz").Host, "127.0.0.1");
    EXPECT_EQ(servers.at(".biz").Port, 4343);
    EXPECT_EQ(servers.at(".com").RdapBase, "https://rdap.example/com/v1/");
    EXPECT_EQ(servers.at(".net").RdapBase, "") << "an empty base switches RDAP off";
    EXPECT_EQ(servers.at(".co.uk").SpacingMs, 500);
    EXPECT_EQ(servers.at(".me.uk").SpacingMs, 250) << "each suffix has its own entries";
    EXPECT_EQ(servers.at(".com").Host, "whois.verisign-grs.com");
    EXPECT_EQ(servers.at(".info").Host, "") << "a rejected entry changes nothing";
    // A server or a service for a suffix the table lacks adds the suffix, its wording unknown.
    EXPECT_EQ(servers.at(".xyz").Host, "whois.nic.xyz");
    EXPECT_EQ(servers.at(".xyz").Wording, nullptr);
    EXPECT_EQ(servers.at(".example").RdapBase, "https://rdap.example/");
    // A spacing for a suffix the table lacks is rejected. Unlike a host or an RDAP base, it never
    // adds a row.
    EXPECT_EQ(servers.count(".zz"), 0u) << "a pace alone adds nothing";
    EXPECT_EQ(servers.at(".org").AnswerWaitMs, 30000);
    EXPECT_EQ(servers.at(".com").AnswerWaitMs, DefaultAnswerWaitMs) << "under a second is too short for any";
    EXPECT_EQ(rejected, (std::vector<std::string>{
                            "whois.info=[::1]", "spacing.zz=300", "whois.=whois.nic.dot", "spacing.com=fast",
                            "spacing.net=-1", "rdap.org=ftp://rdap.example/", "whois.com=bad host",
                            "whois.me.uk=host:99999", "colour.com=blue", "wait.com=500"}));
}
