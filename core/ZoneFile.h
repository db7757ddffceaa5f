// A zone's master file (RFC 1035, section 5), read as a stream: the names delegated in it, that is
// the owners of NS records one label below the zone's apex. It takes what registries and ICANN's
// zone service deliver: $ORIGIN and $TTL, relative names and "@", an owner left blank for the one
// before, TTL and class in either order or left out, comments, quoted strings, records across lines
// in parentheses, and escapes (\X, \DDD). A $INCLUDE is refused: a zone from elsewhere names no file
// of this machine.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What is wrong with a zone file, and on which line.
struct TZoneError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class TZoneReader
{
  public:
    // The most of a record kept, parentheses and all: the rest of a longer one (a big TXT record)
    // is read past, so that memory stays bounded whatever the file holds.
    static constexpr std::size_t MaxRecordBytes = 64 * 1024;

    // apex: the zone's name ("com", "co.uk"; any case, with or without its final dot), also the
    // origin until a $ORIGIN. delegated hears each delegated name's label, in lower case, once for a
    // run of NS records of one owner.
    TZoneReader(std::string_view apex, std::function<void(std::string_view label)> delegated);

    // Reads the next bytes of the file; throws TZoneError naming the line of a fault.
    void Feed(std::string_view bytes);
    // The file ended; throws TZoneError for a record left open.
    void Finish();
    std::size_t Lines() const { return FLine; }
    // The owner of the file's first SOA record, as Name gives it; empty when it has none.
    const std::string& SoaOwner() const { return FSoaOwner; }
    // The zone's apex, lower case, without its final dot.
    const std::string& Apex() const { return FApex; }

  private:
    // The token being read, begun when none is.
    std::string& Token();
    void EndToken();
    void EndLine();
    void Record();
    // text as a name: lower case, absolute, without its final dot; "\\" for one this reader does
    // not follow (a label with an escape, which no host name has).
    std::string Name(const std::string& text) const;
    [[noreturn]] void Fail(const std::string& why) const;

    std::string FApex;   // lower case, without its final dot; empty for the root
    std::string FOrigin; // the same
    std::function<void(std::string_view)> FDelegated;
    std::string FLastOwner; // the owner a blank one stands for, as Name gives it
    std::string FLastDelegated;
    std::string FSoaOwner;
    // The record being read: its tokens so far (the first FCount of FTokens, kept for their room),
    // and where the reader is in it.
    std::vector<std::string> FTokens;
    std::size_t FCount = 0;
    bool FInToken = false;
    bool FQuoted = false;
    bool FComment = false;
    bool FEscaped = false;    // the byte before was a backslash
    bool FBlankOwner = false; // the record's first line began with a blank
    bool FLineStart = true;
    int FParentheses = 0;
    std::size_t FRecordBytes = 0;
    std::size_t FLine = 1;
};
