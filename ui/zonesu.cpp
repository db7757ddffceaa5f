/*
 * Lists each imported zone with its source, age, size and change counts, and runs new imports from
 * a zone file, from ICANN's zone data service or by transfer, on a background task. Each import
 * button goes through ChosenSuffix, which prefers the typed suffix over the selected row, builds a
 * source and hands it to Start. Start runs ImportZone on the task and passes progress back to the
 * bar through the task's post. When the task is done, Start writes the outcome, calls Refresh to
 * rebuild the table and, for an import that would shrink the index, asks before restarting it.
 * UpdateButtons enables the controls by whether the task runs and a suffix is chosen.
 */
#include "zonesu.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "AppCore.h"
#include "AxfrClient.h"
#include "Controls.h"
#include "Idn.h"
#include "Modal.h"
#include "SecretStore.h"
#include "TextBytes.h"
#include "ZoneImport.h"

namespace {
// The list's columns, in order.
const char* const Columns[] = {"Suffix", "From", "Imported", "Names", "Size", "Dropped", "New"};

// How many names a list of dropped or new names holds; empty for none.
QString CountOf(const std::string& listFile)
{
    // The error_code overload returns false instead of throwing when the file cannot be checked,
    // so such a list also shows an empty cell.
    std::error_code absent;
    if (!std::filesystem::exists(listFile, absent))
        return {};
    // The count comes from walking every label of the file, one callback call each; a read failure
    // shows "?" instead.
    std::uint64_t names = 0;
    try {
        ForEachZoneLabel(listFile, [&names](std::string_view) { ++names; });
    } catch (const std::runtime_error&) {
        return QStringLiteral("?");
    }
    // QLocale adds digit grouping, e.g. 12345 becomes "12,345" in an English locale.
    return QLocale().toString(qulonglong(names));
}
} // namespace

