// Reading today's WHOIS answers: the registries' own samples and variants of them.
#include "AnswerClassifier.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shared terms text that ends the registry samples below; the AnswerToShow test expects it to
// be dropped from what is shown.
const std::string VerisignTerms =
    "\r\nNOTICE: The expiration date displayed in this record is the date the\r\n"
    "[...]\r\nThe Registry database contains ONLY .COM, .NET, .EDU domains and\r\n"
    "Registrars.\r\n";
// The answer names the domain in upper case, but the row asks "u34jedzcq.com" and still expects
// Available, so the name in the "No match" line must be matched without regard to case.
const std::string VerisignFree = "No match for \"U34JEDZCQ.COM\".\r\n"
                                 ">>> Last update of whois database: 2026-07-12T12:34:16Z <<<\r\n" +
                                 VerisignTerms;
// A taken answer from the same registry with the same terms tail, so only the lines above the
// update line tell it apart from the free one.
const std::string VerisignTaken =
    "   Domain Name: GOOGLE.NET\r\n   Registry Domain ID: 4802712_DOMAIN_NET-VRSN\r\n"
    "   Registrar WHOIS Server: whois.markmonitor.com\r\n"
    ">>> Last update of whois database: 2026-07-12T12:34:16Z <<<\r\n" +
    VerisignTerms;
// The lock notice comes before the record, so the "Domain Name:" line must be found after it, not
// only at the start of the answer.
const std::string PirLocked =
    "This domain is protected by the Registry Lock service. If you are the registrant "
    "and wish to take action on this lock, please contact your registrar.\n\n"
    "Domain Name: google.org\n>>> Last update of WHOIS database: 2026-07-12 <<<\n";
// The answer has both a "No match" line and a "has not been registered" line; the row that asks
// another name still expects Available, so the second line is enough on its own.
const std::string NominetFree =
    "\r\n    No match for \"ecigsbrand.co.uk\".\r\n\r\n"
    "    This domain name has not been registered.\r\n\r\n"
    "    WHOIS lookup made at 13:34:26 12-Jul-2026\r\n\r\n-- \r\n"
    "This WHOIS information is provided for free by Nominet UK the central registry\r\n";
// The name sits indented on the line after its label; the row asks "GOOGLE.co.uk", so this match
// ignores case too.
const std::string NominetTaken = "\r\n    Domain name:\r\n        google.co.uk\r\n\r\n    Registrar:\r\n"
                                 "        Markmonitor Inc. [Tag = MARKMONITOR]\r\n";
// The quota answer names a wait in seconds, which the wait test expects to read back as exactly
// 0.141.
const std::string NominetQuota2026 = "Error for \"internet.co.uk\".\r\n\r\nthe WHOIS query quota for "
                                     "2003:00fe:7f09:5c36:c53c:01b2:2254:6fc1 has been exceeded\r\n"
                                     "and will be replenished in 0.141 seconds\r\n";
// This older quota wording has no "replenished in" part, so its WaitSeconds is expected to stay
// empty.
const std::string NominetQuota2010 = "\r\n    Error for \"internet.co.uk\".\r\n\r\n"
                                     "    The WHOIS query quota for 192.0.2.1 has been exceeded.\r\n";

// One row of the table: an answer, the suffix and name it was asked for, and the verdict expected.
struct TCase
{
    // Printed with any failed expectation, so the failing row can be found.
    const char* what;
    std::string answer;
    const char* suffix;
    const char* asked;
    TVerdictKind kind;
    // Compared only on NotAnswered and Limited rows; the other rows leave the default, which the
    // loop never reads.
    TNoAnswer reason = TNoAnswer::Failed;
};

