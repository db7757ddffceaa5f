#include "ZoneImport.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "SafeFile.h"
#include "ZoneFile.h"

namespace {
struct TGzClose
{
    void operator()(gzFile file) const { gzclose(file); }
};
} // namespace

TZoneInfo ImportZoneFile(const std::string& zoneFile, const std::string& suffix, const std::string& indexFile,
                         const std::function<void(std::uint64_t)>& progress)
{
    // gzread reads a plain file as it is.
    const std::unique_ptr<gzFile_s, TGzClose> file(gzopen(zoneFile.c_str(), "rb"));
    if (!file)
        ThrowFileError("Cannot read the zone file", zoneFile, errno ? errno : ENOMEM);
    gzbuffer(file.get(), 1 << 20);
    TZoneIndexBuilder builder;
    TZoneReader reader(suffix.substr(1), [&builder](std::string_view label) { builder.Add(label); });
    std::vector<char> block(1 << 20);
    for (;;) {
        const int got = gzread(file.get(), block.data(), unsigned(block.size()));
        if (got < 0) {
            int error = 0;
            const char* why = gzerror(file.get(), &error);
            throw std::runtime_error(
                "Cannot read the zone file " + zoneFile + ": " +
                (error == Z_ERRNO ? std::string(std::strerror(errno)) : std::string(why)));
        }
        if (got == 0)
            break;
        reader.Feed(std::string_view(block.data(), std::size_t(got)));
        if (progress)
            progress(std::uint64_t(gzoffset(file.get())));
    }
    reader.Finish();
    TZoneInfo info{suffix, zoneFile, std::time(nullptr), 0};
    builder.Write(indexFile, info);
    info.Names = builder.Size();
    return info;
}
