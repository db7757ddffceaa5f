// Zone master files from outside: reading one never fails but with a TZoneError, every name handed
// on is one lower-case label, and a file read in two pieces reads as it does whole.
//
// Input: byte 0 where the file is cut in two (modulo its length), then the file.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ZoneFile.h"

namespace {
std::vector<std::string> Read(std::string_view text, std::size_t cut)
{
    std::vector<std::string> names;
    TZoneReader reader("com", [&](std::string_view label) { names.emplace_back(label); });
    try {
        reader.Feed(text.substr(0, cut));
        reader.Feed(text.substr(cut));
        reader.Finish();
    } catch (const TZoneError& failure) {
        names.push_back(std::string("error: ") + failure.what());
    }
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> whole = Read(text, text.size());
    FUZZ_CHECK(Read(text, text.empty() ? 0 : data[0] % text.size()) == whole);
    for (const std::string& name : whole) {
        if (name.starts_with("error: "))
            continue;
        FUZZ_CHECK(!name.empty() && name.find('.') == std::string::npos);
        for (const char c : name)
            FUZZ_CHECK(!(c >= 'A' && c <= 'Z'));
    }
    return 0;
}
