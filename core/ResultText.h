// The words a result entry is told in: its verdict and reason as exported, its time in ISO 8601,
// the hint of its row, and its row of CSV (RFC 4180) and object of JSON, both in UTF-8 with the
// fields domain, name, suffix, verdict, reason, source, checked_at, seen, signal, signal_detail,
// expires and drops_on (JSON adds status and drop_rule). Domains and suffixes are written in the
// Unicode form the lists show.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "ResultList.h"

// "registered", "available", "not-answered".
const char* VerdictWord(TVerdictKind kind);
// "failed", "limited", "unsupported", "unrecognised", "stopped", "reserved", "disputed", "not-asked".
const char* ReasonWord(TNoAnswer reason);
// "premium", "parked", "for-sale"; empty for none.
const char* SignalWord(TSignal signal);
// The predicted drop as ISO 8601 writes an interval, "2027-04-15/2027-04-20"; empty for none.
std::string DropsOn(const TSignals& evidence);
// The time in UTC, "2026-12-11T14:02:11Z"; empty for 0 (never).
std::string IsoTime(std::time_t time);

// One field as RFC 4180 writes it: as it is, or in double quotes (doubled inside) when it holds a
// comma, a double quote, a line end, or a blank at either end that a reader might trim.
std::string CsvField(std::string_view text);
// The header line, with its CR LF.
std::string CsvHeader();
// The entry's line, with its CR LF.
std::string CsvRow(const TResultEntry& entry);
// The entry as one JSON object on one line.
std::string JsonObject(const TResultEntry& entry);

enum class TExportFormat
{
    Csv,       // the header, then a line an entry
    Json,      // one array of objects
    JsonLines, // an object a line
};

// Writes entries one at a time, so that an export of millions needs no copy of them: Begin, then
// Row for each entry, then End.
class TResultWriter
{
  public:
    explicit TResultWriter(TExportFormat format) : FFormat(format) {}
    std::string Begin() const;
    std::string Row(const TResultEntry& entry);
    std::string End() const;

  private:
    TExportFormat FFormat;
    bool FAny = false;
};

// The verdict as a list's column shows it: "Registered", "Available", "Not answered: failed".
std::string EntryVerdict(const TResultEntry& entry);
// Who answered, as the lists name it: a WHOIS host, an RDAP service's host, "DNS" or "cache".
std::string EntryAnswerer(const TResultEntry& entry);
// The time in local time, "2026-12-11 14:02:11"; empty for 0 (never).
std::string LocalDateTime(std::time_t time);

// What the verdict rests on, for the hint of its row: "Registered: whois.nic.uk answered at
// 14:02:11", "Available: rdap.nic.biz answered 404 at 09:30:05", in local time.
std::string EntryHint(const TResultEntry& entry);
