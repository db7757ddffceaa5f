/*
 * Builds the state every front end shares. The constructor settles the data and program folders,
 * assembles the scan session from the setup's factories, and builds the registry table. The table
 * is built again whenever the bootstrap or the stored "Servers" entries change: the base rows, the
 * bootstrap and the public suffixes, with those entries applied over them. Each rebuild hands the
 * session a new shared table and raises RegistriesChanged. Settings are read through TIniCtrl,
 * where each unreadable value keeps its default and is named in a warning.
 */
#include "AppCore.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "IniCtrl.h"
#include "PageFetch.h"
#include "ServerSettings.h"
#include "WhoisLookup.h"

namespace {
// Qt strings cross into the std::string APIs as UTF-8 bytes.
std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// An empty given folder means the platform's per-user application data location, created on the
// way; mkpath's result is not checked, so a folder that cannot be made shows up later, when files
// in it are written.
QString ChosenDataFolder(const QString& given)
{
    const QString folder =
        given.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : given;
    QDir().mkpath(folder);
    return folder;
}

// The parking services of the program's own list; none where it cannot be read (the program's other
// files then fail to load too, and say why).
std::shared_ptr<const TParkingServices> ParkingServices(const QString& programData)
{
    // A list that fails to load gives nullptr to the DNS stage rather than stopping the core's
    // construction.
    try {
        return std::make_shared<const TParkingServices>(
            TParkingServices::Load(Utf8(programData + QStringLiteral("/parking.txt"))));
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

// Moves MakeLookup and Stages out of setup, so it must run after every other use of those two
// fields; the resolver factory is only copied.
TSessionSetup SessionSetup(TAppCoreSetup& setup, const QString& dataFolder, const QString& programData,
                           TZoneShelf& zones, TAppCore* core)
{
    TSessionSetup session;
    // A first table of the setup's own rows; the constructor's RebuildRegistries replaces it
    // before any run.
    session.Registries = std::make_shared<const TWhoisServerTable>(setup.WhoisServers);
    const std::filesystem::path pace = std::filesystem::path(Utf8(dataFolder)) / PaceFolder;
    // Without a given factory, each worker gets a TWhoisLookup paced through files under the data
    // folder's PaceFolder.
    session.MakeLookup = setup.MakeLookup
                             ? std::move(setup.MakeLookup)
                             : TLookupFactory([pace] { return std::make_unique<TWhoisLookup>(pace); });
    // The stages given, the zone indexes, then the DNS: a name known registered costs no DNS
    // question either.
    session.Stages = std::move(setup.Stages);
    session.Stages.push_back(ZoneStage(zones));
    // Without a resolver factory neither the DNS stage nor the delegation check exists, which is
    // what FAsksDns reports.
    if (setup.MakeNsResolver) {
        session.Stages.push_back(DnsStage(setup.MakeNsResolver, ParkingServices(programData)));
        session.DelegationCheck = DelegationCheck(setup.MakeNsResolver);
    }
    session.FetchPage = PageTextFetcher();
    session.CacheFolder = Utf8(dataFolder);
    // From the workers' threads: the drain runs on the core's.
    session.Wake = [core] {
        QMetaObject::invokeMethod(
            core, [core] { emit core->EventsWaiting(); }, Qt::QueuedConnection);
    };
    return session;
}

// A value read as every front end reads it; one that cannot be read keeps fallback, and says so.
template <class T>
T ReadOr(const std::function<T()>& read, T fallback, const char* name, std::vector<std::string>& warnings)
{
    // Only TIniError is caught; anything else thrown by read passes on to the caller.
    try {
        return read();
    } catch (const TIniError& error) {
        warnings.push_back(std::string("the setting ") + name + " cannot be read (" + error.what() +
                           "): its default holds");
        return fallback;
    }
}

bool ReadSwitch(const TIniCtrl& settings, const char* section, bool fallback,
                std::vector<std::string>& warnings)
{
    // Each switch is the "Active" key of a section named after it, for example [StripNumbers]
    // Active=0 gives false; fallback serves both as the missing-value default and as the result
    // when the value cannot be read.
    return ReadOr<bool>([&] { return settings.ReadBool(QLatin1String(section), "Active", fallback); },
                        fallback, section, warnings);
}
// The program's own files where it was installed, else in the source tree it was built from: a build
// runs without being installed.
QString InstalledProgramData()
{
    const QString installed = QStringLiteral(SOLLENTRA_INSTALLED_DATA);
    // The presence of affixes.txt alone decides which folder is used.
    return QFileInfo::exists(installed + QStringLiteral("/affixes.txt"))
               ? installed
               : QStringLiteral(SOLLENTRA_SOURCE_DATA);
}
} // namespace

// FSession is declared after FDataFolder, FProgramData and FZones, and members are built in
// declaration order, so SessionSetup sees them ready; reordering the fields would hand it unbuilt
// ones.
TAppCore::TAppCore(TAppCoreSetup setup, QObject* parent)
    : QObject(parent), FDataFolder(ChosenDataFolder(setup.DataFolder)),
      FProgramData(setup.ProgramData.isEmpty() ? InstalledProgramData() : setup.ProgramData),
      FWordNetFolder(setup.WordNetFolder), FBaseTable(setup.WhoisServers),
      FSuffixSources(setup.SuffixSources), FAsksDns(bool(setup.MakeNsResolver)),
      FZones(std::filesystem::path(Utf8(FDataFolder)) / "zones"), FCzds(setup.Czds),
      FSession(SessionSetup(setup, FDataFolder, FProgramData, FZones, this))
{
    // Without suffix sources neither file is read and the table stays the base rows.
    if (FSuffixSources) {
        FPublicSuffixes = ReadPublicSuffixFile(FSuffixSources->PublicSuffixFile);
        FBootstrap = ReadBootstrapFile(Utf8(BootstrapFile()));
    }
    // FServerEntries is still empty here, so the first table has no user entries until LoadServers
    // runs.
    RebuildRegistries();
}

TAppCore::~TAppCore() = default;

bool TAppCore::IdeaCachedTaken(const TCandidate& name, const std::string& ownSuffix,
                               const std::vector<std::string>& suffixes, const TScanOptions& options)
{
    if (!options.UseCache)
        return false;
    const auto cached = [&](const std::string& suffix) {
        return FSession.IsCached(name.AskedName(), suffix);
    };
    // With no own suffix, the idea counts only when every suffix is cached: ownSuffix "" and
    // suffixes {".com", ".net"} needs both. std::all_of over an empty suffixes list gives true.
    return ownSuffix.empty() ? std::all_of(suffixes.begin(), suffixes.end(), cached) : cached(ownSuffix);
}

const TIdeaData& TAppCore::IdeaData()
{
    // Loaded once; if Load throws, FIdeaData stays empty and the next call tries again.
    if (!FIdeaData) {
        TIdeaData data = TIdeaData::Load(Utf8(FProgramData));
        data.WordNetFolder = FWordNetFolder;
        for (const auto& [suffix, server] : *FSession.Registries()) {
            // Drops the leading dot and keeps single ASCII lowercase labels: ".com" gives "com",
            // while ".co.uk" (a dot left) and any label with digits, hyphens or other bytes are
            // skipped.
            const std::string label = suffix.substr(1);
            if (!label.empty() && label.find('.') == std::string::npos &&
                std::all_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                data.HackSuffixes.push_back(label);
        }
        FIdeaData = std::move(data);
    }
    return *FIdeaData;
}

TAppDefaults TAppCore::ReadDefaults(std::vector<std::string>& warnings)
{
    // Each read below opens the file anew, so values written by another front end in the meantime
    // are seen.
    const TIniCtrl settings;
    TAppDefaults defaults;
    TScanOptions& options = defaults.Options;
    options.StripNumbers = ReadSwitch(settings, "StripNumbers", options.StripNumbers, warnings);
    options.StripHashes = ReadSwitch(settings, "StripHash", options.StripHashes, warnings);
    options.NeverTwice = ReadSwitch(settings, "NeverTwice", options.NeverTwice, warnings);
    options.TimeOut = ReadSwitch(settings, "Timeout", options.TimeOut, warnings);
    options.International = ReadSwitch(settings, "International", options.International, warnings);
    options.DnsFirst = ReadSwitch(settings, "DNS First", options.DnsFirst, warnings);
    options.IgnoreWords = ReadSwitch(settings, "Ignore Words", options.IgnoreWords, warnings);
    for (const QString& phrase :
         ReadOr<QStringList>([&] { return settings.ReadStrings("Ignore", "List"); }, {}, "Ignore", warnings))
        options.IgnorePhrases.push_back(Utf8(phrase));
    // A value that is not a decimal integer, or missing, gives 0.
    const int way =
        ReadOr<int>([&] { return settings.ReadInteger("IgnoreWay", "IgWay", 0); }, 0, "IgnoreWay", warnings);
    // A stored position outside the list means no way, as the window's list then shows none.
    options.IgnoreWay = way >= 0 && way <= 2 ? static_cast<TIgnoreWay>(way) : TIgnoreWay::None;
    // The window's run: the suffix it opens with in "Type", then the extras ticked under "Suffixes…".
    defaults.Suffixes.push_back(FirstScanSuffix);
    for (const QString& suffix : ReadOr<QStringList>(
             [&] { return settings.ReadStrings("ScanSuffixes", "S"); }, {}, "ScanSuffixes", warnings))
        if (std::find(defaults.Suffixes.begin(), defaults.Suffixes.end(), Utf8(suffix)) ==
            defaults.Suffixes.end())
            defaults.Suffixes.push_back(Utf8(suffix));
    for (const QString& suffix : ReadOr<QStringList>([&] { return settings.ReadStrings("Favourites", "F"); },
                                                     {}, "Favourites", warnings))
        defaults.Favourites.push_back(Utf8(suffix));
    // An empty stored list cannot be kept: it always falls back to DefaultFavourites.
    if (defaults.Favourites.empty())
        defaults.Favourites = DefaultFavourites;
    return defaults;
}

void TAppCore::LoadServers(std::vector<std::string>& rejected)
{
    QStringList notText;
    // Kept: every rebuild of the table (a new bootstrap) lays them over it again.
    FServerEntries.clear();
    // A section that cannot be read at all is reported as one "[Servers]" entry and leaves
    // FServerEntries empty.
    try {
        for (const auto& [name, value] : TIniCtrl().ReadSection(QStringLiteral("Servers"), notText))
            FServerEntries.emplace_back(Utf8(name), Utf8(value));
    } catch (const TIniError& error) {
        rejected.push_back(std::string("[Servers] (") + error.what() + ")");
    }
    // Keys whose value is not text are rejected by name alone.
    for (const QString& name : notText)
        rejected.push_back(Utf8(name));
    RebuildRegistries(&rejected);
}

std::string TAppCore::BootstrapAddress() const
{
    return FSuffixSources ? FSuffixSources->BootstrapAddress : std::string();
}

QString TAppCore::BootstrapFile() const
{
    return FDataFolder + QLatin1Char('/') + QLatin1String(BootstrapFileName);
}

std::optional<TBootstrapChanges> TAppCore::TakeBootstrap(const std::string& stream)
{
    std::string why;
    // Parsed before anything is written, so a stream that is not a bootstrap leaves both the file
    // and FBootstrap as they were.
    std::optional<TBootstrap> fresh = ParseBootstrap(stream, why);
    if (!fresh)
        throw std::runtime_error(why);
    // The file is replaced only by one that was read whole and checked.
    QSaveFile file(BootstrapFile());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps the previous file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(stream.data(), qint64(stream.size())) != qint64(stream.size()) || !file.commit())
        throw std::runtime_error("it cannot be kept in " + Utf8(BootstrapFile()) + ": " +
                                 Utf8(file.errorString()));
    std::optional<TBootstrapChanges> changes;
    // With no earlier bootstrap there is nothing to compare, so the first one taken returns no
    // changes.
    if (FBootstrap)
        changes = CompareBootstraps(*FBootstrap, *fresh);
    FBootstrap = std::move(fresh);
    RebuildRegistries();
    return changes;
}

std::string TAppCore::SuffixListText() const
{
    if (!FSuffixSources)
        return "The suffixes of this installation's own table.";
    if (!FBootstrap)
        return "The built-in suffixes: the full list comes with the first connection.";
    // Only the first ten characters of Publication are shown.
    return std::to_string(FSession.Registries()->size()) + " suffixes, IANA's list of " +
           FBootstrap->Publication.substr(0, 10) + ".";
}

void TAppCore::RebuildRegistries(std::vector<std::string>* rejected)
{
    // BuildSuffixTable gets nullptr while no bootstrap has been read yet.
    TWhoisServerTable table =
        FSuffixSources ? BuildSuffixTable(FBaseTable, FBootstrap ? &*FBootstrap : nullptr, FPublicSuffixes)
                       : FBaseTable;
    // What the entries lack is said once, when they are read.
    std::vector<std::string> unused;
    // The new table is shared as a whole; the session's previous one stays valid for whoever still
    // holds it.
    FSession.SetRegistries(std::make_shared<const TWhoisServerTable>(
        ApplyServerSettings(std::move(table), FServerEntries, rejected ? *rejected : unused)));
    emit RegistriesChanged();
}
