/*
 * Parses an HTTP request head into a THttpHead, or into the status and reason phrase to refuse it
 * with. It splits the bytes into lines, checks the request line's method, target and version, then
 * reads each header line into a map keyed by its lower-cased name. Each bad input ends in a
 * returned refusal rather than a thrown error.
 */
#include "HttpRequest.h"

#include "myutils.h"

namespace {
// RFC 9110's token characters: a method's and a field name's.
bool IsToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain =
            (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        if (!plain && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// The line at the front of rest, without its CR LF (or bare LF), taken off rest.
std::string_view NextLine(std::string_view& rest)
{
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

THttpRefusal BadRequest()
{
    return {400, "Bad Request"};
}
} // namespace

std::variant<THttpHead, THttpRefusal> ParseHttpHead(std::string_view head)
{
    THttpHead parsed;
    std::string_view rest = head;
    const std::string_view requestLine = NextLine(rest);
    const std::size_t firstSpace = requestLine.find(' ');
    // The target runs from the first space to the last, so "GET /a b HTTP/1.1" yields the target
    // "/a b", which the blank check below refuses with 400.
    const std::size_t lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return BadRequest();
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!IsToken(method) || target.empty() || target.find_first_of(" \t") != std::string_view::npos ||
        !version.starts_with("HTTP/") || version.size() != 8 || version[6] != '.')
        return BadRequest();
    // Only the major digit decides support: "HTTP/2.0" passes the shape checks and gets 505.
    if (version[5] != '1')
        return THttpRefusal{505, "HTTP Version Not Supported"};
    parsed.Method = std::string(method);
    parsed.Target = std::string(target);

    bool lengthSeen = false;
    while (!rest.empty()) {
        const std::string_view line = NextLine(rest);
        // Blank lines inside the head are skipped rather than ending it.
        if (line.empty())
            continue;
        // A folded line continues the one before: RFC 9112 lets a server refuse it.
        if (line.front() == ' ' || line.front() == '\t')
            return BadRequest();
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return BadRequest();
        const std::string name = LowerCase(line.substr(0, colon));
        const std::string value(TrimBlanks(line.substr(colon + 1)));
        if (name == "content-length") {
            // At most 18 digits keeps the value below 10^18, within range for std::stoull, so it
            // cannot throw.
            if (value.empty() || value.size() > 18 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return BadRequest();
            const std::size_t length = std::stoull(value);
            // A repeated Content-Length is accepted only when it agrees: 5 then 5 passes, 5 then 6
            // is refused.
            if (lengthSeen && length != parsed.BodyLength)
                return BadRequest();
            parsed.BodyLength = length;
            lengthSeen = true;
        } else if (name == "transfer-encoding")
            return THttpRefusal{501, "Not Implemented"};
        auto& kept = parsed.Headers[name];
        // Repeated fields are joined in order, so "a" then "b" are kept as "a, b".
        kept = kept.empty() ? value : kept + ", " + value;
    }
    return parsed;
}
