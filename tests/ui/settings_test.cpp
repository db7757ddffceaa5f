// One settings file, read by the window and by the command line: both must run a check the same
// way. They disagreed on the default suffixes and on an ignore position outside the list.
#include <gtest/gtest.h>

#include "AppCore.h"
#include "IniCtrl.h"
#include "MainFormFixture.h"
#include "optionu.h"

namespace {
class SettingsReadingTest : public TMainFormTest
{
};

TEST_F(SettingsReadingTest, TheWindowAndTheCommandLineReadOneFileAlike)
{
    const std::string files[] = {
        "",
        "[StripNumbers]\nActive=0\n[StripHash]\nActive=0\n[NeverTwice]\nActive=0\n[Timeout]\nActive=0\n"
        "[International]\nActive=0\n[DNS First]\nActive=0\n[Ignore Words]\nActive=1\n"
        "[Ignore]\nList0=shop\nList1=now\n[IgnoreWay]\nIgWay=1\n[ScanSuffixes]\nS0=.net\nS1=.org\n",
        "[IgnoreWay]\nIgWay=7\n[ScanSuffixes]\nS0=.com\nS1=.net\n",
        "[IgnoreWay]\nIgWay=-3\n",
    };
    for (const std::string& file : files) {
        Form.reset();
        WriteText(TIniCtrl::FileName(), file);
        Form = MakeForm();
        Form->show(); // the settings are read as the window opens
        const TScanOptions window = Form->ReadOptions();
        std::vector<std::string> warnings;
        const TAppDefaults cli = TAppCore::ReadDefaults(warnings);
        EXPECT_TRUE(warnings.empty()) << file;
        EXPECT_EQ(cli.Suffixes, Form->ScanSuffixes()) << file;
        EXPECT_EQ(cli.Options.StripNumbers, window.StripNumbers) << file;
        EXPECT_EQ(cli.Options.StripHashes, window.StripHashes) << file;
        EXPECT_EQ(cli.Options.NeverTwice, window.NeverTwice) << file;
        EXPECT_EQ(cli.Options.TimeOut, window.TimeOut) << file;
        EXPECT_EQ(cli.Options.International, window.International) << file;
        EXPECT_EQ(cli.Options.DnsFirst, window.DnsFirst) << file;
        EXPECT_EQ(cli.Options.IgnoreWords, window.IgnoreWords) << file;
        EXPECT_EQ(cli.Options.IgnoreWay, window.IgnoreWay) << file;
        auto phrases = cli.Options.IgnorePhrases;
        auto shown = window.IgnorePhrases;
        std::sort(phrases.begin(), phrases.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(phrases, shown) << file;
    }
}
} // namespace
