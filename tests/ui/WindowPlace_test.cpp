// Where the main window opens, for screens small and large and what was saved.
#include "WindowPlace.h"

#include <gtest/gtest.h>

#include <ostream>

// How gtest shows a rectangle.
void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace {

TEST(WindowPlace, OpensWhereItWasWhenThatFitsAndNeverBeyondTheScreen)
{
    const QMargins frame(4, 30, 4, 4);
    const QSize preferred(712, 580);
    const struct
    {
        const char* what;
        QRect available;
        std::optional<QRect> saved;
        QRect place;
    } cases[] = {
        {"first start on a big screen: centred", QRect(0, 0, 1920, 1040), std::nullopt,
         QRect(600, 213, 712, 580)},
        // QT_SCALE_FACTOR=2 on 1600 x 1000: 800 x 500 to lay out in. The window used to open at
        // y = -60 with its title bar out of reach.
        {"a small screen: the free area, title bar on it", QRect(0, 0, 800, 470), std::nullopt,
         QRect(40, 0, 712, 436)},
        {"where it was closed", QRect(0, 0, 1920, 1040), QRect(100, 50, 900, 700), QRect(100, 50, 900, 700)},
        {"a panel beside the free area", QRect(60, 28, 1860, 1012), QRect(100, 50, 900, 700),
         QRect(100, 50, 900, 700)},
        {"closed on a screen that is gone: centred at its size", QRect(0, 0, 1920, 1040),
         QRect(2500, 50, 900, 700), QRect(506, 153, 900, 700)},
        {"closed larger than the screen now is", QRect(0, 0, 1024, 740), QRect(0, 0, 1600, 1000),
         QRect(0, 0, 1016, 706)},
        {"half off the bottom", QRect(0, 0, 1920, 1040), QRect(100, 800, 900, 700),
         QRect(506, 153, 900, 700)},
    };
    for (const auto& c : cases) {
        const QRect place = WindowPlace(c.available, c.saved, preferred, frame);
        EXPECT_EQ(place, c.place) << c.what;
        EXPECT_TRUE(c.available.contains(QRect(place.topLeft(), place.size().grownBy(frame)))) << c.what;
    }
}

// Placed at QT_SCALE_FACTOR=2, the window was saved at 792 x 464 of that scale's pixels, and opened
// at scale 1 that small, with Exit cut off.
TEST(WindowPlace, ASavedSizeBelowWhatTheControlsNeedNowIsNotUsed)
{
    const QMargins frame(4, 30, 4, 4);
    const QSize preferred(712, 580);
    const QRect available(0, 0, 1920, 1040);
    const QSize minimum(700, 560);
    EXPECT_EQ(WindowPlace(available, QRect(100, 50, 792, 464), preferred, frame, minimum),
              QRect(600, 213, 712, 580))
        << "too short for the controls at this scale";
    EXPECT_EQ(WindowPlace(available, QRect(100, 50, 690, 700), preferred, frame, minimum),
              QRect(600, 213, 712, 580))
        << "too narrow";
    EXPECT_EQ(WindowPlace(available, QRect(100, 50, 800, 600), preferred, frame, minimum),
              QRect(100, 50, 800, 600))
        << "big enough: where it was";
}
} // namespace
