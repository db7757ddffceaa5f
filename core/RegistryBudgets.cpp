/*
 * Keeps each registry's daily question count and wait time in memory behind FLock, and merges them
 * with a file shared by other copies of the program. Each budget is split into Count, what the
 * file last held for Day, and Added, what this copy has asked since. Asked and WaitUntil change
 * only memory and mark it changed. Save rereads the file, adds this copy's Added on top, writes
 * the result, and then moves what it wrote from Added into Count. SaveIfDue spaces saves apart and
 * reports only the first failure in a row.
 */
#include "RegistryBudgets.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "SafeFile.h"

namespace {
long DayOf(std::time_t time)
{
    // Counts whole days of seconds since the epoch: a time of 90000 falls on day 1.
    return long(time / (24 * 60 * 60));
}
} // namespace

TRegistryBudgets::TRegistryBudgets(std::string path, std::time_t now) : FPath(std::move(path))
{
    int dropped = 0;
    // A missing file yields no lines, so a first start begins with no budgets.
    FBudgets = Read(FPath, now, dropped);
    if (dropped > 0)
        FDoubts = "The registries' budgets in " + FPath + " held " + std::to_string(dropped) +
                  (dropped == 1 ? " line" : " lines") +
                  " dated in the future or naming a wait of more than a day; they were dropped.";
}

std::string TRegistryBudgets::TakeDoubts()
{
    const std::lock_guard lock(FLock);
    // Hands the message over and clears it, so it is said only once.
    return std::exchange(FDoubts, {});
}

// A line: the registry, the day, the questions that day, the time it may be asked again; blanks
// between, as no registry's name holds one.
TRegistryBudgets::TBudgets TRegistryBudgets::Read(const std::string& path, std::time_t now, int& dropped)
{
    TBudgets budgets;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string registry;
        TBudget budget;
        long long wait = 0;
        // A line with too few fields, a field that is not a number, or a negative count is skipped
        // without being counted as dropped. A later line for the same registry replaces an earlier
        // one.
        if (fields >> registry >> budget.Day >> budget.Count >> wait && budget.Count >= 0) {
            budget.Wait = std::time_t(wait);
            // A day to come would stop all counting until it came; a wait of years, all asking.
            if (budget.Day > DayOf(now) || budget.Wait > now + LongestWait) {
                ++dropped;
                continue;
            }
            budgets[registry] = budget;
        }
    }
    return budgets;
}

void TRegistryBudgets::Asked(const std::string& registry, std::time_t now)
{
    const std::lock_guard lock(FLock);
    TBudget& budget = FBudgets[registry];
    // A new day restarts both Count and Added, so yesterday's questions never count against
    // today's limit.
    if (budget.Day != DayOf(now)) {
        budget.Day = DayOf(now);
        budget.Count = 0;
        budget.Added = 0;
    }
    ++budget.Added;
    FChanged = true;
}

int TRegistryBudgets::AskedToday(const std::string& registry, std::time_t now) const
{
    const std::lock_guard lock(FLock);
    const auto budget = FBudgets.find(registry);
    if (budget == FBudgets.end() || budget->second.Day != DayOf(now))
        return 0;
    // Today's total is the count in the file plus what this copy has added since it was read or
    // saved.
    return budget->second.Count + budget->second.Added;
}

void TRegistryBudgets::WaitUntil(const std::string& registry, std::time_t until)
{
    const std::lock_guard lock(FLock);
    TBudget& budget = FBudgets[registry];
    // Keeping the later of the two times means a shorter wait reported afterwards never shortens
    // one already known.
    budget.Wait = std::max(budget.Wait, until);
    FChanged = true;
}

std::optional<std::time_t> TRegistryBudgets::NotBefore(const std::string& registry, std::time_t now) const
{
    const std::lock_guard lock(FLock);
    const auto budget = FBudgets.find(registry);
    // A wait that has already passed reads as none.
    if (budget == FBudgets.end() || budget->second.Wait <= now)
        return std::nullopt;
    return budget->second.Wait;
}

