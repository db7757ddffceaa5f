// TMainForm's watch list: the names the user follows, shown with their state and last change, and
// asked when due while the program runs (hidden in the tray too). The file in the data folder is
// the list: the command line's "watch" reads and writes the same one, so each check reads it afresh
// and records its answers into what the file holds by then.
#include "mainwebu.h"

#include <QAction>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>

#include "Controls.h"
#include "Idn.h"
#include "ResultText.h"
#include "ResultView.h"

namespace {
// Converts UTF-8 bytes to a QString.
QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Shows a Unix time as local date and minute, for example "2026-12-14 09:02".
QString When(std::time_t time)
{
    return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "registered → available, 2026-12-14 09:02"; a first state alone.
QString ChangeText(const std::string& from, const std::string& to, std::time_t at)
{
    // An empty "from" means the first state recorded, so only the new state is shown.
    const QString change = from.empty() ? Utf8(to) : Utf8(from) + QStringLiteral(" \u2192 ") + Utf8(to);
    return change + QStringLiteral(", ") + When(at);
}
} // namespace

QWidget* TMainForm::CreateWatchList()
{
    GB7 = Make<QGroupBox>("GB7", QStringLiteral("Watch"));
    WatchView = Make<QTreeWidget>("WatchView");
    WatchView->setRootIsDecorated(false);
    WatchView->setUniformRowHeights(true);
    WatchView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    WatchView->setHeaderLabels({QStringLiteral("Domain"), QStringLiteral("State"),
                                QStringLiteral("Last change"), QStringLiteral("Expected to drop"),
                                QStringLiteral("Checked")});
    WatchView->header()->setStretchLastSection(false);
    // A short window gives its height to the lists of the run: the watch list shrinks to its header
    // and a row, and shows only while a name is watched.
    WatchView->setMinimumHeight(WatchView->fontMetrics().height() * 3);
    // The group stays hidden until ShowWatchList finds at least one watched name.
    GB7->hide();
    WatchView->setToolTip(QStringLiteral("The watched names: each is asked about once a day while the "
                                         "program runs, and a change is told once"));
    UnwatchItem = Named(new QAction(QStringLiteral("Stop &watching"), WatchView), "UnwatchItem");
    UnwatchItem->setShortcut(QKeySequence::Delete);
    // With WidgetShortcut, the Delete key stops watching only while the view has the focus. The
    // context menu lists the view's actions, this one among them.
    UnwatchItem->setShortcutContext(Qt::WidgetShortcut);
    WatchView->addAction(UnwatchItem);
    WatchView->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* column = new QVBoxLayout(GB7);
    column->setContentsMargins(4, 2, 4, 4);
    column->addWidget(WatchView);
    WatchTimer = Make<QTimer>("WatchTimer", this);
    // The first look a minute after start, when the window's own start is over.
    WatchTimer->start(60 * 1000);
    return GB7;
}

void TMainForm::ShowWatchList()
{
    // The list is read from the file on every call, because the command line may have changed it.
    // When the read fails, the view keeps its old rows and the error goes to the third status
    // pane.
    TWatchList list;
    try {
        list = TWatchList::Load(FCore.WatchListFile());
    } catch (const std::runtime_error& failure) {
        StatusBar3->setText(QString::fromLocal8Bit(failure.what()));
        return;
    }
    // Parts of the file that could not be read are noted in the status pane, but the readable
    // names are still listed.
    if (const std::string note = list.UnreadableNote(FCore.WatchListFile()); !note.empty())
        StatusBar3->setText(QString::fromStdString(note));
    WatchView->clear();
    for (const TWatched& watched : list.Watched()) {
        QString change;
        // The "Last change" column is built from the last two history states. With a single state
        // it shows that state alone, and with no history it stays empty.
        if (!watched.History.empty()) {
            const TWatchedState& last = watched.History.back();
            const std::string before = watched.History.size() > 1
                                           ? watched.History[watched.History.size() - 2].State
                                           : std::string();
            change = ChangeText(before, last.State, last.At);
        }
        auto* row = new QTreeWidgetItem(
            WatchView,
            {Utf8(ToUnicode(watched.Domain())),
             watched.State().empty() ? QStringLiteral("not checked yet") : Utf8(watched.State()), change,
             Utf8(DropsOn(watched.Signals)), watched.Checked ? When(watched.Checked) : QString()});
        // The ASCII domain is kept in the row, because UnwatchItemClick removes entries by that
        // form rather than by the shown Unicode one.
        row->setData(0, Qt::UserRole, Utf8(watched.Domain()));
        QString history;
        // The tooltip on the change column lists the whole history, one state per line, in
        // History's order.
        for (const TWatchedState& state : watched.History)
            history += When(state.At) + QStringLiteral("  ") + Utf8(state.State) + QLatin1Char('\n');
        row->setToolTip(2, history.trimmed());
    }
    for (int i = 0; i < WatchView->columnCount(); ++i)
        WatchView->resizeColumnToContents(i);
    // The group is visible exactly when at least one row exists.
    GB7->setVisible(WatchView->topLevelItemCount() > 0);
}

// Adds the selected rows of the active list in a single change of the file. Names are stored in
// ASCII form, or as they stand when the conversion fails. A name Add refuses is skipped and not
// counted, so with three rows selected and one already watched the message says "2 more names".
void TMainForm::WatchItemClick()
{
    const TResultList& list = ListOf(FActiveList);
    const std::vector<std::size_t> rows = SelectedRows(FActiveList);
    const std::string file = FCore.WatchListFile();
    const std::time_t now = std::time(nullptr);
    std::size_t added = 0;
    try {
        TWatchList::Change(file, [&](TWatchList& watch) {
            for (const std::size_t row : rows) {
                TResultEntry entry = list[row];
                entry.Name = ToAscii(entry.Name).value_or(entry.Name);
                if (!watch.Add(entry.Name, entry.Suffix, now))
                    continue;
                ++added;
                // The row was just settled: its state is where the watch starts, without a question.
                if (entry.Time)
                    watch.Record(entry, entry.Time);
            }
        });
    } catch (const std::runtime_error& failure) {
        // When the change fails, the view is not refreshed and no count is reported.
        TModal::Error(QString::fromLocal8Bit(failure.what()));
        return;
    }
    ShowWatchList();
    StatusBar3->setText(QStringLiteral("Watching %1 more %2; each is asked about once a day while the "
                                       "program runs, and by \"sollentra-cli watch check\".")
                            .arg(added)
                            .arg(added == 1 ? QStringLiteral("name") : QStringLiteral("names")));
}

// The selected rows' ASCII domains are removed in a single change of the file, then the view is
// rebuilt from what the file holds.
void TMainForm::UnwatchItemClick()
{
    const std::string file = FCore.WatchListFile();
    std::vector<std::string> domains;
    for (const QTreeWidgetItem* row : WatchView->selectedItems())
        domains.push_back(row->data(0, Qt::UserRole).toString().toStdString());
    try {
        TWatchList::Change(file, [&domains](TWatchList& watch) {
            for (const std::string& domain : domains)
                watch.Remove(domain);
        });
    } catch (const std::runtime_error& failure) {
        TModal::Error(QString::fromLocal8Bit(failure.what()));
        return;
    }
    ShowWatchList();
}

void TMainForm::WatchTimerTimer()
{
    // The timer is restarted first, so the next look is scheduled even when this one returns
    // early.
    WatchTimer->start(WatchIntervalMs);
    if (FSession.Watching())
        return;
    TScanRequest request;
    request.Command = TScanCommand::Watch;
    request.Options = ReadOptions();
    try {
        // The due names come from a fresh read of the file, so names added or removed by the
        // command line since the last look are respected.
        const TWatchList list = TWatchList::Load(FCore.WatchListFile());
        for (const TWatched* due : list.Due(std::time(nullptr)))
            request.Domains.emplace_back(due->Name, due->Suffix);
    } catch (const std::runtime_error& failure) {
        StatusBar3->setText(QString::fromLocal8Bit(failure.what()));
        return;
    }
    if (request.Domains.empty())
        return;
    // Cleared before the start, so WatchFinished records only this run's answers.
    FWatchSettled.clear();
    // Refused only while another watch check runs, which the test above rules out.
    FSession.Start(std::move(request));
}

// Collects each settled answer of the watch run until WatchFinished writes them all at once.
void TMainForm::WatchSettled(const TSettled& settled)
{
    FWatchSettled.push_back(settled.Entry);
}

void TMainForm::WatchFinished(const TFinished&)
{
    const std::string file = FCore.WatchListFile();
    std::vector<TWatchChange> changes;
    try {
        // Each answer is recorded into the file as it is now. A change with an empty "from" is a
        // name's first state and is not reported.
        TWatchList::Change(file, [this, &changes](TWatchList& watch) {
            for (const TResultEntry& entry : FWatchSettled)
                if (auto change = watch.Record(entry, entry.Time); change && !change->From.empty())
                    changes.push_back(std::move(*change));
        });
    } catch (const std::runtime_error& failure) {
        // On a failed write the collected answers are kept, not cleared, and nothing is reported.
        StatusBar3->setText(QString::fromLocal8Bit(failure.what()));
        return;
    }
    FWatchSettled.clear();
    ShowWatchList();
    TellWatchChanges(changes);
}

// At most MaxChangesNamed changes are named one per line, and the rest are counted in a closing
// line. A single change names the domain and its new state in the summary; several give only their
// number.
void TMainForm::TellWatchChanges(const std::vector<TWatchChange>& changes)
{
    if (changes.empty())
        return;
    QString body;
    for (std::size_t i = 0; i < changes.size() && i < MaxChangesNamed; ++i)
        body += Utf8(ToUnicode(changes[i].Domain)) + QStringLiteral(": ") +
                ChangeText(changes[i].From, changes[i].To, changes[i].At) + QLatin1Char('\n');
    if (changes.size() > MaxChangesNamed)
        body += QStringLiteral("and %1 more: see the Watch list").arg(changes.size() - MaxChangesNamed);
    const QString summary =
        changes.size() == 1
            ? Utf8(ToUnicode(changes[0].Domain)) + QStringLiteral(" is now ") + Utf8(changes[0].To)
            : QStringLiteral("%1 watched names changed").arg(changes.size());
    FNotify(summary, body.trimmed());
    StatusBar3->setText(summary);
}
