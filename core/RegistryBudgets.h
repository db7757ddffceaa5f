// What each registry allows across runs and program starts: the questions asked of it today (a UTC
// day), for the registries that publish a daily limit, and the time a registry named when it asked
// not to be asked again for a while ("replenished in 3600 seconds"). Kept in a small file of the
// data folder, a line a registry; copies of the program that share the file add up what each asked.
#pragma once

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class TRegistryBudgets
{
  public:
    static constexpr const char* FileName = "budgets.txt";
    // The least time between two saves during a run: what a kill may lose of the counting.
    static constexpr std::chrono::seconds SaveInterval{2};
    // A registry's wait longer than this is not believed: no registry asks for more.
    static constexpr std::time_t LongestWait = 24 * 60 * 60;

    // Reads path when it exists; a line that cannot be read is passed over, and so is one that is
    // not believed at now: dated after today, or naming a wait of more than LongestWait.
    explicit TRegistryBudgets(std::string path, std::time_t now = std::time(nullptr));

    // What the reading passed over as not believed, to be said once; empty after the first call.
    std::string TakeDoubts();

    // One more question to registry, now.
    void Asked(const std::string& registry, std::time_t now);
    // The questions asked of registry on the UTC day of now.
    int AskedToday(const std::string& registry, std::time_t now) const;
    // registry asked not to be asked before until.
    void WaitUntil(const std::string& registry, std::time_t until);
    // The time before which registry is not to be asked; none once it has passed.
    std::optional<std::time_t> NotBefore(const std::string& registry, std::time_t now) const;

    // Writes what changed since the last save, merged with what other copies saved meanwhile;
    // throws std::runtime_error naming the file when it cannot be written. The counting goes on
    // meanwhile.
    void Save();
    // Saves when something changed and the last save is SaveInterval past; a failure is left for
    // the next one, and the first of a row of failures is returned, to be said at once.
    std::optional<std::string> SaveIfDue(std::chrono::steady_clock::time_point now);

  private:
    struct TBudget
    {
        long Day = 0;         // days since 1970 of Count, UTC
        int Count = 0;        // questions that day, as last read or saved
        int Added = 0;        // questions since then, on Day
        std::time_t Wait = 0; // not to be asked before
    };
    using TBudgets = std::map<std::string, TBudget, std::less<>>;
    // dropped: how many lines were not believed.
    static TBudgets Read(const std::string& path, std::time_t now, int& dropped);

    std::string FPath;
    std::mutex FSaveLock; // one save at a time; taken before FLock
    mutable std::mutex FLock;
    TBudgets FBudgets;
    bool FChanged = false;
    bool FSaveFailing = false;
    std::string FDoubts;
    std::chrono::steady_clock::time_point FLastSave = std::chrono::steady_clock::now();
};
