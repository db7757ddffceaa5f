#include "ZoneSources.h"

#include <algorithm>
#include <filesystem>

#include "AxfrClient.h"
#include "ZoneImport.h"

std::vector<std::string> ImportedZones(const TZoneShelf& shelf)
{
    std::vector<std::string> suffixes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(shelf.Folder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("zone.") && name.ends_with(".idx"))
            suffixes.push_back(name.substr(4, name.size() - 8));
    }
    std::sort(suffixes.begin(), suffixes.end());
    return suffixes;
}

TZoneSource ZoneSourceOf(const TZoneInfo& info)
{
    TZoneSource source{info.Suffix, {}, {}, 53};
    if (!info.Source.starts_with(TransferSource)) {
        source.File = info.Source;
        return source;
    }
    const std::string server = info.Source.substr(TransferSource.size());
    const std::size_t colon = server.rfind(':');
    source.Server = server.substr(0, colon);
    if (colon != std::string::npos)
        source.Port = std::uint16_t(std::stoul(server.substr(colon + 1)));
    return source;
}

TZoneImported ImportZone(TZoneShelf& shelf, const TZoneSource& source,
                         const std::function<void(double done)>& progress, const TStopSignal* stop)
{
    std::error_code error;
    std::filesystem::create_directories(shelf.Folder(), error);
    const std::string index = shelf.FileOf(source.Suffix).string();
    TZoneImported imported;
    if (source.File.empty()) {
        if (progress)
            progress(-1);
        imported = ImportZoneTransfer(source.Server, source.Port, source.Suffix, index, stop);
    } else {
        const std::uint64_t size = std::filesystem::file_size(source.File, error);
        imported = ImportZoneFile(
            source.File, source.Suffix, index,
            [&](std::uint64_t read) {
                if (progress && size != 0)
                    progress(std::min(1.0, double(read) / double(size)));
            },
            stop);
    }
    shelf.Forget(source.Suffix);
    return imported;
}
