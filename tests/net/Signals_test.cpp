// What a registry's answer says beyond taken or free: a name held back, a premium price, the end of
// a registration and the days it is expected to drop.
#include <gtest/gtest.h>

#include "AnswerClassifier.h"
#include "DropRules.h"
#include "Parking.h"
#include "RdapClient.h"

namespace {
// Builds a reply in the shape Get returns, so RdapResult can be graded without a server. Every
// reply claims the RDAP media type, so only the status and the body differ between cases.
TRdapClient::TReply Reply(long status, std::string body)
{
    TRdapClient::TReply reply;
    reply.Status = status;
    reply.Body = std::move(body);
    reply.ContentType = "application/rdap+json";
    return reply;
}
} // namespace

// Each case pairs a status and a body with a verdict and a signal. Reason is checked only for
// NotAnswered verdicts.
TEST(Signals, RdapRepliesAreGradedByWhatTheirBodiesSay)
{
    struct TCase
    {
        const char* what;
        long status;
        std::string body;
        TVerdictKind kind;
        TNoAnswer reason;
        TSignal signal;
    };
    using enum TVerdictKind;
    // The word "reserved" in a notice gives NotAnswered with reason Reserved, but "All rights
    // reserved" in the terms must not. "Premium" in a description or a notice adds the Premium
    // signal without changing the verdict. A 200 record whose notice says the name is not
    // registered is Available rather than Registered.
    const TCase cases[] = {
        {"Verisign's empty 404", 404, "", Available, TNoAnswer::Failed, TSignal::None},
        {"a 404 titled Not Found", 404, R"({"errorCode":404,"title":"Not Found"})", Available,
         TNoAnswer::Failed, TSignal::None},
        {"terms that reserve rights are no reservation", 404,
         R"({"errorCode":404,"title":"Object not found","notices":[{"title":"Terms of Use",
           "description":["Copyright 2026. All rights reserved."]}]})",
         Available, TNoAnswer::Failed, TSignal::None},
        {"a reserved name in a notice", 404,
         R"({"errorCode":404,"title":"Not Found","notices":[{"title":"Status",
           "description":["Registry Reserved"]}]})",
         NotAnswered, TNoAnswer::Reserved, TSignal::None},
        {"a premium name in the description", 404,
         R"({"errorCode":404,"title":"Not Found","description":["This is a premium domain."]})", Available,
         TNoAnswer::Failed, TSignal::Premium},
        {".ml's 200 for a premium name nobody holds", 200,
         R"({"objectClassName":"domain","ldhName":"dew.ml","notices":[{"title":"Status",
           "description":["Premium String - Not Registered, Available as a Premium"]}]})",
         Available, TNoAnswer::Failed, TSignal::Premium},
        {"a record", 200, R"({"objectClassName":"domain","ldhName":"dew.ml","status":["active"]})",
         Registered, TNoAnswer::Failed, TSignal::None},
    };
    for (const TCase& c : cases) {
        const TCheckResult result = RdapResult(Reply(c.status, c.body), "dew.ml");
        EXPECT_EQ(result.Verdict.Kind, c.kind) << c.what;
        if (c.kind == NotAnswered) {
            EXPECT_EQ(result.Verdict.Reason, c.reason) << c.what;
        }
        EXPECT_EQ(result.Signals.Kind, c.signal) << c.what;
        if (c.signal != TSignal::None) {
            // "remium" matches both "Premium" and "premium", because the bodies use both
            // spellings.
            EXPECT_NE(result.Signals.Detail.find("remium"), std::string::npos) << c.what;
        }
    }
}

