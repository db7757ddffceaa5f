/*
 * Tests TResultView as a list over a QStringListModel of names: each row is found where it is
 * drawn, scroll hints place rows, keys and clicks move the current row and the selection, rows
 * added or removed change the scroll range, a selected row is drawn highlighted, and assistive
 * technologies read it as a list. The fixture fills and shows the view once in SetUp, and a test
 * may call Show again to refill the same model. The checks go by the view's own geometry,
 * visualRect and indexAt, rather than by fixed pixel positions.
 */
#include <QAccessible>
#include <QImage>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include "ResultView.h"

namespace {

// A shown view of names "n0" to "n<count-1>", room for about ten rows.
class TResultViewTest : public testing::Test
{
  protected:
    // A thousand rows, so the view can scroll far in both directions; a test that needs a short
    // list calls Show again.
    void SetUp() override { Show(1000); }
    void Show(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << QStringLiteral("n%1").arg(i);
        Model.setStringList(names);
        View.setModel(&Model);
        View.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Ten font-line heights plus 40 pixels gives room for about ten rows; the page size the
        // key test works out follows from this height.
        View.resize(200, 10 * View.fontMetrics().height() + 40);
        View.show();
        QCoreApplication::processEvents(); // the view lays itself out when events are next taken
    }
    int Row() const { return View.currentIndex().row(); }
    QModelIndex At(int row) const { return Model.index(row); }
    // True only when the row's whole rectangle lies inside the viewport, so a row that is only
    // partly in view counts as not shown.
    bool Shown(int row) const { return View.viewport()->rect().contains(View.visualRect(At(row))); }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the centre of the row's drawn rectangle, so the row must be in view for the click
        // to land on it.
        QTest::mouseClick(View.viewport(), Qt::LeftButton, modifiers, View.visualRect(At(row)).center());
    }
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : View.selectionModel()->selectedRows())
            rows.push_back(index.row());
        // Sorted, so a test can compare against an ascending list whatever order the selection
        // model reports.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QStringListModel Model;
    TResultView View;
};

TEST_F(TResultViewTest, EveryRowIsFoundWhereItIsDrawnWhereverTheViewIsScrolled)
{
    // Row 990 sits near the end, where the view may not be able to put it at the very top; the
    // checks still hold, since they go by the drawn rectangles.
    for (const int top : {0, 1, 517, 990}) {
        View.scrollTo(At(top), QAbstractItemView::PositionAtTop);
        for (const int row : {top, top + 1, top + 5}) {
            const QRect rect = View.visualRect(At(row));
            EXPECT_EQ(View.indexAt(rect.topLeft()), At(row)) << top << ' ' << row;
            EXPECT_EQ(View.indexAt(rect.bottomRight()), At(row)) << top << ' ' << row;
        }
    }
}

TEST_F(TResultViewTest, ScrollingToARowShowsItWhereAsked)
{
    struct TCase
    {
        QAbstractItemView::ScrollHint Hint;
        int Row;
        int ExpectedTop; // of the row in the viewport, -1: anywhere as long as it is shown
    };
    // For example, with rows 17 pixels high and a viewport 200 high, PositionAtBottom puts row
    // 400's top at 183.
    const int height = View.visualRect(At(0)).height(), shown = View.viewport()->height();
    for (const TCase& c :
         std::initializer_list<TCase>{{QAbstractItemView::PositionAtTop, 400, 0},
                                      {QAbstractItemView::PositionAtBottom, 400, shown - height},
                                      {QAbstractItemView::EnsureVisible, 700, shown - height},
                                      {QAbstractItemView::EnsureVisible, 3, 0},
                                      {QAbstractItemView::PositionAtCenter, 500, -1},
                                      {QAbstractItemView::PositionAtTop, 999, -1}}) {
        View.scrollTo(At(c.Row), c.Hint);
        EXPECT_TRUE(Shown(c.Row)) << c.Row;
        if (c.ExpectedTop >= 0) {
            EXPECT_EQ(View.visualRect(At(c.Row)).top(), c.ExpectedTop) << c.Row;
        }
    }
}

