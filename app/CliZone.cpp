#include "CliZone.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "AppCore.h"
#include "CliArguments.h"
#include "CliCheck.h"
#include "Idn.h"
#include "ZoneFile.h"
#include "ZoneImport.h"

namespace {
std::string Megabytes(std::uint64_t bytes)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << double(bytes) / 1e6 << " MB";
    return text.str();
}

int Import(TAppCore& core, const std::string& suffix, const std::string& file)
{
    std::error_code error;
    const std::uint64_t size = std::filesystem::file_size(file, error);
    std::filesystem::create_directories(core.Zones().Folder(), error);
    const bool terminal = ::isatty(STDERR_FILENO);
    auto shown = std::chrono::steady_clock::now();
    const auto start = shown;
    try {
        const TZoneInfo info =
            ImportZoneFile(file, suffix, core.Zones().FileOf(suffix).string(), [&](std::uint64_t read) {
                if (!terminal || size == 0 ||
                    std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(200))
                    return;
                shown = std::chrono::steady_clock::now();
                std::cerr << "\rreading " << file << ": " << read * 100 / size << "% of " << Megabytes(size)
                          << "\x1b[K" << std::flush;
            });
        if (terminal)
            std::cerr << "\r\x1b[K";
        core.Zones().Forget(suffix);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << ToUnicode(suffix) << ": " << info.Names << " delegated names imported from " << file
                  << " in " << std::fixed << std::setprecision(1) << seconds << " s\n";
        return 0;
    } catch (const std::runtime_error& failure) {
        if (terminal)
            std::cerr << "\r\x1b[K";
        std::cerr << "sollentra-cli: " << failure.what() << "; the index in use stays\n";
        return CliBadInput;
    }
}

int Status(TAppCore& core)
{
    std::error_code error;
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(core.Zones().Folder(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("zone.") || !name.ends_with(".idx"))
            continue;
        const std::string suffix = name.substr(4, name.size() - 8);
        std::string why;
        const std::shared_ptr<const TZoneIndex> index = core.Zones().Index(suffix, &why);
        any = true;
        std::string shown = ToUnicode(suffix);
        shown.resize(std::max<std::size_t>(shown.size() + 2, 10), ' ');
        if (!index) {
            std::cout << shown << why << '\n';
            continue;
        }
        const TZoneInfo& info = index->Info();
        const std::time_t age = std::time(nullptr) - info.Imported;
        std::cout << shown << info.Names << " names, imported " << ZoneDate(info.Imported) << " from "
                  << info.Source << ", " << Megabytes(index->Bytes())
                  << (age > TZoneShelf::MaxAge ? "; more than 3 days old: not used" : "") << '\n';
    }
    if (!any)
        std::cout << "No zone is imported: sollentra-cli zone import SUFFIX FILE imports one.\n";
    return 0;
}
} // namespace

int Zone(const QCommandLineParser&, QStringList arguments)
{
    if (arguments.isEmpty())
        return Usage("zone takes import or status");
    const QString action = arguments.takeFirst();
    std::vector<std::string> warnings;
    TAppCore core(CoreSetup());
    LoadServers(core, warnings);
    Warn(warnings);
    if (action == "status") {
        if (!arguments.isEmpty())
            return Usage("zone status takes no arguments: " + Local(arguments.join(' ')));
        return Status(core);
    }
    if (action != "import")
        return Usage("zone takes import or status, not " + Local(action));
    if (arguments.size() != 2)
        return Usage(
            "zone import takes a suffix and a zone file (gzip or plain): zone import .com com.zone.gz");
    std::string why;
    const std::optional<std::vector<std::string>> suffix =
        ParseSuffixes({Local(arguments[0])}, *core.Session().Registries(), why);
    if (!suffix)
        return Usage(why);
    const std::string file = Local(arguments[1]);
    if (const std::string problem = PathProblem(file); !problem.empty())
        return Usage("cannot read " + file + ": " + problem);
    return Import(core, suffix->front(), file);
}
