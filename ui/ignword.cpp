// The "Add phrase to ignore" dialog.
#include "ignword.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Controls.h"

// The editor starts empty. PhraseChange runs at the end so that OK starts disabled.
TIgnForm::TIgnForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add phrase to ignore"));
    resize(250, 126);

    InfoLabel = Make<QLabel>("InfoLabel", QStringLiteral("Ignore phrase"), this);
    Phrase = Make<QLineEdit>("Phrase", this);
    InfoLabel->setBuddy(Phrase);
    OkBtn = Make<QPushButton>("OkBtn", QStringLiteral("OK"), this);
    AbortBtn = Make<QPushButton>("AbortBtn", QStringLiteral("Cancel"), this);
    // A focused auto-default button would take Enter as its click.
    OkBtn->setAutoDefault(false);
    AbortBtn->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(AbortBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoLabel);
    layout->addWidget(Phrase);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TIgnForm::OkBtnClick);
    connect(AbortBtn, &QPushButton::clicked, this, &TIgnForm::AbortBtnClick);
    connect(Phrase, &QLineEdit::textChanged, this, &TIgnForm::PhraseChange);
    PhraseChange();
}

QString TIgnForm::PhraseText() const
{
    return Phrase->text();
}

void TIgnForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows asked for by the program centre the dialog and clear it. A show coming from the
    // window system, such as a restore from minimised, keeps the typed text.
    if (!event->spontaneous())
        FormShow();
}

// Enter confirms (when there is a phrase to add) and Escape cancels, as in every dialog.
void TIgnForm::keyPressEvent(QKeyEvent* event)
{
    // Other keys, and Enter while OK is disabled, go to QWidget's handler rather than QDialog's,
    // so QDialog's own Enter and Escape handling never runs.
    if (event->key() == Qt::Key_Escape)
        AbortBtnClick();
    else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OkBtn->isEnabled())
        OkBtnClick();
    else
        QWidget::keyPressEvent(event);
}

void TIgnForm::FormShow()
{
    // Moves the frame by the gap between its centre and the free area's centre. The dialog's own
    // screen is used, or the primary screen when it has none.
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        move(shown->availableGeometry().center() - frameGeometry().center() + pos());
    // Cleared on each show, so a reused dialog opens empty.
    Phrase->clear();
    Phrase->setFocus();
}

void TIgnForm::OkBtnClick()
{
    accept();
}

void TIgnForm::AbortBtnClick()
{
    reject();
}

void TIgnForm::PhraseChange()
{
    // Any non-empty text, even a single space, enables OK.
    OkBtn->setEnabled(!Phrase->text().isEmpty());
}
