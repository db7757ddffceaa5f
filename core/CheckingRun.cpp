/*
 * Reads the loaded scan file line by line and puts each space-separated word to the checker as a
 * candidate name. Search prepares the checker with the scan's strip options, selects the scan
 * suffix and that suffix's cache file, and then reads the file. CheckLine cleans each word into
 * the checker's CurrentName and skips names already registered or outside the length limits. It
 * marks cached names as registered when NeverTwice is set, and has the checker check the rest.
 * Totals go to the scan's status after the read and on Cancel.
 */
#include "CheckingRun.h"

#include "ScanFileReader.h"
#include "lookupw.h"
#include "myutils.h"

void TCheckingRun::Search()
{
    TDisplayPort& display = FChecker.Display();
    if (display.Animating())
        return;
    const std::string scanFileName = FScan.ScanFileName();
    if (scanFileName.empty()) {
        display.ShowInformation("You must load text file or web page first.");
        ShowTotals();
        return;
    }

    FChecker.PrepareRun(FScan.StripNumbers(), FScan.StripHashes());
    TAnimationStopper stopper(display);
    FScan.SelectScanSuffix();
    SwitchCacheFile(CacheFileFor(FChecker.CurrentSuffix));

    const std::vector<std::string> ignorePhrases =
        IgnoreWords ? FScan.IgnorePhrases() : std::vector<std::string>{};
    TScanFileReader scanFile(scanFileName);
    std::size_t linesDone = 0;
    std::string line;
    while (scanFile.ReadLine(line)) {
        // A false from CheckLine ends the read, but the totals and FinishRun below still run.
        if (!CheckLine(line, ignorePhrases))
            break;
        FScan.SetProgress(++linesDone);
    }
    ShowTotals();
    FChecker.FinishRun();
}

bool TCheckingRun::CheckLine(const std::string& line, const std::vector<std::string>& ignorePhrases)
{
    // A reference, so each assignment sets the name that CheckCurrentName checks.
    std::string& name = FChecker.CurrentName;
    TFieldWalker fields(line, ' ');
    std::string word;
    while (fields.Next(word)) {
        name = CleanCandidate(word, FChecker.AllowedCharSet());
        FChecker.Display().ProcessMessages();
        if (FChecker.Registered.Contains(name))
            continue;
        if (IgnoreWords)
            ApplyIgnoreList(name, ignorePhrases, FScan.IgnoreWay());
        if (!PassesLengthLimits(name, FScan.MaxChars(), FScan.MinChars()))
            continue;
        // With NeverTwice set, a name found in the cache is counted as registered without being
        // asked again.
        if (NeverTwice && IsCached(name)) {
            FChecker.Registered.Add(name);
            continue;
        }
        if (!FChecker.CheckCurrentName(TCacheRule::AddAlways))
            return false;
    }
    return true;
}

void TCheckingRun::Cancel()
{
    ShowTotals();
    FChecker.RequestStop();
}

void TCheckingRun::ShowTotals()
{
    FScan.SetStatus("Total registered " + std::to_string(FChecker.Registered.Count()),
                    "Total available " + std::to_string(FChecker.Available.Count()));
}
