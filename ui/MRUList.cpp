/*
 * Keeps up to four texts, most recent first, and rebuilds its drop-down menu after every change so
 * the menu always mirrors FItems. Add and Choose move an entry to the top, matching in any letter
 * case, and OnClick may drop the chosen entry instead. Load fills the list from its settings
 * section and Save writes it back. The menu's clear item asks the user before emptying the list.
 */
#include "MRUList.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "IniCtrl.h"
#include "Modal.h"

TMRUList::TMRUList(const QString& name, const QString& section, QObject* parent)
    : QObject(parent), FSection(section), FMenu(std::make_unique<QMenu>())
{
    setObjectName(name);
    FMenu->setObjectName(name + QStringLiteral("Menu"));
    RebuildMenu();
}

TMRUList::~TMRUList() = default;

// Takes the menu back from the previous button first, so only one button shows it; FButton is a
// guarded pointer, null once that button is destroyed.
void TMRUList::SetButton(QToolButton* button)
{
    if (FButton)
        FButton->setMenu(nullptr);
    FButton = button;
    if (button)
        button->setMenu(FMenu.get());
}

qsizetype TMRUList::IndexOf(const QString& text) const
{
    for (qsizetype i = 0; i < FItems.size(); ++i)
        if (FItems[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TMRUList::Add(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // A case-insensitive match keeps the stored spelling: holding "a.TXT", Add("A.txt") moves
    // "a.TXT" to the top unchanged.
    const qsizetype found = IndexOf(text);
    if (found >= 0)
        FItems.move(found, 0);
    else
        FItems.prepend(text);
    // With four entries held, a new fifth text goes on top and the oldest one is dropped.
    while (FItems.size() > MaxEntries)
        FItems.removeLast();
    RebuildMenu();
}

void TMRUList::Choose(int index)
{
    if (index < 0 || index >= FItems.size())
        return;
    // A copy: the handler may change the list while it runs.
    const QString text = FItems[index];
    bool remove = false;
    if (OnClick)
        OnClick(text, remove);
    // Looked up again by text, since the handler may have added, removed or reordered entries; if
    // it removed this one, nothing more happens.
    const qsizetype found = IndexOf(text);
    if (found < 0)
        return;
    if (remove)
        FItems.removeAt(found);
    else
        FItems.move(found, 0);
    RebuildMenu();
}

void TMRUList::ClearListClick()
{
    // The question is parented to the button's window when a button is set, else it has no parent.
    if (!TModal::Question(FButton ? FButton->window() : nullptr,
                          QStringLiteral("Really clear recent files list?")))
        return;
    FItems.clear();
    RebuildMenu();
}

void TMRUList::RebuildMenu()
{
    // The menu may be rebuilt from inside one of its own items' handlers, so old items are
    // released once that handler has returned.
    for (QAction* action : FMenu->actions()) {
        FMenu->removeAction(action);
        action->deleteLater();
    }
    if (FItems.isEmpty()) {
        FMenu->addAction(QStringLiteral("(None)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < FItems.size(); ++i) {
        // A "&" in a path or address is shown as itself, not taken for an accelerator.
        QString text = FItems[i];
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Entries are numbered from 1 for the accelerator, so the top one reads "&1 ..."; each
        // item keeps its row number, which stays right because every change rebuilds the menu.
        QAction* item = FMenu->addAction(QString::asprintf("&%d %s", i + 1, qUtf8Printable(text)));
        connect(item, &QAction::triggered, this, [this, i] { Guarded([&] { Choose(i); }); });
    }
    FMenu->addSeparator();
    QAction* clear = FMenu->addAction(QStringLiteral("Clear List..."));
    clear->setStatusTip(QStringLiteral("Clear recent files list"));
    clear->setToolTip(clear->statusTip());
    connect(clear, &QAction::triggered, this, [this] { Guarded([&] { ClearListClick(); }); });
}

void TMRUList::Load(QStringList* replaced)
{
    FItems = ReadOrReplace(
        [this] {
            return TIniCtrl::Global().ReadStrings(FSection, QString::fromLatin1(ValuePrefix), MaxEntries);
        },
        QStringList(), FSection, replaced);
    RebuildMenu();
}

void TMRUList::Save() const
{
    TIniCtrl::Global().WriteStrings(FSection, QString::fromLatin1(ValuePrefix), FItems, MaxEntries);
}
