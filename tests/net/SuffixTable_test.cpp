// The table of every suffix: IANA's bootstrap read and checked, the Public Suffix List's ICANN
// suffixes, the country registries without RDAP, and how they come together; and each country
// registry's wording through the classifier.
#include "AnswerClassifier.h"
#include "SuffixTable.h"
#include "Suffixes.h"
#include "WorldRegistries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A bootstrap of count services, one suffix each, plus those given.
std::string Bootstrap(int count, const std::string& more = {})
{
    // The given services come first. Each generated one is preceded by a comma only when something
    // is already there, so Bootstrap(0) gives an empty list. Bootstrap(2) gives services t0 and
    // t1, each with one https base.
    std::string services = more;
    for (int i = 0; i < count; ++i)
        services += std::string(services.empty() ? "" : ",") + "[[\"t" + std::to_string(i) +
                    "\"],[\"https://rdap.t" + std::to_string(i) + ".example/\"]]";
    // The publication stamp is fixed, so the parsed Publication can be compared exactly.
    return R"({"version":"1.0","publication":"2026-01-02T03:04:05Z","services":[)" + services + "]}";
}

// Five services, each testing one case. The first has a base with a path. The second has two
// suffixes, one in mixed case, sharing two bases with http listed before https. The third has an
// http-only base without its trailing slash. The fourth has a base for com with a path. The fifth
// has an internationalised suffix in its ASCII form.
const std::string Services =
    R"([["au"],["https://rdap.au.example/rdap/"]],)"
    R"([["aaa","Bbb"],["http://rdap.shared.example/","https://rdap.shared.example/"]],)"
    R"([["kg"],["http://rdap.kg.example"]],)"
    R"([["com"],["https://rdap.verisign.example/com/v1/"]],)"
    R"([["xn--p1ai"],["https://rdap.rf.example/"]])";

// Only lines between the ICANN markers count, so ac before them and the private section are
// ignored. Comments, blank lines, the wildcard rule, and the exception rule are dropped. рф and
// xn--p1ai both appear, so the ASCII form comes out twice.
const std::string Psl = "// comment\n"
                        "ac\n"
                        "// ===BEGIN ICANN DOMAINS===\n"
                        "au\ncom.au\n*.ck\n!www.ck\nfr\n\nрф\n"
                        "co.za\nnet.za\nxx\nxn--p1ai\nuk\nac.uk\ngov.uk\nnhs.uk\nfiat\nxn--qxa6a\n"
                        "// ===END ICANN DOMAINS===\n"
                        "// ===BEGIN PRIVATE DOMAINS===\n"
                        "blogspot.com\n"
                        "// ===END PRIVATE DOMAINS===\n";