// Every row goes through ClassifyAnswer with the generic wording; the final row shows that this
// wording does not accept the fixed-place marker, which the next test accepts with no wording.
TEST(ClassifyAnswer, ReadsTodaysRegistriesAndTheOldFormLast)
{
    // An empty answer or one with only line ends is Failed, because nothing came back. The
    // "another name" row shows that a free answer counts only for the name asked, and rows with
    // unknown text stay Unrecognised instead of becoming a verdict.
    const TCase cases[] = {
        {"nothing", "", ".com", "a.com", TVerdictKind::NotAnswered, TNoAnswer::Failed},
        {"only line ends", "\r\n\r\n", ".com", "a.com", TVerdictKind::NotAnswered, TNoAnswer::Failed},
        {"Verisign free", VerisignFree, ".com", "u34jedzcq.com", TVerdictKind::Available},
        {"Verisign free, LF only", "No match for \"ABC.NET\".\n>>> Last update of whois database: x <<<\n",
         ".net", "abc.net", TVerdictKind::Available},
        {"Verisign, another name in the No match", VerisignFree, ".com", "other.com",
         TVerdictKind::NotAnswered, TNoAnswer::Unrecognised},
        {"Verisign taken", VerisignTaken, ".net", "google.net", TVerdictKind::Registered},
        {"Verisign reserved, no name servers", "   Domain Name: Y.COM\r\n   Registrar: x\r\n", ".com",
         "y.com", TVerdictKind::Registered},
        {"PIR free, 2022", "Domain not found.\n>>> Last update of WHOIS database: x <<<\n", ".org", "abc.org",
         TVerdictKind::Available},
        {"PIR free, 2015", "NOT FOUND\n>>> Last update of WHOIS database: x <<<\n", ".org", "abc.org",
         TVerdictKind::Available},
        {"PIR taken behind a lock notice", PirLocked, ".org", "google.org", TVerdictKind::Registered},
        {"PIR limit", "WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\n", ".org", "abc.org",
         TVerdictKind::Limited, TNoAnswer::Limited},
        {"Nominet free", NominetFree, ".co.uk", "ecigsbrand.co.uk", TVerdictKind::Available},
        {"Nominet free, another name: the second line still says so", NominetFree, ".co.uk", "other.co.uk",
         TVerdictKind::Available},
        {"Nominet taken, name on the next line", NominetTaken, ".co.uk", "GOOGLE.co.uk",
         TVerdictKind::Registered},
        {"Nominet quota, 2026", NominetQuota2026, ".co.uk", "internet.co.uk", TVerdictKind::Limited,
         TNoAnswer::Limited},
        {"Nominet quota, 2010", NominetQuota2010, ".me.uk", "internet.me.uk", TVerdictKind::Limited,
         TNoAnswer::Limited},
        {"Nominet naming rules",
         "Error for \"x.uk\".\r\n\r\nThis domain cannot be registered because it "
         "contravenes the Nominet UK naming rules.\r\n",
         ".co.uk", "x.co.uk", TVerdictKind::NotAnswered, TNoAnswer::Reserved},
        {"GoDaddy free",
         "No Data Found\r\nURL of the ICANN Whois Inaccuracy Complaint Form: https://x/\r\n"
         ">>> Last update of WHOIS database: x <<<\r\n",
         ".biz", "abc.biz", TVerdictKind::Available},
        {"GoDaddy taken", "Domain Name: google.biz\r\nRegistry Domain ID: x\r\n", ".biz", "google.biz",
         TVerdictKind::Registered},
        {"Identity Digital, no data", "TLD is not supported.\n>>> Last update of WHOIS database: x <<<\n",
         ".info", "abc.info", TVerdictKind::NotAnswered, TNoAnswer::Unsupported},
        {"retired service",
         "Notice: Effective May 1, 2026, the WHOIS service has been retired in accordance with "
         "ICANN's RDAP transition policy.\n",
         ".biz", "abc.biz", TVerdictKind::NotAnswered, TNoAnswer::Unsupported},
        {"brand protection",
         "The registration of this domain is restricted, as it is protected by the ABC Brand "
         "Protection policy.\n",
         ".info", "abc.info", TVerdictKind::NotAnswered, TNoAnswer::Reserved},
        {"old reserved text", "Name is reserved by afilias\n", ".info", "abc.info", TVerdictKind::NotAnswered,
         TNoAnswer::Reserved},
        {"server down", "* Sorry, the Whois database is currently down.\r\n", ".com", "abc.com",
         TVerdictKind::NotAnswered, TNoAnswer::Failed},
        // A limit, whoever the registry names as the one who asked, and whatever comes first.
        {"quota for a proxy", "Error for \"a.co.uk\".\r\n\r\nQuery quota exceeded for proxy 10.0.0.1\r\n",
         ".co.uk", "a.co.uk", TVerdictKind::Limited, TNoAnswer::Limited},
        {"quota for a person", "The WHOIS query quota for user J. Smith has been exceeded.\r\n", ".co.uk",
         "a.co.uk", TVerdictKind::Limited, TNoAnswer::Limited},
        {"a limit in capitals, after near misses", "YOUR QUOTAS: QUERY QUOTA EXCEEDED\r\n", ".co.uk",
         "a.co.uk", TVerdictKind::Limited, TNoAnswer::Limited},
        {"a limit after a record", "Domain Name: a.biz\r\nrequest limit exceeded for 192.0.2.1\r\n", ".biz",
         "a.biz", TVerdictKind::Limited, TNoAnswer::Limited},
        {"only the wait", "Please try later: quota will be replenished in 3600 seconds\n", ".org", "a.org",
         TVerdictKind::Limited, TNoAnswer::Limited},
        {"a wording the registry never used", "Whatever the server says", ".biz", "abc.biz",
         TVerdictKind::NotAnswered, TNoAnswer::Unrecognised},
        {"the old .com marker from a known registry",
         std::string(195, 'b') + "  No match." + std::string(86, 'f'), ".com", "abc.com",
         TVerdictKind::NotAnswered, TNoAnswer::Unrecognised},
    };
    // The generic wording must exist; a null wording would mean "unknown wording", which is a
    // different case that the next test covers.
    const TWording* generic = FindWording(GenericWording);
    ASSERT_NE(generic, nullptr);
    for (const TCase& c : cases) {
        // The suffix and the full name are passed separately, so the classifier sees both the
        // registry's zone and the name asked.
        const TVerdict verdict = ClassifyAnswer(c.answer, c.suffix, c.asked, generic);
        EXPECT_EQ(verdict.Kind, c.kind) << c.what;
        // Available and Registered rows expect no reason, so Reason is checked only for no answer
        // or a limit.
        if (c.kind == TVerdictKind::NotAnswered || c.kind == TVerdictKind::Limited) {
            EXPECT_EQ(verdict.Reason, c.reason) << c.what;
        }
    }
}

