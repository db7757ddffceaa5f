/*
 * A streaming reader of DNS zone file text that reports each name delegated one label below an
 * apex. Feed takes the text in chunks of any size and splits it into tokens, keeping comment,
 * quote, escape and parenthesis state across calls; each logical line ends in EndLine, which hands
 * its tokens to Record. Record follows $ORIGIN and the last owner, skips directives and SOA
 * records, and passes each NS owner's label to the callback, dropping a label repeated at once.
 * Finish must follow the last Feed so that a final line without a line end is read.
 */
#include "ZoneFile.h"

#include <array>
#include <cctype>
#include <utility>

#include "myutils.h"

namespace {
// What Name gives for a name this reader does not follow.
const std::string Unfollowed = "\\";

// Lowercases the name and strips every trailing dot: "Example.COM." becomes "example.com", the
// form in which the apex and owners are compared.
std::string Bare(std::string_view name)
{
    std::string bare = LowerCase(name);
    while (!bare.empty() && bare.back() == '.')
        bare.pop_back();
    return bare;
}

// text with its escapes read (\X is X, \DDD the byte of that number); empty where an escape makes a
// dot inside a label, or a byte past 255, which no delegated host name has.
std::string Unescaped(std::string_view text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            plain += text[at];
            continue;
        }
        // A backslash followed by three digits is read as a number: "\100" gives 100, while "\999"
        // gives 999 and is refused below. A lone backslash at the end of the text makes the whole
        // result empty.
        int byte = 0;
        if (at + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1])) &&
            std::isdigit(static_cast<unsigned char>(text[at + 2])) &&
            std::isdigit(static_cast<unsigned char>(text[at + 3]))) {
            byte = (text[at + 1] - '0') * 100 + (text[at + 2] - '0') * 10 + (text[at + 3] - '0');
            at += 3;
        } else if (at + 1 < text.size())
            byte = static_cast<unsigned char>(text[++at]);
        else
            return {};
        if (byte > 255 || byte == '.' || byte == 0)
            return {};
        plain += char(byte);
    }
    return plain;
}

// Any token that starts with a digit counts as a TTL, so both "3600" and "1h" are skipped before
// the type.
bool IsTtl(const std::string& token)
{
    return !token.empty() && std::isdigit(static_cast<unsigned char>(token[0]));
}

bool IsClass(const std::string& token)
{
    for (const char* name : {"IN", "CH", "HS", "CS"})
        if (EqualNoCase(token, name))
            return true;
    return false;
}
} // namespace

// The origin starts at the apex, so relative owners that come before any $ORIGIN are read under
// the apex.
TZoneReader::TZoneReader(std::string_view apex, std::function<void(std::string_view label)> delegated)
    : FApex(Bare(apex)), FOrigin(FApex), FDelegated(std::move(delegated))
{
}

void TZoneReader::Fail(const std::string& why) const
{
    throw TZoneError("line " + std::to_string(FLine) + " of the zone file: " + why);
}

std::string TZoneReader::Name(const std::string& text) const
{
    // Once the origin is unfollowed, every later name stays unfollowed, absolute ones and later
    // $ORIGIN names included.
    if (text.empty() || FOrigin == Unfollowed)
        return Unfollowed;
    if (text == "@")
        return FOrigin;
    // An escaped final dot is part of the last label, not the root's.
    const bool absolute = text.back() == '.' && !(text.size() >= 2 && text[text.size() - 2] == '\\');
    const std::string plain = text.find('\\') == std::string::npos ? text : Unescaped(text);
    if (plain.empty())
        return Unfollowed;
    if (absolute)
        return Bare(plain);
    const std::string name = LowerCase(plain);
    // A relative name is joined to the origin: "ns" under "com" gives "ns.com". An empty origin,
    // the root, leaves the name as it is.
    return FOrigin.empty() ? name : name + '.' + FOrigin;
}

// The strings in FTokens are reused from record to record, keeping their capacity. This returns
// the token being built, or clears and opens the next slot.
std::string& TZoneReader::Token()
{
    if (FInToken)
        return FTokens[FCount];
    if (FCount == FTokens.size())
        FTokens.emplace_back();
    FInToken = true;
    FTokens[FCount].clear();
    return FTokens[FCount];
}

void TZoneReader::EndToken()
{
    if (!FInToken)
        return;
    FInToken = false;
    ++FCount;
}

