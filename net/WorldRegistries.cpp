#include "WorldRegistries.h"

#include <stdexcept>

#include "Wordings.h"

namespace {
struct TWorldRow
{
    const char* Suffix;
    const char* Host; // empty: no service
    uint16_t Port;
    const char* Wording;
    const char* Query;
    int SpacingMs;
};

// Published limits become spacings: EURid allows 15 questions a minute, CentralNic 1,800 in 15
// minutes; the others publish none, and are asked at the usual pace.
constexpr int Usual = DefaultWhoisSpacingMs;
constexpr TWorldRow Rows[] = {
    {".io", "whois.nic.io", 43, "generic", "", Usual},
    {".de", "whois.denic.de", 43, "denic", "-T dn,ace NAME", Usual},
    {".co", "whois.registry.co", 43, "generic", "", 500},
    {".me", "whois.nic.me", 43, "generic", "", Usual},
    {".eu", "whois.eu", 43, "eurid", "", 4000},
    {".ch", "whois.nic.ch", 4343, "switch-check", "", Usual},
    {".li", "whois.nic.ch", 4343, "switch-check", "", Usual},
    {".jp", "whois.jprs.jp", 43, "jprs", "NAME/e", Usual},
    {".us", "whois.nic.us", 43, "generic-us", "", Usual},
    {".it", "whois.nic.it", 43, "registro-it", "", Usual},
    {".es", "", 43, "", "", Usual},
    {".be", "whois.dns.be", 43, "dns-belgium", "", Usual},
    {".at", "whois.nic.at", 43, "nic-at", "", Usual},
    {".se", "whois.iis.se", 43, "iis", "", Usual},
    {".nu", "whois.iis.nu", 43, "iis", "", Usual},
    {".dk", "whois.punktum.dk", 43, "punktum", "", Usual},
    {".ru", "whois.tcinet.ru", 43, "tcinet", "", Usual},
    {".su", "whois.tcinet.ru", 43, "tcinet", "", Usual},
    {".xn--p1ai", "whois.tcinet.ru", 43, "tcinet", "", Usual},
    {".cn", "whois.cnnic.cn", 43, "cnnic", "", Usual},
    {".mx", "whois.mx", 43, "nic-mx", "", Usual},
    {".nz", "whois.srs.net.nz", 43, "not-found-colon", "", Usual},
    {".ie", "whois.weare.ie", 43, "not-found-colon", "", Usual},
    {".gg", "whois.gg", 43, "guernsey", "", Usual},
    {".so", "whois.nic.so", 43, "not-found-colon", "", Usual},
    {".ws", "whois.website.ws", 43, "centralnic", "", Usual},
    {".la", "whois.nic.la", 43, "centralnic", "", 500},
    {".tk", "whois.dot.tk", 43, "dot-tk", "", Usual},
    {".kr", "whois.kr", 43, "kisa", "", Usual},
    {".pt", "whois.dns.pt", 43, "dns-pt", "", Usual},
    {".hu", "whois.nic.hu", 43, "nic-hu", "", Usual},
    {".ro", "whois.rotld.ro", 43, "rotld", "", Usual},
    {".sk", "whois.sk-nic.sk", 43, "sk-nic", "", Usual},
    {".gr", "", 43, "", "", Usual},
    {".tr", "whois.trabis.gov.tr", 43, "trabis", "", Usual},
    {".co.za", "coza-whois.registry.net.za", 43, "za-registry", "", Usual},
    {".org.za", "org-whois.registry.net.za", 43, "za-registry", "", Usual},
    {".vn", "", 43, "", "", Usual},
    {".hk", "whois.hkirc.hk", 43, "hkirc", "", Usual},
    {".cl", "whois.nic.cl", 43, "nic-cl", "", Usual},
    {".ir", "whois.nic.ir", 43, "irnic", "", Usual},
    {".by", "whois.cctld.by", 43, "cctld-by", "", Usual},
    {".kz", "whois.nic.kz", 43, "kaznic", "", Usual},
    {".my", "whois.mynic.my", 43, "available-for-registration", "", Usual},
    {".lt", "whois.domreg.lt", 43, "domreg", "", Usual},
    {".lv", "whois.nic.lv", 43, "nic-lv", "", Usual},
    {".ee", "whois.tld.ee", 43, "tld-ee", "", Usual},
    {".hr", "whois.dns.hr", 43, "dns-hr", "", Usual},
    {".rs", "whois.rnids.rs", 43, "rnids", "", Usual},
    {".bg", "whois.register.bg", 43, "register-bg", "", Usual},
    {".il", "whois.isoc.org.il", 43, "isoc-il", "", Usual},
    {".lu", "whois.dns.lu", 43, "restena", "", Usual},
    {".pe", "kero.yachay.pe", 43, "yachay", "", Usual},
    {".ph", "", 43, "", "", Usual},
    // The same registries' international suffixes, read by the same wording.
    {".xn--qxa6a", "whois.eu", 43, "eurid", "", 4000},                                  // .ευ
    {".xn--e1a4c", "whois.eu", 43, "eurid", "", 4000},                                  // .ею
    {".xn--90a3ac", "whois.rnids.rs", 43, "rnids", "", Usual},                          // .срб
    {".xn--90ais", "whois.cctld.by", 43, "cctld-by", "", Usual},                        // .бел
    {".xn--80ao21a", "whois.nic.kz", 43, "kaznic", "", Usual},                          // .қаз
    {".xn--4dbrk0ce", "whois.isoc.org.il", 43, "isoc-il", "", Usual},                   // .ישראל
    {".xn--mgba3a4f16a", "whois.nic.ir", 43, "irnic", "", Usual},                       // .ایران
    {".xn--j6w193g", "whois.hkirc.hk", 43, "hkirc", "", Usual},                         // .香港
    {".xn--3e0b707e", "whois.kr", 43, "kisa", "", Usual},                               // .한국
    {".xn--fiqs8s", "whois.cnnic.cn", 43, "cnnic", "", Usual},                          // .中国
    {".xn--fiqz9s", "whois.cnnic.cn", 43, "cnnic", "", Usual},                          // .中國
    {".xn--mgbx4cd0ab", "whois.mynic.my", 43, "available-for-registration", "", Usual}, // .مليسيا
    {".xn--90ae", "whois.register.bg", 43, "register-bg", "", Usual},                   // .бг
    {".xn--qxam", "", 43, "", "", Usual}, // .ελ, as .gr: web only
    // The .io registry's sisters.
    {".ac", "whois.nic.ac", 43, "generic", "", Usual},
    {".sh", "whois.nic.sh", 43, "generic", "", Usual},
    {".edu", "whois.educause.edu", 43, "generic", "", Usual},
    // Suffixes below a top-level one that another registry runs: the parent's records do not hold
    // them, so its "not found" would be a false "available". Where no service is known, none is
    // asked. Their wordings are not known: an answer in none of the generic forms counts as
    // registered, never as free.
    {".ac.uk", "whois.ac.uk", 43, "generic", "", Usual},
    {".gov.uk", "whois.gov.uk", 43, "generic", "", Usual},
    {".nhs.uk", "", 43, "", "", Usual},
    {".police.uk", "", 43, "", "", Usual},
    {".edu.cn", "whois.edu.cn", 43, "generic", "", Usual},
    {".fed.us", "whois.nic.gov", 43, "generic", "", Usual},
    // RDAP is theirs too (from the bootstrap); WHOIS stands in when it fails.
    {".uk", "whois.nic.uk", 43, "generic", "", 250},
    {".ai", "whois.nic.ai", 43, "generic", "", Usual},
    {".ca", "whois.cira.ca", 43, "not-found-colon", "", Usual},
    {".br", "whois.registro.br", 43, "registro-br", "", Usual},
    {".to", "whois.tonicregistry.to", 43, "available-for-registration", "", Usual},
};
} // namespace

TWhoisServerTable WorldRegistries()
{
    TWhoisServerTable table;
    for (const TWorldRow& row : Rows) {
        TWhoisServer& server = table[row.Suffix];
        server.Host = row.Host;
        server.Port = row.Port;
        server.Wording = *row.Wording ? FindWording(row.Wording) : nullptr;
        // A family's name mistyped here would leave the registry's answers to the old markers.
        if (*row.Wording && !server.Wording)
            throw std::logic_error(std::string("no wording family is called ") + row.Wording);
        server.Query = row.Query;
        server.SpacingMs = row.SpacingMs;
    }
    // Nominet allows a user 1,000 questions a day, whatever its second-level suffix.
    table[".uk"].DailyLimit = 1000;
    return table;
}