// A server a user configured, whose wording nobody knows: the markers at their fixed place decide,
// and a "taken" that rests on no marker at all is not recognised, so it is never cached.
TEST(ClassifyAnswer, AnUnknownWordingIsReadByTheOldMarkers)
{
    // Rows for a server with no wording; in each row the name asked is "abc" plus the suffix.
    const struct
    {
        const char* what;
        std::string answer;
        const char* suffix;
        TVerdictKind kind;
        // Expected false where the verdict rests on a fixed-place marker or on the fallback, and
        // true where it rests on text the classifier knows.
        bool recognised;
    } cases[] = {
        {"old .info marker", "NOT FOUND here", ".info", TVerdictKind::Available, false},
        {"old .com marker after the banner", std::string(195, 'b') + "  No match." + std::string(86, 'f'),
         ".com", TVerdictKind::Available, false},
        {"anything else", "Whatever the server says", ".biz", TVerdictKind::Registered, false},
        {"a known record still counts", "Domain Name: abc.biz\r\n", ".biz", TVerdictKind::Registered, true},
        {"a limit still counts", "WHOIS LIMIT EXCEEDED\n", ".biz", TVerdictKind::Limited, true},
    };
    for (const auto& c : cases) {
        // A null wording leaves the fixed-place markers and known records to decide; "anything
        // else" falls through to Registered but unrecognised.
        const TVerdict verdict = ClassifyAnswer(c.answer, c.suffix, std::string("abc") + c.suffix, nullptr);
        EXPECT_EQ(verdict.Kind, c.kind) << c.what;
        EXPECT_EQ(verdict.Recognised, c.recognised) << c.what;
    }
}