TEST(SuffixTable, ABootstrapIsReadAndOneOfAnotherShapeChangesNothing)
{
    std::string why;
    // On failure ParseBootstrap returns nothing and fills why. On success it gives Services, the
    // count of service entries, and Bases, which maps each lower-case suffix with a leading dot to
    // one base.
    const std::optional<TBootstrap> read = ParseBootstrap(Bootstrap(500, Services), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->Publication, "2026-01-02T03:04:05Z");
    // 500 generated services plus the five in Services make 505.
    EXPECT_EQ(read->Services, 505u);
    EXPECT_EQ(read->Bases.at(".au"), "https://rdap.au.example/rdap/");
    // Of a service's bases, the https one is chosen even when it is listed after the http one.
    EXPECT_EQ(read->Bases.at(".bbb"), "https://rdap.shared.example/") << "https first, names in lower case";
    EXPECT_EQ(read->Bases.at(".aaa"), read->Bases.at(".bbb")) << "several suffixes, one service";
    // An http-only base is kept, and a trailing slash is appended when it is missing.
    EXPECT_EQ(read->Bases.at(".kg"), "http://rdap.kg.example/")
        << "an http base as IANA gives it, with its slash";

    const struct
    {
        const char* what;
        std::string text;
        const char* why;
    } bad[] = {
        {"cut short", Bootstrap(600).substr(0, 2000), "it is not JSON, or is cut short"},
        {"not JSON", "<html>Service unavailable</html>", "it is not JSON, or is cut short"},
        {"another shape", R"({"services": {"com": "x"}})",
         "it is not an RDAP bootstrap file: it has no list of services"},
        {"too few services", Bootstrap(12), "it lists 12 services, and IANA's lists more than 500"},
    };
    for (const auto& c : bad) {
        // why is cleared for each case, so each expected message is compared on its own.
        why.clear();
        EXPECT_FALSE(ParseBootstrap(c.text, why)) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
}

TEST(SuffixTable, ThePublicSuffixListGivesItsIcannSuffixesInAsciiForm)
{
    EXPECT_EQ(ParsePublicSuffixes(Psl),
              (std::vector<std::string>{".au", ".com.au", ".fr", ".xn--p1ai", ".co.za", ".net.za", ".xx",
                                        ".xn--p1ai", ".uk", ".ac.uk", ".gov.uk", ".nhs.uk", ".fiat",
                                        ".xn--qxa6a"}));
}

TEST(SuffixTable, EverySuffixHasItsRegistryOrSaysItHasNone)
{
    std::string why;
    const std::optional<TBootstrap> bootstrap = ParseBootstrap(Bootstrap(500, Services), why);
    ASSERT_TRUE(bootstrap);
    // BuildSuffixTable merges three sources: the built-in servers, the bootstrap's RDAP bases, and
    // the list's suffixes. Each row below gives the expected WHOIS host, RDAP base, and wording
    // name, where an empty string means none.
    const TWhoisServerTable table =
        BuildSuffixTable(DefaultWhoisServers(), &*bootstrap, ParsePublicSuffixes(Psl));
    const struct
    {
        const char* suffix;
        const char* host;
        const char* rdap;
        const char* wording;
    } rows[] = {
        {".com", "whois.verisign-grs.com", "https://rdap.verisign.example/com/v1/", "generic"}, // moved base
        {".co.uk", "whois.nic.uk", "https://rdap.nominet.uk/uk/", "generic"}, // the built-in row
        {".au", "", "https://rdap.au.example/rdap/", ""},
        {".com.au", "", "https://rdap.au.example/rdap/", ""},        // served by its top-level suffix
        {".de", "whois.denic.de", "", "denic"},                      // WHOIS only
        {".co.za", "coza-whois.registry.net.za", "", "za-registry"}, // a row of its own
        {".net.za", "", "", ""},                                     // nobody serves it: no service
        {".xx", "", "", ""},
        {".es", "", "", ""}, // web only
        {".xn--p1ai", "whois.tcinet.ru", "https://rdap.rf.example/", "tcinet"},
        // Below .uk, suffixes Nominet's records do not hold: Jisc's, or none known, never Nominet's.
        {".ac.uk", "whois.ac.uk", "", "generic"},
        {".gov.uk", "whois.gov.uk", "", "generic"},
        {".nhs.uk", "", "", ""},
        {".police.uk", "", "", ""},
        {".edu.cn", "whois.edu.cn", "", "generic"},
        {".fed.us", "whois.nic.gov", "", "generic"},
        // International suffixes of registries whose wording the table has.
        {".xn--qxa6a", "whois.eu", "", "eurid"},
        {".xn--90a3ac", "whois.rnids.rs", "", "rnids"},
        {".xn--j6w193g", "whois.hkirc.hk", "", "hkirc"},
        {".xn--fiqs8s", "whois.cnnic.cn", "", "cnnic"},
        {".xn--mgbx4cd0ab", "whois.mynic.my", "", "available-for-registration"},
        {".xn--qxam", "", "", ""},
        {".xn--90ae", "whois.register.bg", "", "register-bg"},
        {".sh", "whois.nic.sh", "", "generic"},
    };
    for (const auto& row : rows) {
        // ASSERT stops at a missing row, because table.at would otherwise throw.
        ASSERT_TRUE(table.count(row.suffix)) << row.suffix;
        const TWhoisServer& server = table.at(row.suffix);
        EXPECT_EQ(server.Host, row.host) << row.suffix;
        EXPECT_EQ(server.RdapBase, row.rdap) << row.suffix;
        // A null Wording compares as the empty name.
        EXPECT_EQ(server.Wording ? server.Wording->Name : "", row.wording) << row.suffix;
    }
    EXPECT_EQ(table.count(".blogspot.com"), 0u) << "private suffixes are not registries'";
    // .ck appears in the list only as wildcard and exception rules, so no row comes from it.
    EXPECT_EQ(table.count(".ck"), 0u);
    EXPECT_EQ(table.count(".fiat"), 0u) << "a generic suffix the bootstrap lacks was retired";
    EXPECT_EQ(BuildSuffixTable(DefaultWhoisServers(), nullptr, ParsePublicSuffixes(Psl)).count(".fiat"), 1u)
        << "until the bootstrap comes, the list's suffixes are offered";
    // Built-in fields that the bootstrap does not supply survive the merge: the query format, the
    // spacing, the daily limit, and MoreInfo.
    EXPECT_EQ(table.at(".jp").Query, "NAME/e");
    EXPECT_EQ(table.at(".eu").SpacingMs, 4000) << "EURid allows 15 a minute";
    EXPECT_EQ(table.at(".co.uk").DailyLimit, 1000);
    EXPECT_FALSE(table.at(".com.au").MoreInfo);

    const std::vector<std::string> offered = OfferedSuffixes(table);
    // OfferedSuffixes puts the seven of Suffixes first, in their order. Of the rest, only the next
    // thirteen are checked to be sorted.
    EXPECT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + 7),
              std::vector<std::string>(Suffixes.begin(), Suffixes.end()))
        << "the seven first, in their order";
    EXPECT_TRUE(std::is_sorted(offered.begin() + 7, offered.begin() + 20));
}

