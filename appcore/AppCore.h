// TAppCore: what every front end of the program shares, built once before any of them (the window,
// sollentra-cli) and living as long as the program: the data folder and the settings file, the
// defaults a check takes from it, the registry table (the built-in rows, the country registries,
// IANA's bootstrap and the Public Suffix List, with the user's "Servers" entries over them on every
// rebuild), the bootstrap's copy and what a new one changed, and the scan session with its caches,
// budgets and pace. A front end reads its controls or its arguments into a request for the session
// and shows what the session reports; it builds none of this itself. QtCore only.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "CzdsClient.h"
#include "Ideas.h"
#include "NsResolver.h"
#include "ScanSession.h"
#include "SuffixTable.h"
#include "Suffixes.h"
#include "ZoneStage.h"

// The suffix a run checks first unless told otherwise: the first the window's "Type" list offers.
inline constexpr const char* FirstScanSuffix = ".com";

struct TAppCoreSetup
{
    // The rows the table starts from.
    TWhoisServerTable WhoisServers = DefaultWhoisServers();
    // None: the table is WhoisServers alone. Given: WhoisServers, the country registries, the
    // bootstrap and the list together.
    std::optional<TSuffixSources> SuffixSources;
    // Makes the lookup of each registry's worker; none: WHOIS and RDAP as the table says, each
    // server paced together with the user's other processes.
    TLookupFactory MakeLookup;
    // Asks the DNS for the runs that ask it first; none: the DNS is never asked.
    TNsResolverFactory MakeNsResolver;
    // Stages a run's names pass before the DNS and their registry, in order.
    std::vector<TStageFactory> Stages;
    // Where the caches, the budgets, the pace and the bootstrap are kept; empty: the user's data
    // folder.
    QString DataFolder;
    // Where the program's own files are (the affixes and syllables of name ideas); empty: where it
    // was installed, else the source tree it was built from.
    QString ProgramData;
    // WordNet's database, for the synonyms of name ideas; empty: none.
    std::string WordNetFolder = "/usr/share/wordnet";
    // ICANN's zone data service, which zones are downloaded from with the user's account.
    TCzdsService Czds;
};

// The suffixes an instant text is shown under until the user keeps others.
inline const std::vector<std::string> DefaultFavourites = {".com", ".net", ".org",   ".io", ".ai",
                                                           ".dev", ".app", ".co",    ".me", ".xyz",
                                                           ".de",  ".uk",  ".co.uk", ".eu", ".ca"};

// What a check takes from the settings unless told otherwise.
struct TAppDefaults
{
    TScanOptions Options;
    std::vector<std::string> Suffixes;   // FirstScanSuffix, then the extras ticked under "Suffixes…"
    std::vector<std::string> Favourites; // an instant text's suffixes, in the order kept
};

class TAppCore : public QObject
{
    Q_OBJECT

  public:
    explicit TAppCore(TAppCoreSetup setup, QObject* parent = nullptr);
    ~TAppCore() override;

    const QString& DataFolder() const { return FDataFolder; }
    // The watch list's file in the data folder, shared by the window and the command line.
    std::string WatchListFile() const { return (FDataFolder + QStringLiteral("/watch.jsonl")).toStdString(); }
    TScanSession& Session() { return FSession; }
    // The zone indexes in the data folder, which runs look names up in before the DNS.
    TZoneShelf& Zones() { return FZones; }
    const TCzdsService& Czds() const { return FCzds; }
    const TScanSession& Session() const { return FSession; }
    // Whether runs may ask the DNS first.
    bool AsksDns() const { return FAsksDns; }

    // The settings file read for every front end alike; a value that cannot be read keeps its
    // default and is named in warnings.
    static TAppDefaults ReadDefaults(std::vector<std::string>& warnings);

    // Reads the "Servers" entries and builds the table again with them; the entries it does not
    // take are named in rejected ("key=value").
    void LoadServers(std::vector<std::string>& rejected);
    // Whether the table is built from the bootstrap and the list, and where the bootstrap comes from.
    bool HasSuffixSources() const { return FSuffixSources.has_value(); }
    std::string BootstrapAddress() const;
    QString BootstrapFile() const;
    const std::optional<TBootstrap>& Bootstrap() const { return FBootstrap; }
    // Keeps a bootstrap fetched whole as the copy in use and builds the table again; what changed
    // against the one before, or none for the first. Throws std::runtime_error with why it was not
    // taken (not a bootstrap, or it cannot be kept); the copy in use stays then.
    std::optional<TBootstrapChanges> TakeBootstrap(const std::string& stream);
    // What the table holds, as Options and the CLI say it.
    std::string SuffixListText() const;
    // What the name generators read: the program's own files, read at the first call, WordNet, and
    // the table's suffixes of one label. Throws std::runtime_error naming a file that cannot be read.
    const TIdeaData& IdeaData();
    // Whether the cache holds an idea as taken under every suffix it would be asked under: its own,
    // or each of suffixes. Never, with options that keep the cache out.
    bool IdeaCachedTaken(const TCandidate& name, const std::string& ownSuffix,
                         const std::vector<std::string>& suffixes, const TScanOptions& options);

  signals:
    // The session has events to drain; raised on the core's thread.
    void EventsWaiting();
    // The table was built again: the suffixes offered may have changed.
    void RegistriesChanged();

  private:
    // Builds the table again; the "Servers" entries it does not take are added to rejected.
    void RebuildRegistries(std::vector<std::string>* rejected = nullptr);

    QString FDataFolder;
    QString FProgramData;
    std::string FWordNetFolder;
    std::optional<TIdeaData> FIdeaData;
    TWhoisServerTable FBaseTable;
    std::optional<TSuffixSources> FSuffixSources;
    std::optional<TBootstrap> FBootstrap;
    std::vector<std::string> FPublicSuffixes;
    std::vector<std::pair<std::string, std::string>> FServerEntries;
    bool FAsksDns = false;
    TZoneShelf FZones;
    TCzdsService FCzds;
    TScanSession FSession;
};
