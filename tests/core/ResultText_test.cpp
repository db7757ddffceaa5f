// How a result entry is told: the CSV quoting, the row and the JSON object read back by a JSON
// reader, and the hint of a row for each kind of source.
#include "ResultText.h"
#include "myutils.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// 2026-12-11 14:02:11 UTC.
constexpr std::time_t Checked = 1796997731;

// Every entry is dated Checked, so the rows and hints below show 14:02:11 UTC.
TResultEntry Entry(std::string name, std::string suffix, TVerdictKind kind, std::string source)
{
    TResultEntry entry;
    entry.Name = std::move(name);
    entry.Suffix = std::move(suffix);
    entry.Kind = kind;
    entry.Source = std::move(source);
    entry.Time = Checked;
    return entry;
}

// A field is quoted when it holds a comma, a quote, a CR or LF, or leading or trailing spaces, and
// each quote inside is doubled. An empty field, an apostrophe and non-ASCII letters stay bare.
TEST(ResultText, CsvFieldsAreQuotedOnlyWhereAReaderNeedsIt)
{
    const struct
    {
        const char* text;
        const char* field;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {" padded ", "\" padded \""},
        {"zürich", "zürich"},
        {"in'quotes", "in'quotes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
}

TEST(ResultText, ARowHoldsTheFieldsOfTheHeaderInUnicodeForm)
{
    // The header has fourteen fields and ends in CRLF. Each row must give the same fields in the
    // same order.
    EXPECT_EQ(CsvHeader(), "domain,name,suffix,verdict,reason,source,checked_at,seen,signal,signal_detail,"
                           "expires,drops_on,grade,"
                           "note\r\n");
    // An entry with no reason leaves the reason column empty, and the time is written as ISO UTC.
    // The grade column sits next to last and repeats the verdict here.
    EXPECT_EQ(CsvRow(Entry("alpha", ".co.uk", TVerdictKind::Registered, "whois.nic.uk")),
              "alpha.co.uk,alpha,.co.uk,registered,,whois.nic.uk,2026-12-11T14:02:11Z,,,,,,registered,\r\n");
    TResultEntry dropping = Entry("old", ".com", TVerdictKind::Registered, "RDAP https://rdap.example/");
    // The two drop dates are joined by a slash in drops_on. The status and drop rule are not
    // written to the CSV row, but the JSON object has them.
    dropping.Signals = {TSignal::Parked, "ns1.parking.example", "2026-11-01",   "redemption period",
                        "2026-12-16",    "2027-01-15",          "in redemption"};
    EXPECT_EQ(CsvRow(dropping),
              "old.com,old,.com,registered,,RDAP https://rdap.example/,2026-12-11T14:02:11Z,,"
              "parked,ns1.parking.example,2026-11-01,2026-12-16/2027-01-15,registered,\r\n");
    TResultEntry international = Entry("zürich", ".xn--p1ai", TVerdictKind::NotAnswered, "RDAP https://a.b/");
    international.Reason = TNoAnswer::Limited;
    international.Seen = "the DNS names no name servers";
    // The punycode suffix is shown in Unicode in both the domain and suffix columns. The seen text
    // fills its own column.
    EXPECT_EQ(CsvRow(international),
              "zürich.рф,zürich,.рф,not-answered,limited,RDAP https://a.b/,"
              "2026-12-11T14:02:11Z,the DNS names no name servers,,,,,not-answered,\r\n");
}

// What a registry or the DNS wrote (a "_for-sale" record, a note, a status) reaches a spreadsheet or
// a terminal without its control characters: an escape sequence there would set a terminal's title.
TEST(ResultText, TextFromOutsideReachesACsvCellWithoutControlCharacters)
{
    TResultEntry sale = Entry("shop", ".com", TVerdictKind::Registered, "DNS");
    sale.Signals.Kind = TSignal::ForSale;
    // The detail mixes an escape sequence, a BEL, a tab, a CRLF, a C1 control and a DEL.
    sale.Signals.Detail = "\x1b]0;owned\x07"
                          "call\tus\r\nnow\xc2\x9b"
                          "2J\x7f";
    sale.Note = "line\none";
    const std::string row = CsvRow(sale);
    // The std::string is built with an explicit length of 5, so the NUL is part of the search set.
    EXPECT_EQ(row.find_first_of(std::string("\x1b\x07\t\x7f\0", 5)), std::string::npos) << row;
    EXPECT_EQ(row.find("\xc2\x9b"), std::string::npos) << row;
    // ESC, BEL, the C1 control and DEL each become U+FFFD. The tab becomes one space, and the CRLF
    // becomes two spaces.
    EXPECT_NE(row.find("\uFFFD]0;owned\uFFFDcall us  now\uFFFD2J\uFFFD"), std::string::npos) << row;
    // The note's newline becomes a space before the quoting decision, so the cleaned note is
    // written without quotes.
    EXPECT_NE(row.find(",line one\r\n"), std::string::npos) << row;
    EXPECT_TRUE(row.ends_with("\r\n"));
    EXPECT_EQ(WithoutControls("zürich ¥"), "zürich ¥") << "letters beyond ASCII stay";
}

// Every front end tells a verdict in one order of grades: a hold above a record above a premium
// free name above a plain free one above no answer.
TEST(ResultText, EveryExportTellsTheGradeOfItsRow)
{
    const struct
    {
        TVerdictKind kind;
        TNoAnswer reason;
        TSignal signal;
        const char* grade;
    } cases[] = {
        {TVerdictKind::NotAnswered, TNoAnswer::Reserved, TSignal::None, "reserved"},
        {TVerdictKind::Registered, TNoAnswer::Failed, TSignal::Parked, "registered"},
        {TVerdictKind::Available, TNoAnswer::Failed, TSignal::Premium, "premium"},
        {TVerdictKind::Available, TNoAnswer::Failed, TSignal::None, "available"},
        {TVerdictKind::NotAnswered, TNoAnswer::Disputed, TSignal::None, "not-answered"},
        {TVerdictKind::NotAnswered, TNoAnswer::Failed, TSignal::None, "not-answered"},
    };
    for (const auto& c : cases) {
        TResultEntry entry = Entry("a", ".com", c.kind, "whois.example");
        entry.Reason = c.reason;
        entry.Signals.Kind = c.signal;
        EXPECT_EQ(nlohmann::json::parse(JsonObject(entry))["grade"], c.grade);
        // Commas on both sides pin the match to a whole cell. The note column follows the grade,
        // so the grade is never the last cell.
        EXPECT_NE(CsvRow(entry).find(std::string(",") + c.grade + ","), std::string::npos) << CsvRow(entry);
    }
}

// The rows as the JSON export writes them: one array.
std::string JsonExport(const std::vector<TResultEntry>& entries)
{
    // Begin and End frame the rows. For JSON that frame is an array, and with no rows it is an
    // empty array.
    TResultWriter writer(TExportFormat::Json);
    std::string text = writer.Begin();
    for (const TResultEntry& entry : entries)
        text += writer.Row(entry);
    return text + writer.End();
}

TEST(ResultText, JsonReadsBackWithTheSameFields)
{
    // The comma and quotes in the name must survive JSON escaping. Every empty text field reads
    // back as null and not as an empty string.
    TResultEntry comma = Entry("a,\"b\"", ".com", TVerdictKind::Available, "whois.verisign-grs.com");
    TResultEntry unanswered = Entry("flaky", ".biz", TVerdictKind::NotAnswered, "");
    unanswered.Reason = TNoAnswer::Unsupported;
    // A zero time gives a null checked_at.
    unanswered.Time = 0;
    unanswered.Seen = "the DNS did not answer";
    // The expires field is empty and both drop dates are equal, so drops_on holds one date with no
    // slash.
    unanswered.Signals = {TSignal::Premium, "Premium String", "", "", "2027-01-01", "2027-01-01", "a rule"};
    // The third row is the first again: nothing of the row between stays behind.
    const nlohmann::json array = nlohmann::json::parse(JsonExport({comma, unanswered, comma}));
    ASSERT_TRUE(array.is_array());
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[0],
              nlohmann::json::parse(R"({"domain": "a,\"b\".com", "name": "a,\"b\"", "suffix": ".com",
        "verdict": "available", "reason": null, "source": "whois.verisign-grs.com",
        "checked_at": "2026-12-11T14:02:11Z", "seen": null, "signal": null, "signal_detail": null,
        "expires": null, "drops_on": null, "status": null, "drop_rule": null, "grade": "available",
        "note": null})"));
    EXPECT_EQ(array[1]["grade"], "not-answered");
    EXPECT_EQ(array[1]["reason"], "unsupported");
    EXPECT_EQ(array[1]["signal"], "premium");
    EXPECT_EQ(array[1]["signal_detail"], "Premium String");
    EXPECT_EQ(array[1]["drops_on"], "2027-01-01");
    EXPECT_EQ(array[1]["drop_rule"], "a rule");
    EXPECT_EQ(array[1]["seen"], "the DNS did not answer");
    EXPECT_TRUE(array[1]["checked_at"].is_null());
    EXPECT_EQ(array[2], array[0]);
    EXPECT_EQ(nlohmann::json::parse(JsonExport({})), nlohmann::json::array());
    // One object a line, each read on its own.
    TResultWriter lines(TExportFormat::JsonLines);
    const std::string text = lines.Begin() + lines.Row(comma) + lines.Row(unanswered) + lines.End();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(nlohmann::json::parse(text.substr(0, text.find('\n'))), array[0]);
    // Bytes that are no UTF-8 do not stop the export.
    EXPECT_NO_THROW(
        nlohmann::json::parse(JsonObject(Entry("caf\xe9", ".com", TVerdictKind::Available, "x"))));
}

TEST(ResultText, TheHintSaysWhatTheVerdictRestsOn)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    TResultEntry limited = Entry("busy", ".co.uk", TVerdictKind::NotAnswered, "whois.nic.uk");
    limited.Reason = TNoAnswer::Limited;
    TResultEntry unsupported = Entry("far", ".zz", TVerdictKind::NotAnswered, "");
    unsupported.Reason = TNoAnswer::Unsupported;
    TResultEntry noted = Entry("maybe", ".de", TVerdictKind::Available, "whois.denic.de");
    noted.Note = "The registry's answer is no promise.";
    const struct
    {
        TResultEntry entry;
        const char* hint;
    } cases[] = {
        {Entry("alpha", ".co.uk", TVerdictKind::Registered, "whois.nic.uk"),
         "Registered: whois.nic.uk answered at 14:02:11"},
        {Entry("beta", ".biz", TVerdictKind::Available, "RDAP https://rdap.nic.biz/"),
         "Available: rdap.nic.biz answered 404 at 14:02:11"},
        {Entry("gamma", ".biz", TVerdictKind::Registered, "RDAP https://rdap.nic.biz/"),
         "Registered: rdap.nic.biz answered 200 at 14:02:11"},
        {Entry("delta", ".com", TVerdictKind::Registered, "DNS"),
         "Registered: the DNS names its name servers at 14:02:11"},
        {Entry("echo", ".com", TVerdictKind::Registered, "cache"),
         "Registered: found taken before, kept in the cache"},
        {limited, "Not answered: whois.nic.uk refused for its limit at 14:02:11"},
        {unsupported, "Not answered: no registry service is known for .zz at 14:02:11"},
        {noted, "Available: whois.denic.de answered at 14:02:11\nThe registry's answer is no promise."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryHint(c.entry), c.hint) << c.entry.Domain();
}

} // namespace
