/*
 * Finds, keeps and imports zone data into the zone shelf's folder. An imported zone is recognised
 * by its index file name, and the source recorded in the index tells how to fetch it again: a CZDS
 * download, a zone transfer from a server, or a local file. Credentials for ICANN's zone service
 * live in a file of the data folder that must not be readable by group or others. ImportZone
 * chooses among the three paths, reports fractional progress where a size is known, and calls
 * Forget on the shelf's entry for the suffix once the import returns.
 */
#include "ZoneSources.h"

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AppCore.h"
#include "AxfrClient.h"
#include "SafeFile.h"
#include "ZoneImport.h"

std::vector<std::string> ImportedZones(const TZoneShelf& shelf)
{
    std::vector<std::string> suffixes;
    // The error_code overload makes a missing or unreadable folder yield an empty list instead of
    // throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(shelf.Folder(), error)) {
        const std::string name = entry.path().filename().string();
        // Cuts "zone." and ".idx" from the file name: "zone.com.idx" (12 characters) gives
        // substr(4, 4), ".com".
        if (name.starts_with("zone.") && name.ends_with(".idx"))
            suffixes.push_back(name.substr(4, name.size() - 8));
    }
    std::sort(suffixes.begin(), suffixes.end());
    return suffixes;
}

namespace {
// How a download's index names its source: this, then the zone's address.
constexpr std::string_view CzdsSource = "CZDS ";
constexpr const char* AccountFile = "/czds-account";
} // namespace

TCzdsAccount ReadCzdsAccount(const std::string& dataFolder)
{
    const std::string file = dataFolder + AccountFile;
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0)
        throw std::runtime_error(
            "No account of ICANN's zone service is kept: sollentra-cli zone account keeps one");
    // Any permission bit for group or others refuses the file, so a file with mode 640 is refused
    // just as one with 644.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        throw std::runtime_error(file +
                                 " may be read by others than you: chmod 600 it, or keep the account again");
    std::ifstream in(file);
    TCzdsAccount account;
    // The first line is the username, the second the password; an empty username counts as
    // missing.
    if (!std::getline(in, account.Username) || !std::getline(in, account.Password) ||
        account.Username.empty())
        throw std::runtime_error(file + " holds no username and password, a line each");
    return account;
}

void SaveCzdsAccount(const std::string& dataFolder, const TCzdsAccount& account)
{
    const std::string file = dataFolder + AccountFile;
    const std::string text = account.Username + "\n" + account.Password + "\n";
    ReplaceFile(
        file,
        [&text](std::FILE* out) {
            // The mode is set before any byte is written, so the password never sits in a file
            // open to others.
            return ::fchmod(fileno(out), 0600) == 0 &&
                   std::fwrite(text.data(), 1, text.size(), out) == text.size();
        },
        "Cannot keep the account in");
}

TZoneSource ZoneSourceOf(const TZoneInfo& info)
{
    // Starts as a file source with an empty path; the branches below fill in what the recorded
    // source names.
    TZoneSource source = TZoneSource::OfFile(info.Suffix, {});
    // Only the kind is kept here; CzdsSourceFor supplies the service and account when the zone is
    // fetched.
    if (info.Source.starts_with(CzdsSource)) {
        source.Czds.emplace();
        return source;
    }
    // Any source not starting with TransferSource is taken as the path of a local zone file.
    if (!info.Source.starts_with(TransferSource)) {
        source.File = info.Source;
        return source;
    }
    const std::string server = info.Source.substr(TransferSource.size());
    // The last colon splits server from port; without one the whole text is the server and Port
    // keeps its default.
    const std::size_t colon = server.rfind(':');
    source.Server = server.substr(0, colon);
    if (colon != std::string::npos)
        source.Port = std::uint16_t(std::stoul(server.substr(colon + 1)));
    return source;
}

TZoneSource CzdsSourceFor(TAppCore& core, const std::string& suffix, const TCzdsAccountSource& account)
{
    TZoneSource source = TZoneSource::OfFile(suffix, {});
    source.Czds =
        TCzdsAccess{core.Czds(), account ? account() : ReadCzdsAccount(core.DataFolder().toStdString())};
    return source;
}

std::optional<TZoneSource> ZoneSourceFor(TAppCore& core, const std::string& suffix,
                                         const TCzdsAccountSource& account)
{
    // An imported zone is fetched again the way its index records, falling back to the built-in
    // transfer list only for zones never imported.
    if (const std::shared_ptr<const TZoneIndex> index = core.Zones().Index(suffix)) {
        const TZoneSource source = ZoneSourceOf(index->Info());
        return source.Czds ? CzdsSourceFor(core, suffix, account) : source;
    }
    for (const TZoneTransferRow& row : ZoneTransfers())
        if (row.Suffix == suffix)
            return TZoneSource::OfServer(suffix, row.Server);
    return std::nullopt;
}

TZoneImported ImportZone(TZoneShelf& shelf, const TZoneSource& source,
                         const std::function<void(double done)>& progress, const TStopSignal* stop)
{
    std::error_code error;
    // Errors are ignored here; an index that cannot be written there fails in the import itself.
    std::filesystem::create_directories(shelf.Folder(), error);
    const std::string index = shelf.FileOf(source.Suffix).string();
    TZoneImported imported;
    if (source.Czds) {
        // Downloaded beside the index, resumed from an earlier try's part, and read once whole.
        TCzdsClient service(source.Czds->Service);
        service.SignIn(source.Czds->Account, stop);
        const std::string link = CzdsLinkOf(service.Links(stop), source.Suffix);
        if (link.empty())
            throw TCzdsError("ICANN's zone service does not offer the zone of " + source.Suffix +
                             " to this account: request access to it at czds.icann.org");
        // Named after the suffix, for example "download.com.gz", inside the shelf folder.
        const std::string download = (shelf.Folder() / ("download" + source.Suffix + ".gz")).string();
        service.Download(
            link, download,
            [&](std::uint64_t have, std::uint64_t whole) {
                // A download of unknown size (whole 0) reports nothing, and the fraction is capped
                // at 1.
                if (progress && whole != 0)
                    progress(std::min(1.0, double(have) / double(whole)));
            },
            stop);
        // The recorded source "CZDS " plus the link is what ZoneSourceOf later recognises as a
        // CZDS zone.
        imported = ImportZoneFile(download, source.Suffix, index, {}, stop, std::string(CzdsSource) + link,
                                  source.MayShrink);
        // The archive is removed only after a successful import; if the import throws, it stays.
        std::filesystem::remove(download, error);
    } else if (source.File.empty()) {
        if (progress)
            progress(-1);
        imported =
            ImportZoneTransfer(source.Server, source.Port, source.Suffix, index, stop, source.MayShrink);
    } else {
        const std::uint64_t size = std::filesystem::file_size(source.File, error);
        imported = ImportZoneFile(
            source.File, source.Suffix, index,
            [&](std::uint64_t read) {
                if (progress && size != 0)
                    progress(std::min(1.0, double(read) / double(size)));
            },
            stop, {}, source.MayShrink);
    }
    // Reached only when the import returned; a throwing import leaves the shelf untouched.
    shelf.Forget(source.Suffix);
    return imported;
}