TEST(SuffixTable, ANewBootstrapSaysWhatItChanged)
{
    TBootstrap old, fresh;
    old.Bases = {{".a", "https://a/"}, {".b", "https://b/"}, {".c", "https://c/"}};
    fresh.Bases = {{".a", "https://a/"}, {".b", "https://b2/"}, {".d", "https://d/"}, {".e", "https://e/"}};
    // Suffixes are split into added, removed, and moved, meaning their base changed. A suffix with
    // an unchanged base, like .a, appears in none of the three lists.
    const TBootstrapChanges changes = CompareBootstraps(old, fresh);
    EXPECT_EQ(changes.Added, (std::vector<std::string>{".d", ".e"}));
    EXPECT_EQ(changes.Removed, std::vector<std::string>{".c"});
    EXPECT_EQ(changes.Moved, std::vector<std::string>{".b"});
    // Each count takes the singular or the plural. An empty set of changes is described as nothing
    // changed.
    EXPECT_EQ(DescribeChanges(changes),
              "2 suffixes added, 1 suffix removed, 1 suffix moved to another RDAP service");
    EXPECT_EQ(DescribeChanges({}), "nothing changed");
}

// IANA's copy of 2026-03-23 beside the checkout, and the system's Public Suffix List.
TEST(SuffixTable, TheRealBootstrapAndListGiveEverySuffixPeopleBuy)
{
    const std::filesystem::path copy = SOLLENTRA_SHARED_DATA "/iana-rdap-dns.json";
    // The test is skipped when the copy is absent. The counts are pinned to that copy, so any
    // other copy fails them.
    if (!std::filesystem::exists(copy))
        GTEST_SKIP() << "no copy of the bootstrap at " << copy;
    const std::optional<TBootstrap> bootstrap = ReadBootstrapFile(copy.string());
    ASSERT_TRUE(bootstrap);
    EXPECT_EQ(bootstrap->Services, 590u);
    EXPECT_EQ(bootstrap->Bases.size(), 1198u);
    const TWhoisServerTable table = BuildSuffixTable(DefaultWhoisServers(), &*bootstrap,
                                                     ReadPublicSuffixFile(SOLLENTRA_PUBLIC_SUFFIX_LIST));
    // The table has at least as many rows as the bootstrap has suffixes, because the list can only
    // add rows.
    EXPECT_GE(table.size(), 1198u);
    for (const char* suffix : {".ai", ".dev", ".app", ".xyz", ".fr", ".io", ".de", ".co", ".me"})
        EXPECT_TRUE(!table.at(suffix).RdapBase.empty() || !table.at(suffix).Host.empty()) << suffix;
    EXPECT_EQ(table.at(".io").Host, "whois.nic.io");
}

// One WHOIS answer, the wording key it is read by, the name asked, and the verdict expected.
struct TWordingCase
{
    const char* what;
    const char* wording;
    std::string answer;
    const char* asked;
    TVerdictKind kind;
};

