// The command line's defaults and registry table, from the files the window keeps.
#include "CliSetup.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

#include "IniCtrl.h"
#include "ServerSettings.h"
#include "SuffixTable.h"

namespace {
// A value read as the window reads it; one that cannot be read keeps fallback, and says so.
template <class T>
T ReadOr(const std::function<T()>& read, T fallback, const char* name, std::vector<std::string>& warnings)
{
    // Only TIniError is caught: any other exception passes on to the caller.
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
    // Each switch is its own section's "Active" key; the given fallback serves both for a missing
    // key and, through ReadOr, for one that cannot be read.
    return ReadOr<bool>([&] { return settings.ReadBool(QLatin1String(section), "Active", fallback); },
                        fallback, section, warnings);
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}
} // namespace

TCliDefaults ReadCliDefaults(std::vector<std::string>& warnings)
{
    const TIniCtrl settings;
    TCliDefaults defaults;
    TScanOptions& options = defaults.Options;
    // Every option starts at TScanOptions' own default and is passed back as the fallback, so a
    // setting absent from the file leaves it as it was; the section names are the window's, spaces
    // included.
    options.StripNumbers = ReadSwitch(settings, "StripNumbers", options.StripNumbers, warnings);
    options.StripHashes = ReadSwitch(settings, "StripHash", options.StripHashes, warnings);
    options.NeverTwice = ReadSwitch(settings, "NeverTwice", options.NeverTwice, warnings);
    options.TimeOut = ReadSwitch(settings, "Timeout", options.TimeOut, warnings);
    options.International = ReadSwitch(settings, "International", options.International, warnings);
    options.DnsFirst = ReadSwitch(settings, "DNS First", options.DnsFirst, warnings);
    options.IgnoreWords = ReadSwitch(settings, "Ignore Words", options.IgnoreWords, warnings);
    // An Ignore list that cannot be read gives no phrases, with one warning.
    for (const QString& phrase :
         ReadOr<QStringList>([&] { return settings.ReadStrings("Ignore", "List"); }, {}, "Ignore", warnings))
        options.IgnorePhrases.push_back(Utf8(phrase));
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
    return defaults;
}

QString CliDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The folder is made when missing and its path returned either way.
    QDir().mkpath(folder);
    return folder;
}

QString BootstrapFileIn(const QString& dataFolder)
{
    return dataFolder + QLatin1Char('/') + QLatin1String(BootstrapFileName);
}

TWhoisServerTable CliRegistryTable(const QString& dataFolder, std::vector<std::string>& warnings)
{
    // With no bootstrap file the table is built without it, a null pointer standing for none; the
    // Public Suffix List comes from the path TSuffixSources gives by default.
    const std::optional<TBootstrap> bootstrap = ReadBootstrapFile(BootstrapFileIn(dataFolder).toStdString());
    TWhoisServerTable table = BuildSuffixTable(DefaultWhoisServers(), bootstrap ? &*bootstrap : nullptr,
                                               ReadPublicSuffixFile(TSuffixSources{}.PublicSuffixFile));
    TSettingEntries entries;
    QStringList notText;
    // An unreadable "Servers" section leaves entries empty with one warning; the table keeps its
    // built-in, bootstrap and suffix-list rows.
    try {
        // ReadSection puts into notText the names whose values are not text; those are warned of
        // below alongside the rejected entries.
        for (const auto& [name, value] : TIniCtrl().ReadSection("Servers", notText))
            entries.emplace_back(Utf8(name), Utf8(value));
    } catch (const TIniError& error) {
        warnings.push_back(std::string("the \"Servers\" settings cannot be read: ") + error.what());
    }
    std::vector<std::string> rejected;
    // ApplyServerSettings fills rejected; the notText names are added after it, so each bad entry
    // gets exactly one warning line.
    table = ApplyServerSettings(std::move(table), entries, rejected);
    for (const QString& name : notText)
        rejected.push_back(Utf8(name));
    for (const std::string& entry : rejected)
        warnings.push_back("the \"Servers\" entry " + entry + " is not understood and is ignored");
    return table;
}