TZonesPage::TZonesPage(TAppCore& core, QWidget* parent)
    : QWidget(parent), FCore(core), FShelf(core.Zones()), FTask(this)
{
    setObjectName(QStringLiteral("ZonesPage"));
    // The column count is taken from Columns, so adding a caption there adds a column.
    ZoneList = Make<QTableWidget>("ZoneList", 0, int(std::size(Columns)), this);
    QStringList captions;
    for (const char* caption : Columns)
        captions << QString::fromLatin1(caption);
    ZoneList->setHorizontalHeaderLabels(captions);
    ZoneList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ZoneList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ZoneList->setSelectionMode(QAbstractItemView::SingleSelection);
    ZoneList->verticalHeader()->hide();
    ZoneList->horizontalHeader()->setStretchLastSection(true);
    ZoneList->setToolTip(
        QStringLiteral("Names in a zone are taken without asking anyone; a zone never makes a name "
                       "free.\nA zone more than 3 days old is not used."));
    ZoneSuffix = Make<QLineEdit>("ZoneSuffix", this);
    ZoneSuffix->setPlaceholderText(QStringLiteral(".com"));
    ZoneSuffix->setToolTip(QStringLiteral("The suffix whose zone is imported; empty for the selected one"));
    ZoneFileBtn = Make<QPushButton>("ZoneFileBtn", QStringLiteral("Zone &file..."), this);
    ZoneFileBtn->setToolTip(QStringLiteral("Import a zone file (gzip or plain), as ICANN's zone service "
                                           "and registries deliver them"));
    ZoneCzdsBtn = Make<QPushButton>("ZoneCzdsBtn", QStringLiteral("From &ICANN"), this);
    ZoneCzdsBtn->setToolTip(
        QStringLiteral("Download the zone from ICANN's zone data service with your account "
                       "(sollentra-cli zone account keeps it)"));
    ZoneAccountBtn = Make<QPushButton>("ZoneAccountBtn", QStringLiteral("&Account..."), this);
    ZoneAccountBtn->setToolTip(QStringLiteral("Your username and password of ICANN's zone data service "
                                              "(czds.icann.org), kept in the desktop's secret store"));
    ZoneImportBtn = Make<QPushButton>("ZoneImportBtn", QStringLiteral("Import now"), this);
    ZoneImportBtn->setToolTip(QStringLiteral("Import the zone again from where it came, or transfer the zone "
                                             "of a registry that allows it"));
    ZoneStopBtn = Make<QPushButton>("ZoneStopBtn", QStringLiteral("Stop"), this);
    ZoneDropsBtn = Make<QPushButton>("ZoneDropsBtn", QStringLiteral("Load &dropped names"), this);
    ZoneDropsBtn->setToolTip(
        QStringLiteral("Scan the names that left the zone at its last import: likely free, "
                       "or soon"));
    // In a dialog an auto-default button becomes the default on focus and fires on Enter; turning
    // that off keeps Enter from starting an import.
    for (QPushButton* button :
         {ZoneFileBtn, ZoneCzdsBtn, ZoneAccountBtn, ZoneImportBtn, ZoneStopBtn, ZoneDropsBtn})
        button->setAutoDefault(false);
    ZoneProgress = Make<QProgressBar>("ZoneProgress", this);
    ZoneProgress->setRange(0, 100);
    ZoneProgress->setValue(0);
    ZoneProgress->setTextVisible(false);
    ZoneStatus = Make<QLabel>("ZoneStatus", this);
    ZoneStatus->setWordWrap(true);

    auto* source = new QHBoxLayout;
    source->addWidget(new QLabel(QStringLiteral("Suffix:"), this));
    source->addWidget(ZoneSuffix);
    source->addWidget(ZoneFileBtn);
    source->addWidget(ZoneCzdsBtn);
    source->addWidget(ZoneImportBtn);
    source->addWidget(ZoneStopBtn);
    auto* progress = new QHBoxLayout;
    progress->addWidget(ZoneProgress, 1);
    progress->addWidget(ZoneAccountBtn);
    progress->addWidget(ZoneDropsBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ZoneList, 1);
    layout->addLayout(source);
    layout->addLayout(progress);
    layout->addWidget(ZoneStatus);

    connect(ZoneFileBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ZoneFileBtnClick(); }); });
    connect(ZoneCzdsBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ZoneCzdsBtnClick(); }); });
    connect(ZoneAccountBtn, &QPushButton::clicked, this,
            [this] { Guarded([this] { ZoneAccountBtnClick(); }); });
    connect(ZoneImportBtn, &QPushButton::clicked, this,
            [this] { Guarded([this] { ZoneImportBtnClick(); }); });
    connect(ZoneStopBtn, &QPushButton::clicked, this, [this] { FTask.Stop(); });
    connect(ZoneDropsBtn, &QPushButton::clicked, this, [this] { ZoneDropsBtnClick(); });
    // Typing and selecting both change whether a suffix is chosen, so either re-evaluates the
    // buttons.
    connect(ZoneList, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(ZoneSuffix, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // Fills the table and gives the buttons their first state.
    Refresh();
}

void TZonesPage::Refresh()
{
    // The selected zone's key is kept before the table is emptied, so the same zone is selected
    // again after the rebuild.
    const QString selected = ZoneList->currentRow() >= 0 && ZoneList->item(ZoneList->currentRow(), 0)
                                 ? ZoneList->item(ZoneList->currentRow(), 0)->data(Qt::UserRole).toString()
                                 : QString();
    ZoneList->setRowCount(0);
    // When the index cannot be read, why holds the reason, which alone fills the second column.
    for (const std::string& suffix : ImportedZones(FShelf)) {
        const int row = ZoneList->rowCount();
        ZoneList->insertRow(row);
        std::string why;
        const std::shared_ptr<const TZoneIndex> index = FShelf.Index(suffix, &why);
        const std::string indexFile = FShelf.FileOf(suffix).string();
        QStringList cells{Text(ToUnicode(suffix))};
        if (index) {
            const TZoneInfo& info = index->Info();
            // The age is now minus the import time; past TZoneShelf::MaxAge the zone is still
            // listed, but its date cell notes it is not used.
            const bool old = std::time(nullptr) - info.Imported > TZoneShelf::MaxAge;
            // A file by its name (the whole path in its hint), a transfer by its server.
            cells << (ZoneSourceOf(info).File.empty() ? Text(info.Source)
                                                      : QFileInfo(Text(info.Source)).fileName())
                  << Text(ZoneDate(info.Imported)) +
                         (old ? QStringLiteral(" (over 3 days: not used)") : QString())
                  << QLocale().toString(qulonglong(info.Names))
                  << QLocale().formattedDataSize(qint64(index->Bytes()), 1, QLocale::DataSizeSIFormat)
                  << CountOf(ZoneListFile(indexFile, TZoneList::Dropped))
                  << CountOf(ZoneListFile(indexFile, TZoneList::Added));
        } else
            cells << Text(why);
        // Items are made only for the cells filled, so a row whose index failed has just columns 0
        // and 1, which are the only ones touched below.
        for (int column = 0; column < cells.size(); ++column)
            ZoneList->setItem(row, column, new QTableWidgetItem(cells[column]));
        if (index)
            ZoneList->item(row, 1)->setToolTip(Text(index->Info().Source));
        // Column 0 shows the Unicode form but keeps the ASCII key, which ChosenSuffix,
        // UpdateButtons and ZoneDropsBtnClick read back.
        ZoneList->item(row, 0)->setData(Qt::UserRole, QString::fromStdString(suffix));
        if (QString::fromStdString(suffix) == selected)
            ZoneList->selectRow(row);
    }
    ZoneList->resizeColumnsToContents();
    // Where nothing is imported, the line below says how to begin.
    QStringList transfers;
    for (const TZoneTransferRow& row : ZoneTransfers())
        transfers << Text(ToUnicode(row.Suffix));
    // The hint names the suffixes that ZoneTransfers lists, converted to their Unicode forms.
    const QString start =
        QStringLiteral("No zone is imported. Type a suffix and choose its zone file (ICANN's zone "
                       "service gives those of generic suffixes), or \"Import now\" for %1, "
                       "whose registries allow transfers.")
            .arg(transfers.join(QStringLiteral(", ")));
    // The hint is set only over an empty status, so an import's result is not overwritten, and
    // cleared only while it is still shown, so other messages survive once zones exist.
    if (ZoneList->rowCount() == 0 && ZoneStatus->text().isEmpty())
        ZoneStatus->setText(start);
    else if (ZoneList->rowCount() > 0 && ZoneStatus->text() == start)
        ZoneStatus->clear();
    UpdateButtons();
}

void TZonesPage::UpdateButtons()
{
    const bool busy = FTask.Running();
    // Either a typed suffix or a selected row counts as chosen; ChosenSuffix gives the typed one
    // precedence.
    const bool chosen = !ZoneSuffix->text().trimmed().isEmpty() || !ZoneList->selectedItems().isEmpty();
    ZoneFileBtn->setEnabled(!busy && chosen);
    ZoneCzdsBtn->setEnabled(!busy && chosen);
    ZoneImportBtn->setEnabled(!busy && chosen);
    ZoneStopBtn->setEnabled(busy);
    bool drops = false;
    // Dropped names can be loaded only for a selected zone whose dropped-names file exists; a
    // typed suffix does not count here, as ZoneDropsBtnClick also reads the selection.
    if (const QList<QTableWidgetItem*> rows = ZoneList->selectedItems(); !rows.isEmpty()) {
        const std::string suffix =
            ZoneList->item(rows[0]->row(), 0)->data(Qt::UserRole).toString().toStdString();
        std::error_code absent;
        drops =
            std::filesystem::exists(ZoneListFile(FShelf.FileOf(suffix).string(), TZoneList::Dropped), absent);
    }
    ZoneDropsBtn->setEnabled(!busy && drops);
}

std::string TZonesPage::ChosenSuffix()
{
    // The typed text is normalised before lookup: " COM" becomes ".com".
    QString typed = ZoneSuffix->text().trimmed().toLower();
    if (typed.isEmpty()) {
        const QList<QTableWidgetItem*> rows = ZoneList->selectedItems();
        return rows.isEmpty()
                   ? std::string()
                   : ZoneList->item(rows[0]->row(), 0)->data(Qt::UserRole).toString().toStdString();
    }
    if (!typed.startsWith(QLatin1Char('.')))
        typed.prepend(QLatin1Char('.'));
    // The suffix must convert to its ASCII form and be a key of the session's registries;
    // otherwise the user is told and an empty string comes back, which every caller treats as
    // nothing to do.
    const std::optional<std::string> ascii = ToAscii(Bytes(typed));
    if (!ascii || !FCore.Session().Registries()->count(*ascii)) {
        TModal::Information(this, QStringLiteral("%1 is not a suffix this program knows.").arg(typed));
        return {};
    }
    return *ascii;
}

void TZonesPage::ZoneFileBtnClick()
{
    const std::string suffix = ChosenSuffix();
    if (suffix.empty())
        return;
    const QString path = TModal::OpenFileName(
        this, QStringLiteral("Zone file of %1").arg(Text(ToUnicode(suffix))),
        QStringLiteral("Zone files (*.gz;*.zone;*.txt)|*.gz;*.zone;*.txt|All files (*)|*"), QString());
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        Start(TZoneSource::OfFile(suffix, Bytes(path)));
}

void TZonesPage::ZoneCzdsBtnClick()
{
    const std::string suffix = ChosenSuffix();
    if (suffix.empty())
        return;
    try {
        // The account is handed over as a callable instead of being read here; a runtime_error
        // from it or from CzdsSourceFor becomes a message, and nothing starts.
        Start(CzdsSourceFor(FCore, suffix, [this] { return Account(); }));
    } catch (const std::runtime_error& failure) {
        TModal::Information(this, QString::fromLocal8Bit(failure.what()));
    }
}

TCzdsAccount TZonesPage::Account() const
{
    std::string why;
    // The secret store comes first, then the command line's file in the data folder; when both
    // fail, the secret store's reason is thrown with a pointer to "Account...".
    if (const std::optional<TCzdsAccount> kept = SecretCzdsAccount(why))
        return *kept;
    try {
        return ReadCzdsAccount(FCore.DataFolder().toStdString());
    } catch (const std::runtime_error&) {
        throw std::runtime_error(why + ": \"Account...\" keeps one.");
    }
}

void TZonesPage::ZoneAccountBtnClick()
{
    // The form lives on the stack, and its widgets are parented to it, so all go when this method
    // returns.
    QDialog form(this);
    form.setObjectName(QStringLiteral("CzdsAccountForm"));
    form.setWindowTitle(QStringLiteral("Account of ICANN's zone data service"));
    auto* user = Make<QLineEdit>("CzdsUser", &form);
    auto* password = Make<QLineEdit>("CzdsPassword", &form);
    password->setEchoMode(QLineEdit::Password);
    std::string why;
    // Only the username is filled in from the secret store; the password must be typed again.
    if (const std::optional<TCzdsAccount> kept = SecretCzdsAccount(why))
        user->setText(Text(kept->Username));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    auto* fields = new QFormLayout(&form);
    fields->addRow(new QLabel(
        QStringLiteral("An account of czds.icann.org, with access to the zones you want."), &form));
    fields->addRow(QStringLiteral("&Username:"), user);
    fields->addRow(QStringLiteral("&Password:"), password);
    fields->addRow(buttons);
    if (!TModal::Exec(form))
        return;
    // The username is trimmed while the password is taken exactly as typed; either one empty
    // refuses to keep the account.
    const TCzdsAccount account{Bytes(user->text().trimmed()), Bytes(password->text())};
    if (account.Username.empty() || account.Password.empty())
        return TModal::Information(this, QStringLiteral("The account needs a username and a password."));
    // On failure why holds the secret store's reason, which opens the question below.
    if (KeepSecretCzdsAccount(account, why)) {
        ZoneStatus->setText(QStringLiteral("The account is kept in the desktop's secret store."));
        return;
    }
    // Where no secret store runs, the command line's file serves the window too.
    if (!TModal::Question(this,
                          Text(why) + QStringLiteral(".\nKeep the account in a file of the data folder "
                                                     "that you alone may read, as the command line does?")))
        return;
    SaveCzdsAccount(FCore.DataFolder().toStdString(), account);
    ZoneStatus->setText(QStringLiteral("The account is kept in %1/czds-account, readable by you alone.")
                            .arg(FCore.DataFolder()));
}

void TZonesPage::ZoneImportBtnClick()
{
    const std::string suffix = ChosenSuffix();
    if (suffix.empty())
        return;
    std::optional<TZoneSource> source;
    try {
        // Besides a download's account failing, ZoneSourceFor may give no source at all, which
        // leads to the message below.
        source = ZoneSourceFor(FCore, suffix, [this] { return Account(); });
    } catch (const std::runtime_error& failure) { // a download's account
        return TModal::Information(this, QString::fromLocal8Bit(failure.what()));
    }
    if (!source)
        return TModal::Information(this,
                                   QStringLiteral("No zone of %1 was imported, and its registry lets no one "
                                                  "transfer it: choose its zone file with \"Zone file...\", "
                                                  "or download it \"From ICANN\".")
                                       .arg(Text(ToUnicode(suffix))));
    // A file source is checked before starting, so a moved or deleted file is reported here
    // instead of failing on the task.
    if (!source->File.empty() && !QFileInfo::exists(Text(source->File)))
        return TModal::Information(
            this, QStringLiteral("The zone file %1 is gone: choose the new one with \"Zone file...\".")
                      .arg(Text(source->File)));
    Start(*source);
}

void TZonesPage::Start(const TZoneSource& source)
{
    const QString suffix = Text(ToUnicode(source.Suffix));
    ZoneStatus->setText(QStringLiteral("Importing the zone of %1 from %2...")
                            .arg(suffix, source.Czds           ? QStringLiteral("ICANN's zone service")
                                         : source.File.empty() ? Text(source.Server)
                                                               : Text(source.File)));
    // The bar is reset to a 0 to 100 range; an unknown size later switches it to 0 to 0, which
    // QProgressBar shows as busy.
    ZoneProgress->setRange(0, 100);
    ZoneProgress->setValue(0);
    ZoneProgress->setTextVisible(true);
    // What the import ended with, told once its thread is done.
    struct TOutcome
    {
        QString Text;
        bool Imported = false;
        bool Shrinks = false; // would drop over half the index: asked before it is done
    };
    // The outcome is shared by the worker, which fills it, and the completion, which reads it once
    // the thread is done.
    auto outcome = std::make_shared<TOutcome>();
    FTask.Start(
        [this, source, outcome](const TStopSignal& stop, const TBackgroundTask::TPost& post) {
            // -2 is no value percent can take, so the first report always posts; after that only a
            // change of whole percent posts, e.g. 0.123 and 0.129 both give 12 and the second is
            // dropped.
            int shown = -2;
            try {
                const TZoneImported imported = ImportZone(
                    FShelf, source,
                    [&](double done) {
                        // A transfer's size is not known: the bar runs without a share.
                        const int percent = done < 0 ? -1 : int(done * 100);
                        if (percent == shown)
                            return;
                        shown = percent;
                        // The bar is changed only inside post, not from this thread.
                        post([this, percent] {
                            // A percent of -1 gives a 0 to 0 range, the busy bar, and a value
                            // clamped to 0.
                            ZoneProgress->setRange(0, percent < 0 ? 0 : 100);
                            ZoneProgress->setValue(std::max(percent, 0));
                        });
                    },
                    &stop);
                outcome->Imported = true;
                outcome->Text = QStringLiteral("%1: %2 names imported")
                                    .arg(Text(ToUnicode(source.Suffix)),
                                         QLocale().toString(qulonglong(imported.Info.Names)));
                // The dropped and new counts are told only when Compared is set.
                if (imported.Changes.Compared)
                    outcome->Text += QStringLiteral("; %1 dropped and %2 new since the last import")
                                         .arg(QLocale().toString(qulonglong(imported.Changes.Dropped)),
                                              QLocale().toString(qulonglong(imported.Changes.Added)));
            } catch (const TZoneStopped&) {
                // These handlers come before the runtime_error one, which would otherwise catch
                // any of them that derive from it; in every failing case the index in use is kept.
                outcome->Text = QStringLiteral("Stopped: the index in use stays.");
            } catch (const TZoneShrinks& shrinks) {
                outcome->Shrinks = true;
                outcome->Text = QString::fromLocal8Bit(shrinks.what());
            } catch (const std::runtime_error& failure) {
                outcome->Text =
                    QString::fromLocal8Bit(failure.what()) + QStringLiteral("; the index in use stays.");
            }
        },
        [this, source, outcome] {
            ZoneProgress->setRange(0, 100);
            ZoneProgress->setValue(outcome->Imported ? 100 : 0);
            // A shrinking import gets the same note as a failure, since the old index stays unless
            // the user agrees below.
            ZoneStatus->setText(outcome->Shrinks ? outcome->Text + QStringLiteral("; the index in use stays.")
                                                 : outcome->Text);
            // The table is rebuilt before the question is asked, so it shows the finished state
            // while the question is open.
            Refresh();
            if (outcome->Shrinks &&
                TModal::Question(this, outcome->Text + QStringLiteral(".\n\nImport it all the same?"))) {
                // The same source restarts with MayShrink set, letting it replace the index
                // despite the drop; answering No keeps the old index.
                TZoneSource confirmed = source;
                confirmed.MayShrink = true;
                Start(confirmed);
            }
        });
    // Called after the task starts so Stop becomes enabled and the import buttons disabled during
    // the run.
    UpdateButtons();
}

void TZonesPage::ZoneDropsBtnClick()
{
    const QList<QTableWidgetItem*> rows = ZoneList->selectedItems();
    if (rows.isEmpty())
        return;
    // LoadDrops gets the path of the selected zone's dropped-names file and the suffix's ASCII
    // key.
    const QString suffix = ZoneList->item(rows[0]->row(), 0)->data(Qt::UserRole).toString();
    emit LoadDrops(Text(ZoneListFile(FShelf.FileOf(suffix.toStdString()).string(), TZoneList::Dropped)),
                   suffix);
}