TEST(WorldWordings, EachRegistryIsReadByItsOwnWords)
{
    using enum TVerdictKind;
    // A name the registry holds back is not answered, for that reason; never taken, never free.
    constexpr TVerdictKind Reserved = NotAnswered;
    // An answer that names a domain other than the one asked is NotAnswered, even when it says not
    // found. So are a refusal, and text that a known wording does not recognise. A record without
    // a status line, or with a status naming a held state, is Registered. A limit message is
    // Limited.
    const TWordingCase cases[] = {
        {"DENIC free", "denic", "Domain: spare.de\r\nStatus: free\r\n", "spare.de", Available},
        {"DENIC taken", "denic", "Domain: held.de\r\nStatus: connect\r\n", "held.de", Registered},
        {"DENIC registered without DNS", "denic", "Domain: held.de\nStatus: failed\n", "held.de", Registered},
        {"DENIC limit", "denic", "% Error: 55000000002 Connection refused; access control limit reached.\n",
         "a.de", Limited},
        {"EURid free after its notices", "eurid",
         "% terms\n% WHOIS spare.eu\nDomain: spare.eu\nStatus: AVAILABLE\n", "spare.eu", Available},
        {"EURid taken: no status line", "eurid", "Domain: held.eu\nRegistrar:\n        Name: X\n", "held.eu",
         Registered},
        {"DNS Belgium: NOT AVAILABLE is taken", "dns-belgium", "Domain:\theld.be\nStatus:\tNOT AVAILABLE\n",
         "held.be", Registered},
        {"DNS Belgium free", "dns-belgium", "Domain:\tspare.be\nStatus:\tAVAILABLE\n", "spare.be", Available},
        {"DNS Belgium limit", "dns-belgium", "% Maximum queries per hour reached (100)\n", "a.be", Limited},
        {"SWITCH check free", "switch-check", "1: This domain name is not registered.\n", "spare.ch",
         Available},
        {"SWITCH check taken", "switch-check", "0: This domain name can not be registered.\n", "held.ch",
         Registered},
        {"SWITCH check limit", "switch-check", "-95: Access restricted.\n", "a.ch", Limited},
        {"JPRS free", "jprs", "[ JPRS database ]\r\nNo match!!\r\n", "spare.jp", Available},
        {"JPRS reserved: a record whose status says so", "jprs",
         "[Domain Name]                   EXAMPLE.JP\n[状態]                          Reserved\n",
         "example.jp", Reserved},
        {"EURid blocked", "eurid", "Domain: held.eu\nStatus: BLOCKED\n", "held.eu", Reserved},
        {"JPRS taken", "jprs", "Domain Information:\n[Domain Name]                   HELD.JP\n", "held.jp",
         Registered},
        {"JPRS second level", "jprs", "a. [Domain Name]                HELD.CO.JP\n", "held.co.jp",
         Registered},
        {"Registro .it free", "registro-it", "Domain:             spare.it\nStatus:             AVAILABLE\n",
         "spare.it", Available},
        {"Registro .it reserved", "registro-it",
         "Domain:             la.it\nStatus:             UNASSIGNABLE\n", "la.it", Reserved},
        {"IIS free", "iis", "# terms\ndomain \"spare.se\" not found.\n", "spare.se", Available},
        {"IIS another name", "iis", "domain \"other.se\" not found.\n", "spare.se", NotAnswered},
        {"IIS held by the registry", "iis", "state:            system\ndomain:           held.se\n",
         "held.se", Registered},
        {"Punktum free, greeting first", "punktum",
         "# Hello 192.0.2.1. Your session has been logged.\nNo entries found for the selected source.\n",
         "spare.dk", Available},
        {"TCI taken, upper case", "tcinet", "domain:        HELD.RU\nstate:         REGISTERED\n", "held.ru",
         Registered},
        {"CNNIC reserved", "cnnic", "Sorry, The domain you requested is in the reserved list.\n", "held.cn",
         Reserved},
        {"Not found: NAME", "not-found-colon", "Not found: spare.co.nz\r\n", "spare.co.nz", Available},
        {"Not found: another name", "not-found-colon", "Not found: other.ie\r\n", "spare.ie", NotAnswered},
        // Not answered, without a reason, before.
        {".nz pending release", "not-found-colon", "domain_name: held.nz\nquery_status: 210 PendingRelease\n",
         "held.nz", Registered},
        {"a refusal is no verdict", "not-found-colon", "Server can't process your request.\n", "a.so",
         NotAnswered},
        {"Guernsey taken, name below its label", "guernsey",
         "Domain:\n     held.gg\nDomain Status:\n     Active\n", "held.gg", Registered},
        {"CentralNic free", "centralnic", "The queried object does not exist: spare.ws.\n", "spare.ws",
         Available},
        {"KISA free in its English block", "kisa",
         "# ENGLISH\nThe requested domain was not found in the Registry or Registrar\xe2\x80\x99s WHOIS "
         "Server.\n",
         "spare.kr", Available},
        {"DNS.pt free", "dns-pt", "spare.pt - No Match\n", "spare.pt", Available},
        {"DNS.pt reserved", "dns-pt", "Domain: held.pt\nDomain Status: Reserved\n", "held.pt", Reserved},
        {"ROTLD free carries its note", "rotld", "% No entries found for the selected source(s).\n",
         "spare.ro", Available},
        {"TRABIS taken", "trabis", "** Domain Name: held.com.tr\nDomain Status: Active\n", "held.com.tr",
         Registered},
        {".za free", "za-registry", "Available\n\nNo information was found matching that query.\n",
         "spare.co.za", Available},
        {".za limit", "za-registry", "Please go away for 13 Seconds\n", "a.co.za", Limited},
        {"NIC Chile taken: no domain line", "nic-cl", "Registrant name: Someone\nRegistrar name: X\n",
         "held.cl", Registered},
        {"NIC Chile free", "nic-cl", "spare.cl: no entries found.\n", "spare.cl", Available},
        {"IRNIC free in a comment line", "irnic",
         "% Information related to 'spare.ir'\n%ERROR:101: no entries found\n", "spare.ir", Available},
        {"KazNIC taken, dotted label", "kaznic", "Domain Name............: held.kz\n", "held.kz", Registered},
        {"MYNIC free", "available-for-registration", ">>> Domain spare.my is available for registration\n",
         "spare.my", Available},
        {"DOMREG free", "domreg", "Domain:\t\t\tspare.lt\nStatus:\t\t\tavailable\n", "spare.lt", Available},
        {"DOMREG taken", "domreg", "Domain:\t\t\theld.lt\nStatus:\t\t\tregistered\n", "held.lt", Registered},
        {"NIC.LV free", "nic-lv", "[Domain]\nDomain: spare.lv\nStatus: free\n", "spare.lv", Available},
        {"Register.bg free", "register-bg",
         "DOMAIN NAME: spare.bg (spare.bg)\nregistration status: available\n", "spare.bg", Available},
        {"Register.bg taken", "register-bg",
         "DOMAIN NAME: held.bg (held.bg)\nregistration status: busy, active\n", "held.bg", Registered},
        {"RESTENA limit", "restena", "% terms\n%% Excessive querying, grace period of 1 seconds\n", "a.lu",
         Limited},
        {"Yachay free, with its domain line", "yachay",
         "Domain Name: spare.pe\nDomain Status: No Object Found\n", "spare.pe", Available},
        {"an unknown wording from a known registry", "denic", "Something new entirely\n", "a.de",
         NotAnswered},
    };
    for (const auto& c : cases) {
        const TWording* wording = FindWording(c.wording);
        ASSERT_NE(wording, nullptr) << c.wording;
        // The suffix runs from the name's first dot, so held.com.tr gives .com.tr and spare.co.za
        // gives .co.za.
        const std::string suffix = std::string(c.asked).substr(std::string(c.asked).find('.'));
        EXPECT_EQ(ClassifyAnswer(c.answer, suffix, c.asked, wording).Kind, c.kind) << c.what;
    }
    // The free answer from the rotld wording carries a note containing "check".
    EXPECT_NE(ClassifyAnswer("% No entries found for the selected source(s).\n", ".ro", "spare.ro",
                             FindWording("rotld"))
                  .Note.find("check"),
              std::string::npos)
        << "a .ro free is no promise";
    EXPECT_FALSE(
        ClassifyAnswer("No Data Found\n", ".us", "spare.us", FindWording("generic-us")).Note.empty());
}

TEST(WorldWordings, EveryWorldRowWithAServiceHasAWording)
{
    // A row has a wording exactly when it has a host. A host without a wording, or a wording
    // without a host, fails for that suffix.
    for (const auto& [suffix, row] : WorldRegistries())
        EXPECT_EQ(row.Wording == nullptr, row.Host.empty()) << suffix;
}

} // namespace
