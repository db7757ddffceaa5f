// The time a run still takes: nothing while the pace is no guide, then the pace kept so far.
#include "TimeLeft.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

// The estimate stays empty in the first seconds (4 s) and with too few lines (2), whatever the
// time. Past those, the pace so far is used: 100 of 1000 lines in 10 s is 10 s per 100, so the 900
// left take 90 s. All 1000 done gives 0 s. A count above the one given to Start gives nothing, and
// so does a source started with zero lines.
TEST(TimeLeft, GuessesFromThePaceKeptAndSaysNothingTooEarly)
{
    TTimeLeft left;
    const auto start = TTimeLeft::TClock::now();
    left.Start(1000, start);
    EXPECT_EQ(left.Estimate(500, start + 4s), std::nullopt) << "the first seconds";
    EXPECT_EQ(left.Estimate(2, start + 60s), std::nullopt) << "too few lines";
    EXPECT_EQ(left.Estimate(100, start + 10s), 90s);
    EXPECT_EQ(left.Estimate(1000, start + 10s), 0s);
    EXPECT_EQ(left.Estimate(1001, start + 10s), std::nullopt) << "more lines than the source holds";
    TTimeLeft empty;
    empty.Start(0, start);
    EXPECT_EQ(empty.Estimate(0, start + 10s), std::nullopt);
}

// The cases mark the rounding edges: under 30 s is less than a minute and 30 s becomes 1 min. 65
// min shows hours and minutes together. 47 h still counts in hours, while 50 h is said in days.
TEST(TimeLeft, SaysTheTimeInWordsRoundedAsPeopleDo)
{
    const struct
    {
        std::chrono::seconds left;
        const char* text;
    } cases[] = {
        {0s, "less than a minute left"}, {29s, "less than a minute left"}, {30s, "about 1 min left"},
        {12min, "about 12 min left"},    {59min, "about 59 min left"},     {60min, "about 1 h left"},
        {65min, "about 1 h 5 min left"}, {47h, "about 47 h left"},         {50h, "about 2 days left"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLeftText(c.left), c.text) << c.left.count();
}

// The second argument is the spacing in milliseconds: 250 gives 4 a second, 200 gives 5, and 2000
// gives one every 2 s. A zero spacing or an empty server name gives empty text.
TEST(TimeLeft, SaysWhatTheRegistryHoldingTheRunBackAllows)
{
    EXPECT_EQ(PaceText("whois.nic.uk", 250), "whois.nic.uk allows 4 a second");
    EXPECT_EQ(PaceText("whois.nic.uk", 200), "whois.nic.uk allows 5 a second");
    EXPECT_EQ(PaceText("whois.nic.it", 2000), "whois.nic.it allows one every 2 s");
    EXPECT_EQ(PaceText("loopback", 0), "") << "not paced";
    EXPECT_EQ(PaceText("", 100), "");
}

} // namespace
