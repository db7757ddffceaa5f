// TResultView: the view of a result list. Every row is one line of one height, so row r lies r row
// heights below the top: adding, removing, finding or scrolling to a row costs the same in a list of
// ten names as in one of millions. A QListView lays all its rows out again after every insert, which
// made the window of a long run slower with each name and froze it for seconds at a time.
// Given columns, it shows them side by side under a header whose captions sort the list (the
// window decides how); cells too narrow for their text are elided, and the view scrolls sideways only
// when the columns are wider than it.
// It is a QListView all the same, so that assistive technologies read it as a list of names; every
// part of that view which lays out or finds rows is replaced here, and its row layout is never made.
#pragma once

#include <QListView>

class QHeaderView;
class QStandardItemModel;

class TResultView : public QListView
{
    Q_OBJECT

  public:
    explicit TResultView(QWidget* parent = nullptr);

    // Shows the model's columns under these captions, each as wide as its width in pixels. The
    // header keeps its own columns, so a model put in place of another (a filter's) keeps the widths
    // and the sort the user chose. Without columns, only the model's first is shown, headerless.
    void SetColumns(const QStringList& captions, const QList<int>& widths);
    QHeaderView* Header() const { return FHeader; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void changeEvent(QEvent* event) override;

  private:
    int Rows() const;
    int RowHeight() const;
    // The row under viewport height y, which may lie before the first row or past the last.
    int RowAt(int y) const;
    int Columns() const;

    mutable int FRowHeight = 0; // 0 until a row has been measured
    QHeaderView* FHeader;
    QStandardItemModel* FColumns;
};