void TRegistryBudgets::Save()
{
    // FSaveLock is held for the whole save, but FLock only briefly, so counting goes on while the
    // file is being written.
    const std::lock_guard saving(FSaveLock);
    TBudgets mine;
    {
        const std::lock_guard lock(FLock);
        if (!FChanged)
            return;
        // FChanged is cleared at the snapshot, so anything asked during the write marks the
        // budgets changed again.
        mine = FBudgets;
        FChanged = false;
    }
    const char* const what = "Cannot save the registries' budgets";
    TBudgets merged;
    try {
        const TSaveLock file(FPath, what);
        // What the others saved since, with this copy's questions added on the same day.
        int dropped = 0;
        merged = Read(FPath, std::time(nullptr), dropped);
        for (const auto& [registry, budget] : mine) {
            TBudget& theirs = merged[registry];
            // With the same day, the file's count grows by this copy's Added: 40 in the file plus
            // 5 added gives 45. If the file's day is older, this copy's day and totals replace it.
            // If the file's day is newer, only the wait is merged.
            if (theirs.Day == budget.Day)
                theirs.Count += budget.Added;
            else if (theirs.Day < budget.Day)
                theirs = {budget.Day, budget.Count + budget.Added, 0, theirs.Wait};
            theirs.Wait = std::max(theirs.Wait, budget.Wait);
        }
        ReplaceFile(
            FPath,
            [&merged](std::FILE* out) {
                // After the first failed fprintf, && skips the remaining lines, and ReplaceFile is
                // handed false.
                bool written = true;
                for (const auto& [registry, budget] : merged)
                    written = written && std::fprintf(out, "%s %ld %d %lld\n", registry.c_str(), budget.Day,
                                                      budget.Count, static_cast<long long>(budget.Wait)) > 0;
                return written;
            },
            what);
    } catch (...) {
        // On failure the snapshot's Added is never subtracted, so marking the budgets changed
        // makes the next save count those questions again.
        const std::lock_guard lock(FLock);
        FChanged = true;
        throw;
    }
    // What was saved is counted in the file now; what came meanwhile is still to add.
    const std::lock_guard lock(FLock);
    for (const auto& [registry, saved] : merged) {
        TBudget& budget = FBudgets[registry];
        const auto before = mine.find(registry);
        // Added is reduced only by what the snapshot held. With Added 8 (5 saved and 3 asked
        // since) and 45 saved, memory becomes Count 45 and Added 3, a total of 48.
        if (budget.Day == saved.Day) {
            if (before != mine.end() && before->second.Day == saved.Day)
                budget.Added -= before->second.Added;
            budget.Count = saved.Count;
        } else if (budget.Day < saved.Day) {
            // The file has moved on to a later day, so this copy's older additions no longer count
            // toward today.
            budget = {saved.Day, saved.Count, 0, budget.Wait};
        }
        budget.Wait = std::max(budget.Wait, saved.Wait);
    }
}

std::optional<std::string> TRegistryBudgets::SaveIfDue(std::chrono::steady_clock::time_point now)
{
    {
        const std::lock_guard lock(FLock);
        // FLastSave is set before saving, so even a failed save waits SaveInterval before the next
        // try.
        if (!FChanged || now - FLastSave < SaveInterval)
            return std::nullopt;
        FLastSave = now;
    }
    try {
        Save();
        const std::lock_guard lock(FLock);
        FSaveFailing = false;
    } catch (const std::runtime_error& error) {
        const std::lock_guard lock(FLock);
        // Only the first failure after a success returns a message; the next success clears
        // FSaveFailing.
        if (!std::exchange(FSaveFailing, true))
            return std::string(error.what()) + ": the questions asked are counted until the program ends.";
    }
    return std::nullopt;
}