// A 404 is "no such name" only from the registry's own service: a redirector or the root zone's
// service holds no registry's names, and a body saying the service has no data names no verdict.
// Filed available, registered .lt and .ee names were listed free and the check exited 0.
TEST(Signals, A404FromAServiceThatIsNoRegistrysIsNotAnswered)
{
    using enum TVerdictKind;
    // The third argument to RdapResult is the base that answered. The same empty 404 is Available
    // only from the registry's own base. A 404 from the root service, from a redirector, or with a
    // body saying no service holds the name gives NotAnswered with reason Unsupported.
    const struct
    {
        const char* what;
        const char* body;
        const char* base;
        TVerdictKind kind;
    } cases[] = {
        {"the registry's own empty 404", "", "https://rdap.example.lt/", Available},
        {"a body saying no service holds the name",
         R"({"errorCode":404,"title":"Not Found","description":["No RDAP service is available for this resource"]})",
         "https://rdap.example.lt/", NotAnswered},
        {"the root zone's service", "", "https://rdap.iana.org/", NotAnswered},
        {"a bootstrap redirector", "", "https://rdap.org/", NotAnswered},
    };
    for (const auto& c : cases) {
        const TCheckResult result = RdapResult(Reply(404, c.body), "dew.lt", c.base);
        EXPECT_EQ(result.Verdict.Kind, c.kind) << c.what;
        if (c.kind == NotAnswered) {
            EXPECT_EQ(result.Verdict.Reason, TNoAnswer::Unsupported) << c.what;
            // The Answer names the domain asked, so the message says which name got no verdict.
            EXPECT_NE(result.Answer.find("dew.lt"), std::string::npos) << result.Answer;
        }
    }
}

TEST(Signals, ARecordKeepsItsExpiryAndStatuses)
{
    const TCheckResult rdap = RdapResult(
        Reply(200, R"({"objectClassName":"domain","ldhName":"old.com","status":["redemption period"],
          "events":[{"eventAction":"expiration","eventDate":"2026-10-01T04:00:00Z"}]})"),
        "old.com");
    // Expires keeps only the day part of the RDAP expiration eventDate.
    EXPECT_EQ(rdap.Signals.Expires, "2026-10-01");
    EXPECT_EQ(rdap.Signals.Status, "redemption period");

    TSignals whois;
    // The WHOIS reader takes the Registry Expiry Date. The Expiry Date line after the ">>>"
    // last-update line is not read as the record's. Each Domain Status code is joined without its
    // trailing link.
    ReadRecordEnd("Domain Name: OLD.COM\r\nRegistry Expiry Date: 2026-10-01T04:00:00Z\r\n"
                  "Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\r\n"
                  "Domain Status: redemptionPeriod https://icann.org/epp#redemptionPeriod\r\n"
                  ">>> Last update of whois database: 2026-12-13T00:00:00Z <<<\r\n"
                  "Expiry Date: 1999-01-01 (in the terms that follow)\r\n",
                  whois);
    EXPECT_EQ(whois.Expires, "2026-10-01");
    EXPECT_EQ(whois.Status, "clientTransferProhibited, redemptionPeriod");
}

