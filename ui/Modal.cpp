// The real boxes behind TModal, and the hand-over to a test's handler.
#include "Modal.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// One handler for the whole program, shared by every box and dialog below; while it is empty, the
// real Qt boxes are shown.
TModal::THandler& Handler()
{
    static TModal::THandler handler;
    return handler;
}

QString Title()
{
    return QApplication::applicationName();
}

// A message box whose text can be selected and copied: it may carry an address or a file name the
// user needs elsewhere.
int ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& text,
            QMessageBox::StandardButtons buttons)
{
    // Every box has the application name as its caption; exec returns the standard button clicked,
    // which Question and QuestionOrCancel compare against.
    QMessageBox box(icon, Title(), text, buttons, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box.exec();
}

QString RunFileDialog(QWidget* parent, TModalKind kind, const QString& title, const QString& filter,
                      const QString& defaultSuffix)
{
    if (Handler()) {
        // A handler's file name counts only when its answer is accepted; a refused answer reads as
        // cancel and gives an empty name.
        const TModalAnswer answer = Handler()({kind, title, {}, filter, defaultSuffix, nullptr});
        return answer.Accepted ? answer.FileName : QString();
    }
    QFileDialog dialog(parent, title, QString(), TModal::QtFilter(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    if (kind == TModalKind::OpenFile) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Several files may be picked here; only the first is returned.
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog's own overwrite question is turned off because SaveFileName asks its own.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
} // namespace

void TModal::SetHandler(THandler handler)
{
    Handler() = std::move(handler);
}

void TModal::Information(QWidget* parent, const QString& text)
{
    if (Handler())
        Handler()({TModalKind::Information, Title(), text, {}, {}, nullptr});
    else
        ShowBox(QMessageBox::Information, parent, text, QMessageBox::Ok);
}

bool TModal::Question(QWidget* parent, const QString& text)
{
    if (Handler())
        return Handler()({TModalKind::Question, Title(), text, {}, {}, nullptr}).Accepted;
    return ShowBox(QMessageBox::Question, parent, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<bool> TModal::QuestionOrCancel(QWidget* parent, const QString& text)
{
    if (Handler()) {
        const TModalAnswer answer = Handler()({TModalKind::YesNoCancel, Title(), text, {}, {}, nullptr});
        // In a handler's answer, Cancelled wins over Accepted.
        return answer.Cancelled ? std::nullopt : std::optional(answer.Accepted);
    }
    switch (ShowBox(QMessageBox::Question, parent, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    // Cancel, and any other result such as closing the box, gives no answer.
    default:
        return std::nullopt;
    }
}

QString TModal::ErrorText(const QString& text)
{
    // Compares the last character by its code: "Done" ends in 'e', which sorts above '.', and
    // becomes "Done."; "Failed!" ends in '!', which sorts below it, and stays as it is.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

void TModal::Error(const QString& text)
{
    const QString shown = ErrorText(text);
    // No parent is passed in, so the real box is parented to the active window.
    if (Handler())
        Handler()({TModalKind::Error, Title(), shown, {}, {}, nullptr});
    else
        ShowBox(QMessageBox::Critical, QApplication::activeWindow(), shown, QMessageBox::Ok);
}

QString TModal::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                             const QString& defaultSuffix)
{
    return RunFileDialog(parent, TModalKind::OpenFile, title, filter, defaultSuffix);
}

QString TModal::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                             const QString& defaultSuffix)
{
    const QString chosen = RunFileDialog(parent, TModalKind::SaveFile, title, filter, defaultSuffix);
    // Asked here, not by the dialog, so that every save asks, whatever dialog chose the name.
    if (!chosen.isEmpty() && QFileInfo::exists(chosen) &&
        !Question(parent, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(chosen)))
        return {};
    return chosen;
}

bool TModal::Exec(QDialog& dialog)
{
    if (Handler())
        return Handler()({TModalKind::Dialog, dialog.windowTitle(), {}, {}, {}, &dialog}).Accepted;
    return dialog.exec() == QDialog::Accepted;
}

QString TModal::QtFilter(const QString& filter)
{
    // Pairs of caption and pattern. "*.*" means every file, which on Linux is "*": many names
    // have no dot.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList choices;
    // For example, "Text files (*.txt)|*.txt|All files (*.*)|*.*" gives "Text files (*.txt);;All
    // files (*)". A caption's own bracketed part is cut and rebuilt from its pattern, and a last
    // caption that has no pattern is skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString caption = parts[i];
        const qsizetype open = caption.indexOf(QLatin1Char('('));
        if (open >= 0)
            caption.truncate(open);
        // Patterns split by ';', as in "*.h;*.cpp", become "*.h *.cpp", the separator Qt's dialogs
        // use.
        choices << caption.trimmed() + QLatin1String(" (") +
                       pattern.replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    }
    return choices.join(QLatin1String(";;"));
}
