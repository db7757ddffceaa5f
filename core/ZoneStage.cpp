/*
 * A check stage that settles a question as registered when the zone index of its suffix holds the
 * asked name, and hands on every question either way. TZoneShelf opens indexes once per suffix for
 * all stages, under a lock, and caches them, including the lack of one. Each stage keeps its own
 * map of usable indexes. That way its note about an unusable or stale index is given once, after
 * which the suffix is simply passed over. Forget clears a suffix from the shelf so the next Index
 * reopens its file.
 */
#include "ZoneStage.h"

#include <filesystem>

#include "ResultText.h"

namespace {
class TZoneStage : public TCheckStage
{
  public:
    TZoneStage(TZoneShelf& shelf, TStageLinks links) : FShelf(shelf), FLinks(std::move(links)) {}

    bool Push(TQuestion question) override
    {
        const std::shared_ptr<const TZoneIndex>& index = IndexOf(question.Suffix);
        // A miss leaves the question unsettled; only a hit settles it.
        if (index && index->Contains(question.AskedName())) {
            auto result = std::make_shared<TCheckResult>();
            result->Verdict.Kind = TVerdictKind::Registered;
            result->Verdict.Recognised = true;
            result->Source = "zone index (" + ZoneDate(index->Info().Imported) + ")";
            result->Answer = question.AskedName() + question.Suffix + " is delegated in the zone of " +
                             question.Suffix + " as imported on " + ZoneDate(index->Info().Imported) +
                             ": it is registered.";
            question.Settled = std::move(result);
        }
        // Every question is handed on, settled or not.
        return FLinks.Hand(std::move(question));
    }
    void Close() override {}

  private:
    // The index of suffix for this run: a fresh one, or none, said once when it is too old.
    const std::shared_ptr<const TZoneIndex>& IndexOf(const std::string& suffix)
    {
        const auto known = FIndexes.find(suffix);
        if (known != FIndexes.end())
            return known->second;
        std::shared_ptr<const TZoneIndex> index = FShelf.Index(suffix);
        // An index that exists and cannot be used is said, never passed over without a word.
        std::error_code absent;
        // The error_code overload keeps an unreadable directory from throwing; it counts as no
        // file.
        if (std::string why; !index && std::filesystem::exists(FShelf.FileOf(suffix), absent)) {
            // Asked again with why, the shelf bypasses its cache and reopens the file to learn the
            // reason.
            FShelf.Index(suffix, &why);
            FLinks.Status("The zone index of " + suffix + " is not used: " + why);
        }
        // The index's age is its import time against the clock, in seconds.
        if (index && std::time(nullptr) - index->Info().Imported > TZoneShelf::MaxAge) {
            FLinks.Status("The zone index of " + suffix + " was imported on " +
                          ZoneDate(index->Info().Imported) +
                          ", more than 3 days ago: it is not used until a newer zone is imported.");
            index.reset();
        }
        // A null is cached too, so a missing or stale index is noted once.
        return FIndexes[suffix] = std::move(index);
    }

    TZoneShelf& FShelf;
    TStageLinks FLinks;
    std::map<std::string, std::shared_ptr<const TZoneIndex>> FIndexes;
};
} // namespace

std::string ZoneDate(std::time_t imported)
{
    // The first ten characters of IsoTime's text.
    return IsoTime(imported).substr(0, 10);
}

std::shared_ptr<const TZoneIndex> TZoneShelf::Index(const std::string& suffix, std::string* why)
{
    const std::lock_guard lock(FLock);
    // With why given, the cache is bypassed so the reason can be found.
    if (const auto known = FIndexes.find(suffix); known != FIndexes.end() && !why)
        return known->second;
    std::shared_ptr<const TZoneIndex> index;
    std::error_code missing;
    if (std::filesystem::exists(FileOf(suffix), missing)) {
        try {
            index = TZoneIndex::Open(FileOf(suffix).string());
            // An index copied from another suffix's file would file this one's names from it.
            if (index->Info().Suffix != suffix) {
                if (why)
                    *why = FileOf(suffix).string() + " holds the zone of " + index->Info().Suffix +
                           ", not of " + suffix + ": import the zone of " + suffix + " to replace it";
                index.reset();
            }
        } catch (const std::runtime_error& failure) {
            if (why)
                *why = failure.what();
        }
    } else if (why)
        *why = "no zone of " + suffix + " was imported";
    // A failed open caches null, so the file is not tried again until Forget.
    return FIndexes[suffix] = index;
}

void TZoneShelf::Forget(const std::string& suffix)
{
    const std::lock_guard lock(FLock);
    FIndexes.erase(suffix);
}

TStageFactory ZoneStage(TZoneShelf& shelf)
{
    // The shelf is captured by reference, so it must outlive the factory and every stage it makes.
    return [&shelf](TCommandRun&, TStageLinks links) -> std::unique_ptr<TCheckStage> {
        return std::make_unique<TZoneStage>(shelf, std::move(links));
    };
}
