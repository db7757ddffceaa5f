/*
 * Places rows of one height by arithmetic alone: the vertical scroll bar's value is a pixel
 * offset, and row r lies r row heights below the top minus that offset, so finding, painting and
 * scrolling never walk the rows. Column positions come from a child header that holds only
 * captions in its own model; it sits in a top viewport margin and shifts with the horizontal
 * scroll bar. updateGeometries sets both scroll ranges and places the header, and inserts and
 * removals lead back to it. The row height is measured once from the first row and measured again
 * after a font or style change.
 */
#include "ResultView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>
#include <limits>

TResultView::TResultView(QWidget* parent)
    : QListView(parent), FHeader(new QHeaderView(Qt::Horizontal, this)),
      FColumns(new QStandardItemModel(this))
{
    setVerticalScrollMode(ScrollPerPixel); // the scroll bars' values are offsets in pixels
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionBehavior(SelectRows);
    FHeader->setModel(FColumns);
    FHeader->setSectionsClickable(true);
    FHeader->setSortIndicatorShown(true);
    // A third click on a caption gives the list back its own order.
    FHeader->setSortIndicatorClearable(true);
    // Column -1 means no sort indicator, so the list starts in its own order.
    FHeader->setSortIndicator(-1, Qt::AscendingOrder);
    FHeader->setStretchLastSection(true);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Hidden until SetColumns gives captions; while it is hidden, the view shows one full-width
    // column.
    FHeader->hide();
    // Resizing or moving a column changes where cells are drawn and how far the view scrolls
    // sideways.
    const auto relayout = [this] {
        updateGeometries();
        viewport()->update();
    };
    connect(FHeader, &QHeaderView::sectionResized, this, relayout);
    connect(FHeader, &QHeaderView::sectionMoved, this, relayout);
}

void TResultView::SetColumns(const QStringList& captions, const QList<int>& widths)
{
    FColumns->setColumnCount(int(captions.size()));
    FColumns->setHorizontalHeaderLabels(captions);
    // Widths past the last caption are ignored, and columns without a width keep the header's
    // default size.
    for (int column = 0; column < widths.size() && column < captions.size(); ++column)
        FHeader->resizeSection(column, widths[column]);
    FHeader->setVisible(!captions.isEmpty());
    updateGeometries();
}

int TResultView::Columns() const
{
    return FHeader->isHidden() ? 1 : FHeader->count();
}

int TResultView::Rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int TResultView::RowHeight() const
{
    if (FRowHeight > 0)
        return FRowHeight;
    // The first row stands for all: every row is one line of the same font.
    if (Rows() == 0)
        return fontMetrics().height() + 2;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first = model()->index(0, 0, rootIndex());
    // At least 1 pixel, since RowAt and moveCursor divide by it.
    FRowHeight = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
    return FRowHeight;
}

int TResultView::RowAt(int y) const
{
    // For example, with rows 20 pixels high and the list scrolled by 50, y = 15 gives 65 / 20 =
    // row 3; without the check, -10 / 20 would give row 0.
    const qint64 content = qint64(y) + verticalOffset();
    // Rounds down for points above the first row too.
    return int(content >= 0 ? content / RowHeight() : -1);
}

QRect TResultView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    const int height = RowHeight();
    const qint64 top = qint64(index.row()) * height - verticalOffset();
    // Clamped to half the int range so that rows far off screen still give a QRect whose edges do
    // not overflow.
    const int y = int(
        std::clamp<qint64>(top, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
    if (FHeader->isHidden())
        return QRect(0, y, viewport()->width(), height);
    // The header's section position already allows for sideways scrolling and for columns the user
    // moved.
    return QRect(FHeader->sectionViewportPosition(index.column()), y, FHeader->sectionSize(index.column()),
                 height);
}

QModelIndex TResultView::indexAt(const QPoint& point) const
{
    const int row = RowAt(point.y());
    if (row < 0 || row >= Rows() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    // Past the last column, the header gives -1 and so no index.
    const int column = FHeader->isHidden() ? 0 : FHeader->logicalIndexAt(point.x());
    return column < 0 ? QModelIndex() : model()->index(row, column, rootIndex());
}

void TResultView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    updateGeometries(); // rows may have come since the last layout
    const int height = RowHeight(), shown = viewport()->height();
    const qint64 top = qint64(index.row()) * height;
    qint64 value = verticalOffset();
    switch (hint) {
    case PositionAtTop:
        value = top;
        break;
    case PositionAtBottom:
        value = top + height - shown;
        break;
    case PositionAtCenter:
        value = top - (shown - height) / 2;
        break;
    // For example, with rows 20 high, a 100-pixel viewport at offset 0 and row 10: the row's top
    // is 200 and its bottom 220, past 100, so the value becomes 120.
    case EnsureVisible:
        if (top < value)
            value = top;
        else if (top + height > value + shown)
            value = top + height - shown;
        break;
    }
    // Clamped to the range updateGeometries just set, so the first and last rows never scroll past
    // the edges.
    verticalScrollBar()->setValue(int(std::clamp<qint64>(value, 0, verticalScrollBar()->maximum())));
}

QModelIndex TResultView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = Rows();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    // A page is the number of whole rows the viewport shows, and at least one.
    const int page = std::max(1, viewport()->height() / RowHeight());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Clamped, so Page Down near the end lands on the last row.
    return model()->index(std::clamp(row, 0, rows - 1), current.column(), rootIndex());
}

