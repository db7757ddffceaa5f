// The head of an HTTP/1.1 request (RFC 9112) as a server reads it: the request line and the header
// fields, before any of the body. A pure function of the bytes, so that anyone who can connect to a
// server of ours meets one parser with a fuzz target, never a crash: whatever is not a request is
// an error status to answer with.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

struct THttpHead
{
    std::string Method;
    std::string Target;
    std::map<std::string, std::string> Headers; // names in lower case, values without outer blanks
    std::size_t BodyLength = 0;                 // from Content-Length; 0 without one
};

// Why a head is refused, as the status and reason phrase to answer with.
struct THttpRefusal
{
    int Status;
    std::string Reason;
};

// Reads head: the bytes before the blank line that ends it (that line excluded). A request line
// that is not "METHOD TARGET HTTP/1.x", a header line without a name and a colon, a folded line, a
// Content-Length that is no number or says two things: 400. A chunked body: 501. Another major
// version: 505.
std::variant<THttpHead, THttpRefusal> ParseHttpHead(std::string_view head);
