// TZonesPage: Options' page of zone indexes. It lists the suffixes whose zones are on the user's
// disk (where from, when, how many names, how big, how many dropped and came in at the last
// import), imports a zone file, a zone from ICANN's zone service with the user's account, or a
// zone again from where it came ("Import now"), on a thread of its own with a bar, and hands the
// dropped names of a suffix to the window to scan.
#pragma once

#include <QWidget>

#include <string>

#include "BackgroundTask.h"
#include "ZoneSources.h"

class QLabel;
class TAppCore;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TZonesPage : public QWidget
{
    Q_OBJECT

  public:
    explicit TZonesPage(TAppCore& core, QWidget* parent = nullptr);

    // Reads the indexes on disk into the list again.
    void Refresh();

  signals:
    // "Load dropped names": the list of suffix's dropped names, a label a line.
    void LoadDrops(const QString& path, const QString& suffix);

  private:
    // The suffix to import: the one typed, else the selected row's; empty (and said) for neither.
    std::string ChosenSuffix();
    void Start(const TZoneSource& source);
    void UpdateButtons();

    void ZoneFileBtnClick();
    void ZoneCzdsBtnClick();
    void ZoneAccountBtnClick();
    // The account downloads use: the desktop's secret store's, else the command line's file.
    TCzdsAccount Account() const;
    void ZoneImportBtnClick();
    void ZoneDropsBtnClick();

    TAppCore& FCore;
    TZoneShelf& FShelf;
    TBackgroundTask FTask;

    QTableWidget* ZoneList = nullptr;
    QLineEdit* ZoneSuffix = nullptr;
    QPushButton* ZoneFileBtn = nullptr;
    QPushButton* ZoneCzdsBtn = nullptr;
    QPushButton* ZoneAccountBtn = nullptr;
    QPushButton* ZoneImportBtn = nullptr;
    QPushButton* ZoneStopBtn = nullptr;
    QPushButton* ZoneDropsBtn = nullptr;
    QProgressBar* ZoneProgress = nullptr;
    QLabel* ZoneStatus = nullptr;
};