// Registries write their dates in forms of their own; each becomes the ISO day, never a cut text
// ("14-Feb-201" was Nominet's "14-Feb-2015" cut at ten characters).
TEST(Signals, ARegistrysDateBecomesAnIsoDay)
{
    // Day-month-name-year, dotted, and slashed forms all become year-month-day, and leading spaces
    // and trailing text are dropped. An unknown month name, an impossible month, free text, and
    // empty input come back unchanged.
    const struct
    {
        const char* written;
        const char* day;
    } cases[] = {
        {"2026-10-01T04:00:00Z", "2026-10-01"},
        {"2026-10-01", "2026-10-01"},
        {"  14-Feb-2015", "2015-02-14"},
        {"14-feb-2015 (renewal)", "2015-02-14"},
        {"2015.02.14 10:00:00", "2015-02-14"},
        {"2015/02/14", "2015-02-14"},
        {"14.02.2015", "2015-02-14"},
        {"14-Fev-2015", "14-Fev-2015"},
        {"2015-13-01", "2015-13-01"},
        {"next year, probably", "next year, probably"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoDay(c.written), c.day) << c.written;

    TSignals nominet;
    // Registered on comes before Expiry date in the same block and must not be taken for the
    // expiry. The value after the label's padding is converted from day-month-name-year.
    ReadRecordEnd("    Domain name:\r\n        old.co.uk\r\n\r\n    Relevant dates:\r\n"
                  "        Registered on: 14-Feb-2012\r\n        Expiry date:  14-Feb-2015\r\n",
                  nominet);
    EXPECT_EQ(nominet.Expires, "2015-02-14");
}

TEST(Signals, WhoisWordingsOfPremiumAndReservedNames)
{
    const TWording* generic = FindWording(GenericWording);
    TSignals premium;
    // The generic wording returns Available. It puts the premium line into Detail as written,
    // without its CRLF.
    EXPECT_EQ(ClassifyAnswer("Domain not found.\r\nThis name is available as a Premium name.\r\n", ".xyz",
                             "dew.xyz", generic, &premium)
                  .Kind,
              TVerdictKind::Available);
    EXPECT_EQ(premium.Kind, TSignal::Premium);
    EXPECT_EQ(premium.Detail, "This name is available as a Premium name.");

    TSignals plain;
    const TVerdict reserved = ClassifyAnswer("Domain reserved\n", ".io", "x.io", generic, &plain);
    EXPECT_EQ(reserved.Kind, TVerdictKind::NotAnswered);
    EXPECT_EQ(reserved.Reason, TNoAnswer::Reserved);
    EXPECT_TRUE(reserved.Recognised);
    // The reserved answer is recognised with reason Reserved, yet it leaves the signals equal to a
    // default TSignals.
    EXPECT_EQ(plain, TSignals());
}

TEST(DropRules, TheDaysANameIsExpectedToDrop)
{
    struct TCase
    {
        const char* what;
        const char* suffix;
        const char* expires;
        const char* status;
        const char* from; // "" for no prediction
        const char* to;
    };
    // 2026-12-14 at noon, UTC.
    constexpr std::time_t Now = 1797249600;
    // PredictDrop works from the suffix, the expiry, the status, and Now. Pending delete opens a
    // window at Now that closes five days later. Redemption opens five days after Now and lasts
    // thirty days. A suffix without known rules, or a record without an expiry, gets no window.
    const TCase cases[] = {
        {"active, expiring next year", ".com", "2027-06-01", "active", "", ""},
        {"pending delete", ".com", "2026-10-01", "pending delete", "2026-12-14", "2026-12-19"},
        {"redemption, as EPP writes it", ".net", "2026-10-01", "redemptionPeriod, pendingDelete",
         "2026-12-19", "2027-01-18"},
        {"in its auto-renew grace", ".org", "2026-12-01", "autoRenewPeriod", "2027-01-18", "2027-02-19"},
        // The registry moved the expiry on a year when it expired on 2026-11-24: the grace runs
        // from then (a drop 380-425 days away was predicted).
        {"in its auto-renew grace, expiry moved on", ".com", "2027-11-24", "autoRenewPeriod", "2027-01-18",
         "2027-02-12"},
        {"expired long ago, never deleted", ".com", "2026-09-01", "active", "2027-01-18", "2027-01-18"},
        {"a country's rules are not known", ".de", "2026-10-01", "pending delete", "", ""},
        {"no expiry, nothing to go by", ".com", "", "active", "", ""},
    };
    for (const TCase& c : cases) {
        TSignals signals;
        signals.Expires = c.expires;
        signals.Status = c.status;
        PredictDrop(c.suffix, signals, Now);
        EXPECT_EQ(signals.DropsFrom, c.from) << c.what;
        EXPECT_EQ(signals.DropsTo, c.to) << c.what;
        // DropRule is filled exactly when a window is predicted, which the table marks by a
        // non-empty from.
        EXPECT_EQ(signals.DropRule.empty(), *c.from == 0) << c.what;
    }
}

TEST(Signals, AParkingServiceIsKnownByItsNameServersDomain)
{
    const TParkingServices services = TParkingServices::Load(SOLLENTRA_DATA_DIR "/parking.txt");
    const struct
    {
        const char* host;
        const char* service;
    } cases[] = {
        {"ns1.sedoparking.com", "Sedo"}, {"NS2.SEDOPARKING.COM.", "Sedo"},
        {"sedoparking.com", "Sedo"},     {"ns1.uniregistrymarket.link", "Uniregistry Market"},
        {"ns1.notsedoparking.com", ""},  {"ns1.sedoparking.com.evil.example", ""},
        {"ns1.hosting.example", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(services.Of(c.host), c.service) << c.host;

    const TParkingServices edited =
        TParkingServices::Parse("# a comment\r\nBODIS.com  Bodis  # theirs\r\nnameless.example\n\n");
    EXPECT_EQ(edited.Of("ns1.bodis.com"), "Bodis") << "any case, comments and CRs";
    EXPECT_EQ(edited.Of("ns1.nameless.example"), "") << "a line without a name is skipped";
    // Load throws runtime_error when the file cannot be read.
    EXPECT_THROW(TParkingServices::Load(SOLLENTRA_DATA_DIR "/no-such-file.txt"), std::runtime_error);
}
