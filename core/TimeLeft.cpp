/*
 * Estimates a run's remaining time by stretching the pace so far over the lines still to read, and
 * turns that time and a registry's spacing into the short texts the progress shows.
 */
#include "TimeLeft.h"

void TTimeLeft::Start(std::size_t totalLines, TClock::time_point now)
{
    FTotal = totalLines;
    FStart = now;
}

std::optional<std::chrono::seconds> TTimeLeft::Estimate(std::size_t done, TClock::time_point now) const
{
    const auto elapsed = now - FStart;
    // LeastLines also keeps done above zero for the division below; a count past the total means
    // the total is out of date, so no guess is given.
    if (elapsed < WarmUp || done < LeastLines || FTotal == 0 || done > FTotal)
        return std::nullopt;
    // With 20 s gone and 100 of 400 lines read: 20 × 300 / 100 = 60 s.
    const double seconds =
        std::chrono::duration<double>(elapsed).count() * double(FTotal - done) / double(done);
    return std::chrono::seconds(static_cast<long long>(seconds + 0.5));
}

std::string TimeLeftText(std::chrono::seconds left)
{
    // Rounds to the nearest minute: 89 s gives (89 + 30) / 60 = 1, and 29 s gives 0.
    const long long minutes = (left.count() + 30) / 60;
    if (minutes < 1)
        return "less than a minute left";
    if (minutes < 60)
        return "about " + std::to_string(minutes) + " min left";
    const long long hours = minutes / 60, rest = minutes % 60;
    // From two days on, whole days are rounded to the nearest: 60 h gives (60 + 12) / 24 = 3 days.
    if (hours >= 48)
        return "about " + std::to_string((hours + 12) / 24) + " days left";
    return "about " + std::to_string(hours) + " h" + (rest ? " " + std::to_string(rest) + " min" : "") +
           " left";
}

std::string PaceText(const std::string& registry, int spacingMs)
{
    if (registry.empty() || spacingMs <= 0)
        return {};
    // A spacing of 1500 ms gives (1500 + 500) / 1000 = 2 s.
    if (spacingMs > 1000)
        return registry + " allows one every " + std::to_string((spacingMs + 500) / 1000) + " s";
    // The count is cut down, not rounded: 250 ms gives 4 a second, 300 ms gives 3.
    return registry + " allows " + std::to_string(1000 / spacingMs) + " a second";
}
