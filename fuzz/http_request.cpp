// The head of a request to the agent server's HTTP transport, from anyone who can connect: it is a
// request with a method, a target and a body length, or a status to refuse it with, and reading it
// never throws or crashes.
//
// Input: the bytes before the blank line that ends a request's head.
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto head = ParseHttpHead(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const auto* request = std::get_if<THttpHead>(&head)) {
        FUZZ_CHECK(!request->Method.empty());
        FUZZ_CHECK(!request->Target.empty());
        FUZZ_CHECK(request->Target.find(' ') == std::string::npos);
    } else {
        const int status = std::get<THttpRefusal>(head).Status;
        FUZZ_CHECK(status >= 400 && status < 600);
    }
    return 0;
}