TEST_F(TResultViewTest, KeysMoveTheCurrentRowAndStopAtTheEnds)
{
    // Whole rows per viewport: 210 / 17 gives 12, and PageDown from row 0 is expected to land on
    // row 12.
    const int page = View.viewport()->height() / View.visualRect(At(0)).height();
    struct TCase
    {
        Qt::Key Key;
        int ExpectedRow;
    };
    View.setCurrentIndex(At(0));
    for (const TCase& c : std::initializer_list<TCase>{{Qt::Key_Down, 1},
                                                       {Qt::Key_Up, 0},
                                                       {Qt::Key_Up, 0},
                                                       {Qt::Key_PageDown, page},
                                                       {Qt::Key_End, 999},
                                                       {Qt::Key_Down, 999},
                                                       {Qt::Key_PageUp, 999 - page},
                                                       {Qt::Key_Home, 0}}) {
        QTest::keyClick(&View, c.Key);
        EXPECT_EQ(Row(), c.ExpectedRow) << c.Key;
        EXPECT_TRUE(Shown(Row())) << c.Key;
    }
}

TEST_F(TResultViewTest, ClicksSelectAsInAnyListAndAClickBelowTheRowsSelectsNothing)
{
    Show(5);
    ClickRow(1);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    ClickRow(3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3}));
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 3}));
    // With five rows in room for about ten, a point two pixels above the viewport's bottom lies
    // below every row.
    const QPoint below(5, View.viewport()->height() - 2);
    EXPECT_FALSE(View.indexAt(below).isValid());
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, below);
    EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(TResultViewTest, RowsAddedAndTakenAwayChangeHowFarTheListScrolls)
{
    const int height = View.visualRect(At(0)).height();
    const int before = View.verticalScrollBar()->maximum();
    // The expected maximum grows by 100 row heights, so the scroll range is counted in pixels
    // rather than in rows.
    Model.insertRows(Model.rowCount(), 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(View.verticalScrollBar()->maximum(), before + 100 * height);
    View.scrollTo(At(1099));
    EXPECT_TRUE(Shown(1099)) << "a row added a moment ago can be scrolled to at once";
    // This leaves 5 rows, fewer than fit, so nothing remains to scroll and the maximum is 0.
    Model.removeRows(0, 1095);
    QCoreApplication::processEvents();
    EXPECT_EQ(View.verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(Shown(4));
}

TEST_F(TResultViewTest, ASelectedRowIsDrawnSelected)
{
    ClickRow(2);
    const QImage image = View.viewport()->grab().toImage();
    const QColor highlight = View.palette().color(QPalette::Active, QPalette::Highlight);
    // Right of the text, half-way down the row; the style may shade the highlight a little.
    const auto highlighted = [&](int row) {
        const QRect rect = View.visualRect(At(row));
        // Five pixels inside the right edge, half-way down the row, lies clear of short texts such
        // as "n2".
        const QColor drawn = image.pixelColor(rect.right() - 5, rect.center().y());
        return std::abs(drawn.red() - highlight.red()) + std::abs(drawn.green() - highlight.green()) +
                   std::abs(drawn.blue() - highlight.blue()) <
               12;
    };
    EXPECT_TRUE(highlighted(2));
    EXPECT_FALSE(highlighted(1));
    EXPECT_FALSE(highlighted(3));
}

TEST_F(TResultViewTest, AssistiveTechnologiesReadItAsAListOfItsNames)
{
    View.scrollTo(At(400), QAbstractItemView::PositionAtTop);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&View);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_NE(list->tableInterface(), nullptr);
    // Row 402 is in view after row 400 was scrolled to the top; cellAt takes the model's row
    // number.
    QAccessibleInterface* row = list->tableInterface()->cellAt(402, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), "n402");
    const QRect shown = View.visualRect(At(402));
    // The accessible rectangle is in screen coordinates: the drawn top-left mapped from the
    // viewport, with the same size.
    EXPECT_EQ(row->rect(), QRect(View.viewport()->mapToGlobal(shown.topLeft()), shown.size()));
}

} // namespace
