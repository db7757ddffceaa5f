// The window's size on the screens people have, at the scale this test runs at (QT_SCALE_FACTOR):
// everything fits without scrolling, and where the screen has the room every list shows a
// 30-character domain whole.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "MainFormFixture.h"

namespace {

class MainFormLayoutTest : public TMainFormTest
{
};

TEST_F(MainFormLayoutTest, TheWindowFitsTheScreensPeopleHaveAndShowsWholeDomainsWhereThereIsRoom)
{
    const struct
    {
        int Scale;
        QSize Screen; // in the screen's own pixels
        bool WholeDomains;
    } screens[] = {
        {1, {1366, 768}, true},
        {1, {1920, 1080}, true},
        {2, {1600, 1000}, false},
        {2, {2560, 1600}, true},
    };
    const QString longest = QStringLiteral("weatherproofgardentoolsets.com");
    ASSERT_EQ(longest.size(), 30);
    bool any = false;
    for (const auto& screen : screens) {
        if (screen.Scale != qRound(Form->devicePixelRatioF()))
            continue; // the other scale's rows run in the test's other process
        any = true;
        const QString where = QStringLiteral("%1x%2 at %3x")
                                  .arg(screen.Screen.width())
                                  .arg(screen.Screen.height())
                                  .arg(screen.Scale);
        // Less a desktop panel and the window's frame.
        const QRect available(QPoint(0, 0), screen.Screen / screen.Scale - QSize(0, 32));
        Form->PlaceWindow(available);
        Form->show();
        EXPECT_LE(Form->width() + 8, available.width()) << where.toStdString();
        EXPECT_LE(Form->height() + 36, available.height()) << where.toStdString();
        // With the instant grid shown, its variants too, and without it.
        Find<QCheckBox>("CoolName")->setChecked(true);
        for (const QString& typed : {QStringLiteral("garden"), QString()}) {
            Find<QLineEdit>("InstantDom")->setText(typed);
            QTest::qWait(100);
            const auto* fit = Find<QScrollArea>("Fit");
            EXPECT_EQ(fit->horizontalScrollBar()->maximum(), 0)
                << where.toStdString() << ", grid " << !typed.isEmpty();
            EXPECT_EQ(fit->verticalScrollBar()->maximum(), 0)
                << where.toStdString() << ", grid " << !typed.isEmpty();
        }
        if (!screen.WholeDomains)
            continue;
        for (const char* name : {"LB1", "LB2", "LB3"}) {
            const auto* list = Find<TResultView>(name);
            const int column = list->Header()->sectionSize(0);
            EXPECT_GE(column, list->fontMetrics().horizontalAdvance(longest) + 8)
                << where.toStdString() << ' ' << name;
            EXPECT_LE(list->Header()->sectionViewportPosition(0) + column, list->viewport()->width())
                << where.toStdString() << ' ' << name;
        }
    }
    EXPECT_TRUE(any) << "no screen at this scale";
}

} // namespace