int TResultView::horizontalOffset() const
{
    return FHeader->isHidden() ? 0 : horizontalScrollBar()->value();
}

int TResultView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool TResultView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void TResultView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    // Rows come from the rectangle's top and bottom edges, cut to the list; a selection always
    // spans every shown column.
    const int first = std::max(RowAt(area.top()), 0), last = std::min(RowAt(area.bottom()), Rows() - 1);
    QItemSelection selection;
    // A rectangle wholly past the rows (a click below the last name) selects nothing.
    if (first <= last && area.right() >= 0 && area.left() < viewport()->width())
        selection.select(model()->index(first, 0, rootIndex()),
                         model()->index(last, Columns() - 1, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion TResultView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect shown = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex())
            continue;
        // Whole rows: a selection is of rows, whatever columns its ranges name.
        const QRect top = visualRect(model()->index(range.top(), 0, rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), 0, rootIndex()));
        // Each range becomes one band across the viewport, from its first row's top to its last
        // row's bottom, clipped to what is shown.
        region += QRect(0, top.top(), shown.width(), bottom.bottom() - top.top() + 1).intersected(shown);
    }
    return region;
}

void TResultView::paintEvent(QPaintEvent* event)
{
    const int rows = Rows();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    // Only the rows under the damaged rectangle are visited, so painting costs the rows on screen,
    // not the rows in the list.
    const int first = std::max(RowAt(event->rect().top()), 0);
    const int last = std::min(RowAt(event->rect().bottom()), rows - 1);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < Columns(); ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            QStyleOptionViewItem option = base;
            option.rect = visualRect(index);
            if (!option.rect.intersects(event->rect()))
                continue;
            option.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
            // The focus frame marks the current row at its first cell.
            option.state.setFlag(QStyle::State_HasFocus,
                                 focused && column == 0 && current.isValid() && row == current.row());
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

void TResultView::doItemsLayout()
{
    // Calls QAbstractItemView's layout directly, passing over QListView's, so QListView's row
    // layout is never made.
    QAbstractItemView::doItemsLayout();
}

void TResultView::updateGeometries()
{
    const int height = RowHeight(), shown = viewport()->height();
    // For example, 1,000 rows 20 pixels high in a 400-pixel viewport give a range of 0 to 19,600,
    // and a list shorter than the viewport gives 0; the 64-bit product keeps long lists from
    // overflowing before the clamp.
    const qint64 content = qint64(Rows()) * height;
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(height);
    bar->setPageStep(shown);
    bar->setRange(0, int(std::clamp<qint64>(content - shown, 0, std::numeric_limits<int>::max())));
    const int headerHeight = FHeader->isHidden() ? 0 : FHeader->sizeHint().height();
    // Laid out again only when the header comes, goes or changes height: a run adds rows many times
    // a second.
    if (viewportMargins().top() != headerHeight)
        setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    // The header fills the top margin just reserved, directly above the viewport and as wide as
    // it.
    FHeader->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    QScrollBar* across = horizontalScrollBar();
    across->setSingleStep(fontMetrics().averageCharWidth() * 4);
    across->setPageStep(area.width());
    // Sideways scrolling reaches only as far as the columns are wider than the viewport.
    across->setRange(0, FHeader->isHidden() ? 0 : std::max(0, FHeader->length() - area.width()));
    FHeader->setOffset(across->value());
    QAbstractItemView::updateGeometries();
}

void TResultView::scrollContentsBy(int dx, int dy)
{
    // The header follows the horizontal scroll bar so that the captions stay over their columns.
    FHeader->setOffset(horizontalScrollBar()->value());
    QAbstractItemView::scrollContentsBy(dx, dy);
}

void TResultView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
}

void TResultView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QList<int>& roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TResultView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // The ranges come first, so the scroll bar grows with every insert even when nothing on screen
    // is redrawn.
    updateGeometries();
    // Rows added below the last one on screen change only how far the list scrolls: a run adds
    // its names at the end, mostly out of sight, and drawing the rows on screen again each time
    // would cost the window more than the names.
    if (parent == rootIndex() && start <= RowAt(viewport()->height()))
        viewport()->update();
}

void TResultView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Laid out later, once the rows are gone, so the scroll range shrinks with the list.
    scheduleDelayedItemsLayout();
}

void TResultView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The cached height was measured with the old font or style; zero makes RowHeight measure
        // again.
        FRowHeight = 0;
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}
