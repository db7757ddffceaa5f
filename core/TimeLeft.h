// How long a run still takes, from the pace it has kept: the lines it read so far over the time it
// took, waits for registries' limits included, since every registry works at once and the slowest
// holds the progress back. Nothing is said in the first seconds, when a guess would be wrong.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

class TTimeLeft
{
  public:
    using TClock = std::chrono::steady_clock;
    // Before this time and this share of the lines, the pace is no guide yet.
    static constexpr std::chrono::seconds WarmUp{5};
    static constexpr std::size_t LeastLines = 3;

    void Start(std::size_t totalLines, TClock::time_point now);
    // The total as it is better known during the run (told from the bytes read).
    void SetTotal(std::size_t totalLines) { FTotal = totalLines; }
    // The time left once done lines of the total are read; none while no guess holds.
    std::optional<std::chrono::seconds> Estimate(std::size_t done, TClock::time_point now) const;

  private:
    std::size_t FTotal = 0;
    TClock::time_point FStart;
};

// "about 12 min left", "about 1 h 5 min left", "less than a minute left".
std::string TimeLeftText(std::chrono::seconds left);

// What a registry allows, as the progress tells it: "whois.nic.uk allows 4 a second", "... allows
// one every 2 s"; empty when it is not paced.
std::string PaceText(const std::string& registry, int spacingMs);