// The first call expects the 0.141 seconds written in the answer, compared as an exact double; the
// second answer names no wait, so it expects nullopt.
TEST(ClassifyAnswer, ALimitAnswerNamesItsWaitWhenTheServerDoes)
{
    EXPECT_EQ(
        ClassifyAnswer(NominetQuota2026, ".co.uk", "internet.co.uk", FindWording(GenericWording)).WaitSeconds,
        0.141);
    EXPECT_EQ(
        ClassifyAnswer(NominetQuota2010, ".co.uk", "internet.co.uk", FindWording(GenericWording)).WaitSeconds,
        std::nullopt);

    // A wait no registry could mean: none named ("inf", "nan") or at most a day, which ends the
    // registry's part in the run. An infinite wait used to reach a conversion to whole seconds.
    const std::pair<const char*, std::optional<double>> waits[] = {{"inf", std::nullopt},
                                                                   {"nan", std::nullopt},
                                                                   {"-1", std::nullopt},
                                                                   {"1e300", 86400.0},
                                                                   {"400", 400.0}};
    // Each value is spliced into an otherwise fixed quota answer: "inf", "nan" and "-1" expect no
    // wait, "1e300" expects the one-day cap of 86400 seconds, and "400" is kept as written.
    for (const auto& [named, wait] : waits) {
        const std::string answer =
            "the WHOIS query quota for x has been exceeded\r\nand will be replenished in " +
            std::string(named) + " seconds\r\n";
        EXPECT_EQ(ClassifyAnswer(answer, ".co.uk", "x.co.uk", FindWording(GenericWording)).WaitSeconds, wait)
            << named;
    }
}

// AnswerToShow works on an answer together with its verdict and is expected to stop at the update
// line, dropping the terms that follow it.
TEST(AnswerToShow, ARegistrysRecordEndsAtItsLastUpdateLineWithoutTheTerms)
{
    // Rows pair an answer with the exact text AnswerToShow must return.
    const struct
    {
        const char* what;
        std::string answer;
        const char* suffix;
        const char* asked;
        // In the second row, the substr keeps everything up to and including the first CRLF of
        // "\r\n\r\n-- ", which drops the blank line, the "-- " separator and the terms. An answer
        // with no update line is shown whole, and the old form shows "  No match.f", which is the
        // marker plus one character.
        std::string shown;
        // The generic wording by default; the old-form row sets nullptr so its fixed-place marker
        // decides.
        const TWording* wording = FindWording(GenericWording);
    } cases[] = {
        {"Verisign", VerisignFree, ".com", "u34jedzcq.com",
         "No match for \"U34JEDZCQ.COM\".\r\n>>> Last update of whois database: 2026-07-12T12:34:16Z "
         "<<<\r\n"},
        {"Nominet", NominetFree, ".co.uk", "ecigsbrand.co.uk",
         NominetFree.substr(0, NominetFree.find("\r\n\r\n-- ") + 2)},
        {"record without an end line", NominetTaken, ".co.uk", "google.co.uk", NominetTaken},
        {"old form: trimmed as ever", std::string(195, 'b') + "  No match." + std::string(86, 'f'), ".com",
         "abc.com", "  No match.f", nullptr},
    };
    // The verdict passed in comes from ClassifyAnswer, so what gets cut depends on how the answer
    // was classified, not on the text alone.
    for (const auto& c : cases)
        EXPECT_EQ(AnswerToShow(c.answer, c.suffix, ClassifyAnswer(c.answer, c.suffix, c.asked, c.wording)),
                  c.shown)
            << c.what;
}

TEST(AnswerToShow, AHugeAnswerIsCut)
{
    // A known record line followed by one MiB of 'x', far more than may be shown.
    const std::string answer = "Domain Name: big.biz\n" + std::string(1024 * 1024, 'x');
    // Only the size is checked: the shown text must be exactly MaxShownAnswer characters long, no
    // shorter.
    EXPECT_EQ(
        AnswerToShow(answer, ".biz", ClassifyAnswer(answer, ".biz", "big.biz", FindWording(GenericWording)))
            .size(),
        MaxShownAnswer);
}

} // namespace