void TZoneReader::Feed(std::string_view bytes)
{
    // The bytes a token runs on with: all but blanks, line ends, the special ones and NUL.
    static constexpr auto Plain = [] {
        std::array<bool, 256> plain{};
        for (int c = 1; c < 256; ++c)
            plain[std::size_t(c)] =
                std::string_view(" \t\r\n;()\"\\").find(char(c)) == std::string_view::npos;
        return plain;
    }();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        // Most bytes are of a name or a number: taken a run at a time.
        if (!FComment && !FEscaped && !FQuoted && Plain[static_cast<unsigned char>(c)] &&
            !(FLineStart && FParentheses == 0 && FCount == 0)) {
            std::size_t end = at + 1;
            while (end < bytes.size() && Plain[static_cast<unsigned char>(bytes[end])])
                ++end;
            FRecordBytes += end - at;
            FLineStart = false;
            // Past its first MaxRecordBytes a record's text is no longer kept: its owner and type
            // are read long before, and its data is never needed.
            if (FRecordBytes <= MaxRecordBytes)
                Token().append(bytes.data() + at, end - at);
            at = end - 1;
            continue;
        }
        if (c == '\0')
            Fail("a NUL byte, which no zone file holds");
        // Bytes past the cap are still counted, so the record's length stays known. Only their
        // storage stops.
        const bool kept = ++FRecordBytes <= MaxRecordBytes;
        if (FComment && c != '\n')
            continue;
        const bool lineStart = std::exchange(FLineStart, false);
        // A record line that starts with a space or tab has no owner of its own and takes the last
        // one.
        if (lineStart && FParentheses == 0 && FCount == 0)
            FBlankOwner = c == ' ' || c == '\t';
        if (FEscaped) {
            FEscaped = false;
            if (kept)
                Token() += c;
            FLine += c == '\n';
            continue;
        }
        if (FQuoted) {
            if (c == '"') {
                FQuoted = false;
                EndToken();
            } else {
                if (kept)
                    Token() += c;
                FEscaped = c == '\\';
                FLine += c == '\n';
            }
            continue;
        }
        switch (c) {
        case '\n':
            FComment = false;
            EndToken();
            // Inside parentheses a line end only separates tokens, and the record runs on.
            if (FParentheses == 0)
                EndLine();
            ++FLine;
            FLineStart = true;
            break;
        case ' ':
        case '\t':
        case '\r':
            EndToken();
            break;
        case ';':
            EndToken();
            FComment = true;
            break;
        case '(':
            EndToken();
            ++FParentheses;
            break;
        case ')':
            EndToken();
            if (--FParentheses < 0)
                Fail("a \")\" without its \"(\"");
            break;
        case '"':
            EndToken();
            // This opens an empty token, so a quoted "" still counts as a token.
            if (kept)
                Token();
            FQuoted = true;
            break;
        default:
            if (kept)
                Token() += c;
            FEscaped = c == '\\';
        }
    }
}

void TZoneReader::Finish()
{
    if (FQuoted)
        Fail("a quoted string left open at the end of the file");
    if (FParentheses > 0)
        Fail("a \"(\" left open at the end of the file");
    EndToken();
    EndLine();
}

void TZoneReader::EndLine()
{
    if (FCount > 0)
        Record();
    FCount = 0;
    FRecordBytes = 0;
    FBlankOwner = false;
}

void TZoneReader::Record()
{
    const std::string& first = FTokens[0];
    if (!FBlankOwner && first.starts_with('$')) {
        if (EqualNoCase(first, "$ORIGIN")) {
            if (FCount < 2)
                Fail("$ORIGIN without a name");
            // $ORIGIN is read against the origin before it, so a relative $ORIGIN nests under the
            // current one.
            FOrigin = Name(FTokens[1]);
        } else if (EqualNoCase(first, "$INCLUDE"))
            Fail("$INCLUDE is refused: a zone file names no file of this machine");
        else if (!EqualNoCase(first, "$TTL"))
            Fail("an unknown directive " + first);
        return;
    }
    std::size_t at = 0;
    if (!FBlankOwner)
        FLastOwner = Name(FTokens[at++]);
    else if (FLastOwner.empty())
        Fail("a record without an owner");
    // TTL and class may come in either order, or be absent.
    while (at < FCount && (IsTtl(FTokens[at]) || IsClass(FTokens[at])))
        ++at;
    if (at >= FCount)
        Fail("a record without a type");
    if (EqualNoCase(FTokens[at], "SOA") || EqualNoCase(FTokens[at], "TYPE6")) {
        if (FSoaOwner.empty())
            FSoaOwner = FLastOwner;
        return;
    }
    // RFC 3597's generic form of an NS record ("TYPE2 \# 14 ...") is one.
    if (!(EqualNoCase(FTokens[at], "NS") || EqualNoCase(FTokens[at], "TYPE2")) || FLastOwner == Unfollowed)
        return;
    // One label below the apex: "example" of "example.com".
    const std::string& owner = FLastOwner;
    std::string_view label = owner;
    if (!FApex.empty()) {
        // The owner must be longer than the apex plus a dot, end with the apex, and have a dot
        // just before it. For example, "example.com" under apex "com" gives "example", while
        // "notcom" fails the dot check.
        if (owner.size() <= FApex.size() + 1 || !owner.ends_with(FApex) ||
            owner[owner.size() - FApex.size() - 1] != '.')
            return;
        label = label.substr(0, owner.size() - FApex.size() - 1);
    }
    // A label that still holds a dot lies deeper, as with "ns1.example", and is skipped. Only a
    // repeat of the label just reported is dropped, which covers a name's consecutive NS records.
    if (label.empty() || label.find('.') != std::string_view::npos || label == FLastDelegated)
        return;
    FLastDelegated = label;
    FDelegated(label);
}
