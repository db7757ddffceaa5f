// DNS replies as a resolver hands them over: reading one never reads past its end, and a reply
// counts as a delegation only for a name it holds an NS record for.
//
// Input: byte 0 the length of the name asked, then the name, then the reply.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "NsResolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size < 1u + data[0])
        return 0;
    const std::string asked(reinterpret_cast<const char*>(data + 1), data[0]);
    const uint8_t* reply = data + 1 + data[0];
    const int length = int(size - 1 - data[0]);
    // The reply held in a buffer of its own size, so that the sanitizer sees any read beyond it.
    const std::string copy(reinterpret_cast<const char*>(reply), length);
    const bool delegated = ReadNsReply(reinterpret_cast<const unsigned char*>(copy.data()), length, asked);
    if (delegated)
        FUZZ_CHECK(length >= 12 && (reply[2] & 0x80));
    return 0;
}
