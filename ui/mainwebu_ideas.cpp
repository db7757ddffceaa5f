// TMainForm's name ideas: "Generate" makes the best ideas of the words in the quick-search box with
// the generators ticked in its menu, drops those the cache holds as taken, and loads the rest as the
// scan file, for "Start Scan" to check as any list's words.
#include "mainwebu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <stdexcept>

#include "AppCore.h"
#include "Controls.h"
#include "Ideas.h"
#include "Modal.h"
#include "TextBytes.h"

namespace {
// How many ideas a list is made of.
constexpr std::size_t GeneratedIdeas = 1000;
} // namespace

QToolButton* TMainForm::CreateGenerateButton()
{
    GenerateBtn = Make<QToolButton>("GenerateBtn");
    GenerateBtn->setText(QStringLiteral("&Generate"));
    GenerateBtn->setToolTip(QStringLiteral("Makes name ideas of the words typed, with the generators ticked\n"
                                           "in its menu, and loads them for Start Scan"));
    GenerateBtn->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = Make<QMenu>("GeneratorsMenu", GenerateBtn);
    for (const TGeneratorRow& row : IdeaGenerators()) {
        QAction* choice = menu->addAction(QString::fromUtf8(row.Key.data(), qsizetype(row.Key.size())));
        choice->setObjectName(QStringLiteral("Generator_") + choice->text());
        choice->setToolTip(QString::fromUtf8(row.Says.data(), qsizetype(row.Says.size())));
        choice->setCheckable(true);
        choice->setChecked(true);
    }
    menu->setToolTipsVisible(true);
    GenerateBtn->setMenu(menu);
    return GenerateBtn;
}

void TMainForm::GenerateBtnClick()
{
    TIdeaRequest request;
    for (const QString& word : QuickDom->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        request.Words.push_back(Bytes(word));
    if (request.Words.empty()) {
        TModal::Information(this, QStringLiteral("Type the words to make names of in the quick-search box."));
        return;
    }
    for (const QAction* choice : GenerateBtn->menu()->actions())
        if (choice->isChecked())
            request.Generators.push_back(Bytes(choice->text()));
    if (request.Generators.empty()) {
        TModal::Information(this, QStringLiteral("Tick a generator in the menu of \"Generate\" first."));
        return;
    }
    // Its ideas replace the scan file and the lists: names not saved are asked about first.
    if (!MayReplaceResults())
        return;
    const TScanOptions options = ReadOptions();
    request.KeepHyphens = !options.StripHashes;
    // A pattern's count is said before it runs; a huge one runs only once the user says yes.
    for (const std::string& word : request.Words)
        if (IsPattern(word))
            if (const auto count = PatternCount(word); count && *count > MaxUnaskedPatternIdeas) {
                if (!TModal::Question(this, QStringLiteral("The pattern %1 makes %2 names. Make them all?")
                                                .arg(Text(word))
                                                .arg(*count)))
                    return;
                request.PatternsConfirmed = true;
            }
    const std::vector<std::string> suffixes = ScanSuffixes();
    TIdeaList ideas;
    try {
        ideas = MakeIdeas(request, FCore.IdeaData(), options, GeneratedIdeas,
                          [&](const TCandidate& name, const std::string& suffix) {
                              return FCore.IdeaCachedTaken(name, suffix, suffixes, options);
                          });
    } catch (const std::runtime_error& failure) {
        TModal::Error(QString::fromLocal8Bit(failure.what()));
        return;
    }
    // A suffix hack names its own suffix: a scan file's words go under the scan's.
    QByteArray lines;
    std::size_t listed = 0;
    for (const TRankedIdea& idea : ideas.Ideas)
        if (idea.Suffix.empty()) {
            lines += QByteArray::fromStdString(idea.Name.Name) + "\r\n";
            ++listed;
        }
    QStringList notes;
    for (const std::string& note : ideas.Notes)
        notes << Text(note);
    if (listed == 0) {
        notes << QStringLiteral("No idea was left to check.");
        TModal::Information(this, notes.join(QLatin1Char('\n')));
        return;
    }
    const QString scanFile = FDataFolder + QLatin1Char('/') + QLatin1String(ScanFileTxt);
    WriteWholeFile(scanFile, lines);
    notes.prepend(QStringLiteral("Ideas: %1 listed of %2 made, %3 dropped as found taken before")
                      .arg(listed)
                      .arg(ideas.Made)
                      .arg(ideas.Taken));
    LoadScanFile(scanFile, notes.join(QStringLiteral("; ")) + QStringLiteral("  - LOADED OK"));
}
